// SPDX-License-Identifier: MIT
// The Define Frame dialog's texts and their reading back.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "gui/define_frame.h"
#include "platform/text_number.h"

namespace {

TEST(DefineFrame, EditTextsShowNoNegativeOffset) {
  using Texts = std::array<std::string, 4>;
  // Default values show 208 x 208 and leave both offset texts empty.
  EXPECT_EQ(gui::defineFrameEditTexts({}), (Texts{"208", "208", "", ""}));
  // A zero offset is written as "0", not left empty.
  EXPECT_EQ(gui::defineFrameEditTexts({640, 1, 0, 32}), (Texts{"640", "1", "0", "32"}));
}

TEST(DefineFrame, ReadingTheEdits) {
  struct Case {
    std::array<std::string, 4> texts;
    gui::DefineFrameValues values;
  };
  // Each case reads into the values 300x200+16+8.
  const Case cases[] = {
      {{"640", "480", "32", "64"}, {640, 480, 32, 64}},
      {{"640", "480", "", ""}, {640, 480, 16, 8}},      // empty offsets keep the old ones
      {{"12abc", "abc", " -5", "+7x"}, {12, 0, -5, 7}}, // leading numbers
      {{"", "", " ", "-"}, {0, 0, 0, 0}},
      {{std::string(127, ' ') + "5", "1", "2", "3"}, {0, 1, 2, 3}}, // the digit lies beyond 127 characters
      {{std::string(126, ' ') + "5", "1", std::string(130, '9'), "3"}, {5, 1, INT_MAX, 3}},
  };
  // Every case starts from 300x200+16+8, so an empty offset can be seen keeping 16 or 8.
  for (const Case& c : cases) {
    // With 127 leading spaces the digit is missed and the value reads 0, while 126 spaces still
    // reach the 5. A run of 130 nines saturates to INT_MAX.
    gui::DefineFrameValues v{300, 200, 16, 8};
    gui::readDefineFrameEdits(c.texts, v);
    EXPECT_EQ(v.m_nDefineWidth, c.values.m_nDefineWidth) << c.texts[0];
    EXPECT_EQ(v.m_nDefineHeight, c.values.m_nDefineHeight) << c.texts[1];
    EXPECT_EQ(v.m_nDefineX, c.values.m_nDefineX) << c.texts[2];
    EXPECT_EQ(v.m_nDefineY, c.values.m_nDefineY) << c.texts[3];
  }
}

TEST(DefineFrame, TextToIntTakesTheLeadingNumberAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  // Whitespace is skipped and one sign is allowed, then digits are read up to the first non-digit.
  // "- 5" and "--5" give 0, "1e5" stops at 1, and values beyond the int range clamp to INT_MAX or
  // INT_MIN.
  const Case cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {" -5", -5},
      {"\t\n+42", 42},
      {"", 0},
      {"- 5", 0},
      {"--5", 0},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
      {"-99999999999999999999999999", INT_MIN},
      {"1e5", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::textToInt(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
