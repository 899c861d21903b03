// SPDX-License-Identifier: MIT
// Compression parameters: defaults, colour spaces, quantization scaling and
// the standard progressive script.
#include <gtest/gtest.h>

#include "support/codec_errors.h"
#include "codec/encoder/compress_params.h"

namespace {

using namespace codec;

// A fresh encoder session with a throwing error manager.
class Encoder : public ::testing::Test {
 protected:
  // The error manager is attached before compressCreate so that failures inside the create call
  // throw as well.
  void SetUp() override {
    session.errorManager = &errors;
    compressCreate(&session, kLibVersion, sizeof(session));
    session.inColorSpace = YCbCr; // an Unknown input of 0 components is refused
  }
  void TearDown() override { compressDestroy(&session); }

  testsupport::ThrowingErrorManager errors;
  CompressSession session{};
};

// setDefaults uses quality 75, a 50% scaling, so each entry is (standard * 50 + 50) / 100,
// rounded. The luminance DC entry 16 becomes (800 + 50) / 100 = 8.
TEST_F(Encoder, DefaultsHoldQuality75TablesAndNoHuffmanTables) {
  setDefaults(&session);
  ASSERT_NE(session.quantTables[0], nullptr);
  ASSERT_NE(session.quantTables[1], nullptr);
  EXPECT_EQ(session.quantTables[2], nullptr);
  for (int i = 0; i < kDctSize2; i++) {
    EXPECT_EQ(session.quantTables[0]->quantValues[i], (kStdLuminanceQuantTable[i] * 50 + 50) / 100);
    EXPECT_EQ(session.quantTables[1]->quantValues[i], (kStdChrominanceQuantTable[i] * 50 + 50) / 100);
  }
  EXPECT_EQ(session.quantTables[0]->quantValues[0], 8);
  for (int i = 0; i < kNumHuffTables; i++) {
    EXPECT_EQ(session.dcHuffTables[i], nullptr);
    EXPECT_EQ(session.acHuffTables[i], nullptr);
  }
  // Arithmetic defaults: DC upper bound 1, checked in the last of the 16 tables, and AC Kx 5.
  EXPECT_EQ(session.arithDcU[15], 1);
  EXPECT_EQ(session.arithAcK[0], 5);
  EXPECT_EQ(session.jpegColorSpace, YCbCr);
  EXPECT_EQ(session.componentCount, 3);
  EXPECT_TRUE(session.writeJfifHeader);
  EXPECT_FALSE(session.arithCode);
}

// Quality is clamped to 1..100. Below 50 the scaling is 5000 / quality, so 49 gives 102 after
// integer division. From 50 up it is 200 - 2 * quality, so 75 gives 50 and 100 gives 0.
TEST_F(Encoder, QualityScaling) {
  const struct {
    int quality, percentage;
  } cases[] = {{0, 5000}, {-5, 5000}, {1, 5000}, {49, 102}, {50, 100}, {75, 50}, {100, 0}, {101, 0}};
  for (const auto& c : cases) EXPECT_EQ(qualityScaling(c.quality), c.percentage) << c.quality;
}

// A scaling of 5000 multiplies entries by 50. Baseline tables clamp each result to 255, while
// 16-bit tables keep, for example, 121 * 50 = 6050. Scaling 0 drives every entry up to the minimum
// of 1, and slot 4 is refused.
TEST_F(Encoder, QuantTableClampsToBaselineOrSixteenBits) {
  addQuantTable(&session, 2, kStdLuminanceQuantTable, 5000, true);
  for (uint16_t v : session.quantTables[2]->quantValues) EXPECT_EQ(v, 255);
  addQuantTable(&session, 2, kStdLuminanceQuantTable, 5000, false);
  EXPECT_EQ(session.quantTables[2]->quantValues[53], 6050); // Table K.1's 121
  setLinearQuality(&session, 0, false);
  for (uint16_t v : session.quantTables[0]->quantValues) EXPECT_EQ(v, 1);
  EXPECT_EQ(testsupport::fatalCode([&] { addQuantTable(&session, 4, kStdLuminanceQuantTable, 50, true); }), kDqtIndex);
}

// Each case lists the component count, which of the JFIF or Adobe markers is written, the
// component ids, the first component's horizontal sampling (2 for the luma-chroma spaces) and the
// table slot of each component.
TEST_F(Encoder, ColorSpaceLayouts) {
  setDefaults(&session);
  struct Case {
    ColorSpace space;
    int count;
    bool jfif, adobe;
    int ids[4];
    int h0;
    int slots[4];
  };
  const Case cases[] = {
      {Grayscale, 1, true, false, {1}, 1, {0}},
      {RGB, 3, false, true, {'R', 'G', 'B'}, 1, {0, 0, 0}},
      {YCbCr, 3, true, false, {1, 2, 3}, 2, {0, 1, 1}},
      {CMYK, 4, false, true, {'C', 'M', 'Y', 'K'}, 1, {0, 0, 0, 0}},
      {YCCK, 4, false, true, {1, 2, 3, 4}, 2, {0, 1, 1, 0}},
      {RGB2, 3, true, false, {'r', 'g', 'b'}, 1, {0, 0, 0}},
      {YCbCr2, 3, true, false, {1, 0x22, 0x23}, 2, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    setColorSpace(&session, c.space);
    EXPECT_EQ(session.componentCount, c.count) << c.space;
    EXPECT_EQ(session.writeJfifHeader, c.jfif) << c.space;
    EXPECT_EQ(session.writeAdobeMarker, c.adobe) << c.space;
    EXPECT_EQ(session.components[0].hSampling, c.h0) << c.space;
    for (int i = 0; i < c.count; i++) {
      EXPECT_EQ(session.components[i].componentId, c.ids[i]) << c.space << " " << i;
      EXPECT_EQ(session.components[i].quantTableNo, c.slots[i]) << c.space << " " << i;
      EXPECT_EQ(session.components[i].acTableNo, c.slots[i]) << c.space << " " << i;
    }
  }
  EXPECT_EQ(session.jfifMajor, 2); // set by the JFIF 2 colour spaces
  // With colorTransform 1, RGB puts green on slot 0 and red and blue on slot 1.
  session.colorTransform = 1;      // subtract green: red and blue on slot 1
  setColorSpace(&session, RGB);
  EXPECT_EQ(session.components[0].quantTableNo, 1);
  EXPECT_EQ(session.components[1].quantTableNo, 0);
  EXPECT_EQ(session.components[2].dcTableNo, 1);
  // Unknown takes its component count from inputComponents: 11 is refused, and 5 gives components
  // numbered from 0, so component 4 has id 4.
  session.inputComponents = 11;
  EXPECT_EQ(testsupport::fatalCode([&] { setColorSpace(&session, Unknown); }), kComponentCount);
  session.inputComponents = 5;
  setColorSpace(&session, Unknown);
  EXPECT_EQ(session.componentCount, 5);
  EXPECT_EQ(session.components[4].componentId, 4);
  // Casting 8 or 9 creates values outside the named colour spaces, and both setters must refuse
  // them.
  EXPECT_EQ(testsupport::fatalCode([&] { setColorSpace(&session, static_cast<ColorSpace>(8)); }), kBadJpegColorSpace);
  session.inColorSpace = static_cast<ColorSpace>(9);
  EXPECT_EQ(testsupport::fatalCode([&] { defaultColorSpace(&session); }), kBadInColorSpace);
}

TEST_F(Encoder, SimpleProgressionScanCounts) {
  setDefaults(&session);
  const struct {
    ColorSpace space;
    int inputComponents, scans;
  } cases[] = {{YCbCr, 3, 10}, {Grayscale, 1, 6}, {CMYK, 4, 18}, {Unknown, 5, 30}, {RGB, 3, 14}};
  // Scan counts depend on the colour space, not only on the component count: RGB with 3 components
  // gets 14 scans where YCbCr gets 10.
  for (const auto& c : cases) {
    session.inputComponents = c.inputComponents;
    setColorSpace(&session, c.space);
    simpleProgression(&session);
    EXPECT_EQ(session.scriptScanCount, c.scans) << c.space;
    // The generated script lives in the session's own scriptSpace.
    EXPECT_EQ(session.scanScript, session.scriptSpace);
  }
  // The YCbCr script in full: components; Ss-Se; Ah, Al.
  session.inputComponents = 3;
  setColorSpace(&session, YCbCr);
  simpleProgression(&session);
  const ScanInfo* s = session.scanScript;
  EXPECT_EQ(s[0].compsInScan, 3);
  EXPECT_EQ(s[0].Al, 1);
  EXPECT_EQ(s[1].Se, 5);
  EXPECT_EQ(s[2].componentIndex[0], 2);
  EXPECT_EQ(s[5].Ah, 2);
  EXPECT_EQ(s[6].Ah, 1);
  EXPECT_EQ(s[6].Al, 0);
  EXPECT_EQ(s[9].componentIndex[0], 0);
}

TEST_F(Encoder, ParameterCallsNeedTheIdleState) {
  // A state outside the idle one makes each parameter call raise kBadState.
  session.state = kCStateWrCoefs;
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { setDefaults(&session); }, [&] { setColorSpace(&session, Grayscale); },
           [&] { setQuality(&session, 50, true); }, [&] { simpleProgression(&session); }}) {
    EXPECT_EQ(testsupport::fatalCode(call), kBadState);
  }
  // The creation state is put back so that TearDown destroys the session from the state
  // compressCreate left.
  session.state = kCStateStart;
}

} // namespace
