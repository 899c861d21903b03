// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "codec/common/messages.h"

namespace codec {
namespace {

// Every code below kMsgCount has text, and the entry at kMsgCount is null, ending the table.
TEST(MessageTable, HasEveryCodeThenNull) {
  for (int code = 0; code < kMsgCount; ++code) {
    ASSERT_NE(messageTable[code], nullptr) << code;
  }
  EXPECT_EQ(messageTable[kMsgCount], nullptr);
}

// Texts are compared verbatim, spacing included. Formatted strings expected elsewhere, such as the
// eight leading spaces of kTraceHuffBits, rest on them.
TEST(MessageTable, TextsStandAsGiven) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {kBogusMessageCode, "Bogus message code %d"},
      {kBadState, "Improper call to JPEG library in state %d"},
      {kDacValue, "Bogus DAC value 0x%x"},
      {kNotImplementedYet, "Not implemented yet"},
      {kNotCompiled, "Requested feature was omitted at compile time"},
      {kTraceDqt, "Define Quantization Table %d  precision %d"},
      {kTraceHuffBits, "        %3d %3d %3d %3d %3d %3d %3d %3d"},
      {kWarnTooMuchData, "Application transferred too many scanlines"},
  };
  for (const Case& c : cases) EXPECT_STREQ(messageTable[c.code], c.text) << c.code;
}

} // namespace
} // namespace codec
