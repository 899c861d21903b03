// SPDX-License-Identifier: MIT
// Alignment of crop and drop requests to the iMCU grid, and the requests
// that are refused (messages 5 and 8 with their parameters).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/codec_errors.h"
#include "support/image_planes.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::fixturePath;
using transform::TransformRequest;

// A decoder session with a file's header read.
struct OpenImage {
  // Codec failures are raised as testsupport::CodecError exceptions, which the refusal tests below
  // catch to check the error code and message text.
  testsupport::ThrowingErrorManager errors;
  codec::DecompressSession session{};
  std::FILE* file = nullptr;

  // Attaches the throwing manager before create, then opens the file and reads its header, so the
  // session's image size and sampling are known to the code that builds requests.
  explicit OpenImage(const std::string& path) {
    session.errorManager = &errors;
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    file = std::fopen(path.c_str(), "rb");
    codec::stdioSource(&session, file);
    codec::readHeader(&session, true);
  }
  // The session is destroyed before the file its stdio source reads from is closed.
  ~OpenImage() {
    codec::decompressDestroy(&session);
    if (file != nullptr) std::fclose(file);
  }
};

// Builds a crop with no turn: both offsets counted from the start, both sizes in mode 1, and every
// other request field zeroed.
TransformRequest cropRequest(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  TransformRequest r{};
  r.kind = transform::TransformNone;
  r.cropX = x;
  r.cropY = y;
  r.cropWidth = w;
  r.cropHeight = h;
  r.cropWidthMode = r.cropHeightMode = 1;
  r.cropXMode = r.cropYMode = transform::FromStart;
  return r;
}

// On a 16 x 16 iMCU grid the crop start rounds down and the result grows by what was cut off. For
// example, x 21 becomes iMCU 1 (pixel 16), so a 40-wide crop becomes 45 wide, and y 5 becomes 0,
// so 30 becomes 35. Results wider than the image, or unaligned ones, also get workspace arrays.
TEST(RequestGeometry, CropsAlignToTheGrid) {
  struct Case {
    const char* name;
    uint32_t x, y, w, h;
    uint32_t resultW, resultH, xOff, yOff;
    bool workspace;
  };
  // ff420_100x75: 16 x 16 iMCUs.
  const Case cases[] = {
      {"top-left part needs no workspace", 0, 0, 50, 40, 50, 40, 0, 0, false},
      {"whole image", 0, 0, 100, 75, 100, 75, 0, 0, false},
      {"unaligned start widens", 21, 5, 40, 30, 45, 35, 1, 0, true},
      {"10 wider", 0, 0, 110, 75, 110, 75, 0, 0, true},
      {"10 wider, x 10 rounds down", 10, 0, 110, 75, 110, 75, 0, 0, true},
      {"canvas with the image at 32,48", 40, 50, 300, 200, 300, 200, 2, 3, true},
  };
  // Each case opens its own session, so no request sees state left by an earlier one.
  for (const Case& c : cases) {
    OpenImage image(fixturePath("ff420_100x75_q2.jpg"));
    TransformRequest r = cropRequest(c.x, c.y, c.w, c.h);
    ASSERT_TRUE(transform::requestTransform(&image.session, &r)) << c.name;
    EXPECT_EQ(r.iMCUWidth, 16u);
    EXPECT_EQ(r.iMCUHeight, 16u);
    EXPECT_EQ(r.resultWidth, c.resultW) << c.name;
    EXPECT_EQ(r.resultHeight, c.resultH) << c.name;
    EXPECT_EQ(r.xOffsetIMCU, c.xOff) << c.name;
    EXPECT_EQ(r.yOffsetIMCU, c.yOff) << c.name;
    EXPECT_EQ(r.workspaceArrays != nullptr, c.workspace) << c.name;
  }
}

// Every case must throw kBadCropSpec with the same text. For example, 60 + 41 = 101 passes the
// 100-pixel edge, and 0xFFFFFFF0 + 32 wraps past 32 bits. A drop may not be larger than its
// 100-pixel base.
TEST(RequestGeometry, InvalidCropRequests) {
  struct Case {
    const char* name;
    transform::TransformKind kind;
    uint32_t x, y, w, h;
  };
  const Case cases[] = {
      {"zero width", transform::TransformNone, 0, 0, 0, 10},
      {"zero height", transform::TransformNone, 0, 0, 10, 0},
      {"beyond the right edge", transform::TransformNone, 60, 0, 41, 10},
      {"beyond the bottom edge", transform::TransformNone, 0, 70, 10, 6},
      {"offset wraps around", transform::TransformNone, 0xFFFFFFF0u, 0, 32, 10},
      {"canvas offset too large", transform::TransformNone, 11, 0, 110, 10},
      {"larger than the image for a drop", transform::TransformDrop, 0, 0, 110, 10},
  };
  for (const Case& c : cases) {
    OpenImage image(fixturePath("ff420_100x75_q2.jpg"));
    TransformRequest r = cropRequest(c.x, c.y, c.w, c.h);
    r.kind = c.kind;
    try {
      transform::requestTransform(&image.session, &r);
      // Reached only when requestTransform returns without throwing.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const testsupport::CodecError& e) {
      EXPECT_EQ(e.code, codec::kBadCropSpec) << c.name;
      EXPECT_STREQ(e.what(), "Invalid crop request") << c.name;
    }
  }
}

// A drop request for `drop` into `base`, prepared; the drop image's arrays are read afterwards.
struct PreparedDrop {
  // The base is built before the drop, and request is declared last, so its constructor body can
  // read the drop's header.
  OpenImage base, drop;
  TransformRequest request{};

  // The request covers the drop's whole image, taken from its header, at the given offset modes.
  // dropSource links the drop's session to the base's request.
  PreparedDrop(const std::string& basePath, const std::string& dropPath, int xMode, uint32_t x, int yMode, uint32_t y)
      : base(basePath), drop(dropPath) {
    request.kind = transform::TransformDrop;
    request.cropXMode = static_cast<transform::OffsetMode>(xMode);
    request.cropX = x;
    request.cropYMode = static_cast<transform::OffsetMode>(yMode);
    request.cropY = y;
    request.cropWidth = drop.session.imageWidth;
    request.cropHeight = drop.session.imageHeight;
    request.cropWidthMode = request.cropHeightMode = 1;
    request.dropSource = &drop.session;
  }
  ~PreparedDrop() { codec::decompressDestroy(&drop.session); } // before the base, which holds its arrays
};

// Drop offsets move onto the base's grid, and only whole iMCUs inside the base are dropped. For
// example, x 9 moves to iMCU 1 (pixel 16), and a 6-wide drop at x 1 keeps 0 columns. The result
// keeps the base's 100 x 75 size and needs no workspace.
TEST(RequestGeometry, DropsAlignInsideTheRegion) {
  struct Case {
    const char* name;
    uint32_t dropW, dropH; // cut from ff420_227x149_q31
    int xMode;
    uint32_t x;
    int yMode;
    uint32_t y;
    uint32_t xOff, yOff, dropWidthIMCU, dropHeightIMCU;
  };
  // Base ff420_100x75: 16 x 16 iMCUs.
  const Case cases[] = {
      {"aligned", 32, 32, 1, 16, 1, 32, 1, 2, 2, 2},
      {"from the right edge takes the partial column", 36, 20, 2, 0, 1, 0, 4, 0, 3, 1},
      {"from the bottom edge takes the partial row", 20, 27, 1, 0, 2, 0, 0, 3, 1, 2},
      {"unaligned moves right and loses what falls outside", 40, 32, 1, 9, 1, 0, 1, 0, 2, 2},
      {"narrower than the padding drops nothing", 6, 16, 1, 1, 1, 0, 1, 0, 0, 1},
      {"mode 2 with an offset", 32, 32, 2, 4, 2, 3, 4, 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    std::string drop = dir.path("drop.jpg");
    // Cuts each drop image from a larger fixture as a Huffman-coded file with no markers copied; a
    // result of 1 means it was written.
    ASSERT_EQ(transform::cropJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), drop.c_str(),
                                      {0, 0, int(c.dropW), int(c.dropH)}, "",
                                      transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                              .copyMode = transform::MarkerCopyMode::CopyNone}),
              1);
    // The base and drop sessions are opened per case inside this iteration's scratch directory, so
    // they are gone before the drop file is removed.
    PreparedDrop p(fixturePath("ff420_100x75_q2.jpg"), drop, c.xMode, c.x, c.yMode, c.y);
    ASSERT_TRUE(transform::requestTransform(&p.base.session, &p.request));
    EXPECT_EQ(p.request.resultWidth, 100u);
    EXPECT_EQ(p.request.resultHeight, 75u);
    EXPECT_EQ(p.request.xOffsetIMCU, c.xOff);
    EXPECT_EQ(p.request.yOffsetIMCU, c.yOff);
    EXPECT_EQ(p.request.dropWidthIMCU, c.dropWidthIMCU);
    EXPECT_EQ(p.request.dropHeightIMCU, c.dropHeightIMCU);
    EXPECT_EQ(p.request.workspaceArrays, nullptr);
    EXPECT_EQ(p.drop.session.state, codec::kDStateRdCoefs) << "the drop image waits to be read";
    // Both images' arrays are realized by the base and read in order.
    ASSERT_NE(codec::readCoefficients(&p.base.session), nullptr);
    ASSERT_NE(codec::readCoefficients(&p.drop.session), nullptr);
  }
}

// Each pair differs in the sampling of component 1, and the message must name that index and both
// ratios exactly.
TEST(RequestGeometry, MismatchedSamplingIsMessage8WithItsParameters) {
  struct Case {
    const char* base;
    const char* drop;
    const char* text;
  };
  const Case cases[] = {
      {"ff420_100x75_q2.jpg", "ff444_17x17_q2.jpg", "Component index 1: mismatching sampling ratio 1:1, 1:2, h"},
      {"ff420_100x75_q2.jpg", "ff422_100x75_q8.jpg", "Component index 1: mismatching sampling ratio 2:2, 1:2, v"},
      {"ff444_100x75_q10.jpg", "ff420_17x17_q5.jpg", "Component index 1: mismatching sampling ratio 1:2, 1:1, h"},
  };
  for (const Case& c : cases) {
    PreparedDrop p(fixturePath(c.base), fixturePath(c.drop), 1, 0, 1, 0);
    try {
      transform::requestTransform(&p.base.session, &p.request);
      ADD_FAILURE() << c.drop << ": accepted";
    } catch (const testsupport::CodecError& e) {
      // The sampling check fails with its own code, apart from the crop geometry code
      // kBadCropSpec.
      EXPECT_EQ(e.code, codec::kBadDropSampling);
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

// A greyscale drop into a 4:2:0 base is accepted. Its 17 x 17 pixels cover one 16 x 16 iMCU, and
// the extra row and column are not counted.
TEST(RequestGeometry, GreyscaleDropPassesTheLuminanceRatio) {
  PreparedDrop p(fixturePath("ff420_100x75_q2.jpg"), fixturePath("gray_17x17.jpg"), 1, 0, 1, 0);
  ASSERT_TRUE(transform::requestTransform(&p.base.session, &p.request));
  EXPECT_EQ(p.request.dropWidthIMCU, 1u);
  EXPECT_EQ(p.request.dropHeightIMCU, 1u);
}

} // namespace
