// SPDX-License-Identifier: MIT
// Colour conversion, upsampling and merged upsampling on hand-set sessions.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/range_limit.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::fatalCode;

// Per-component layout handed to PixelSession, listed in component order. For example, {4, 1, 8,
// 8} beside two {1, 1, 16, 8} entries means the chroma blocks already come out of the inverse DCT
// at twice the width.
struct Sampling {
  int h; // sampling factors
  int v;
  int dctH; // scaled block size
  int dctV;
};

// A decoder session set up by hand as the master would leave it.
class PixelSession {
 public:
  // Folds the component list into the session-wide extremes. Maximum sampling starts at 1 and the
  // minimum scaled size starts at 16. So {{4,1,8,8},{1,1,16,8},{1,1,16,8}} gives maxHSampling 4,
  // maxVSampling 1, minDctHScaled 8 and minDctVScaled 8.
  PixelSession(ColorSpace in, ColorSpace out, std::vector<Sampling> sampling, uint32_t width, uint32_t height) {
    DecompressSession& s = session();
    s.jpegColorSpace = in;
    s.outColorSpace = out;
    s.componentCount = int(sampling.size());
    s.outputWidth = width;
    s.outputHeight = height;
    // The table is filled into rangeLimit_, a member, so whatever the session keeps from it lives
    // only as long as this object.
    s.sampleRangeLimit = fillRangeLimitTable(rangeLimit_.data());
    s.minDctHScaled = s.minDctVScaled = 16;
    s.maxHSampling = s.maxVSampling = 1;
    for (const Sampling& c : sampling) {
      s.maxHSampling = std::max(s.maxHSampling, c.h);
      s.maxVSampling = std::max(s.maxVSampling, c.v);
      s.minDctHScaled = std::min(s.minDctHScaled, c.dctH);
      s.minDctVScaled = std::min(s.minDctVScaled, c.dctV);
    }
    // Sized once, before s.components takes its data pointer. Growing components_ later would
    // leave the session pointing at freed memory.
    components_.resize(sampling.size());
    for (size_t i = 0; i < sampling.size(); ++i) {
      ComponentInfo& c = components_[i];
      c.componentIndex = int(i);
      c.hSampling = sampling[i].h;
      c.vSampling = sampling[i].v;
      c.dctHScaledSize = sampling[i].dctH;
      c.dctVScaledSize = sampling[i].dctV;
      // Every component starts as needed. The grey-from-YCbCr test shows initColorDeconverter
      // clearing this for the chroma components.
      c.componentNeeded = true;
    }
    s.components = components_.data();
    // Grayscale gives 1, CMYK gives 4, and every other output space (RGB, RGB2, YCbCr, …) gives 3.
    // Both convert and upsampleAll trim their rows by this count.
    s.outColorComponents = out == Grayscale ? 1 : out == CMYK ? 4 : 3;
  }
  DecompressSession& session() { return holder_.session; }

  // One plane per component with the given rows of samples.
  void setPlanes(std::vector<std::vector<std::vector<Sample>>> planes) {
    // planes_ owns the samples. rowPointers_ and planePointers_ hold raw pointers into it, so all
    // three are rebuilt together on every call.
    planes_ = std::move(planes);
    rowPointers_.clear();
    for (auto& plane : planes_) {
      rowPointers_.emplace_back();
      for (auto& row : plane) rowPointers_.back().push_back(row.data());
    }
    planePointers_.clear();
    // Each entry is one component's row-pointer array, indexed by component. It is built only
    // after rowPointers_ has stopped growing.
    for (auto& rows : rowPointers_) planePointers_.push_back(rows.data());
  }
  SampleRows* planes() { return planePointers_.data(); }

  // Converts `rows` rows of the planes through the colour converter.
  std::vector<std::vector<int>> convert(int rows) {
    // Rows are allocated four samples per pixel so that any output space fits. toInts then cuts
    // each row to outputWidth times outColorComponents.
    std::vector<std::vector<Sample>> out(rows, std::vector<Sample>(session().outputWidth * 4));
    std::vector<SampleRow> pointers;
    for (auto& r : out) pointers.push_back(r.data());
    session().colorConverter->convert(&session(), planes(), 0, pointers.data(), rows);
    return toInts(out);
  }

  // Runs upsample with a one-row output buffer until every output row is delivered.
  std::vector<std::vector<int>> upsampleAll() {
    // startPass comes first, before any upsample call.
    DecompressSession& s = session();
    s.upsampler->startPass(&s);
    // Rows are four samples per pixel plus 8 spare samples, so writes past the last pixel land in
    // the buffer. Only the trimmed part is compared.
    std::vector<std::vector<Sample>> out(s.outputHeight, std::vector<Sample>(s.outputWidth * 4 + 8));
    uint32_t group = 0;
    // Each call may fill at most one output row. The same planes and group counter go into every
    // call, and only the output pointer and counter are fresh. A call that delivers nothing stops
    // the loop, so a stalled upsampler fails the EXPECT instead of hanging.
    for (uint32_t row = 0; row < s.outputHeight;) {
      SampleRow pointer = out[row].data();
      uint32_t counter = 0;
      s.upsampler->upsample(&s, planes(), &group, 1, &pointer, &counter, 1);
      EXPECT_EQ(counter, 1u);
      row += counter;
      if (counter == 0) break;
    }
    return toInts(out);
  }

 private:
  // Widens the samples to int and keeps outputWidth times outColorComponents per row, so slack
  // samples never enter a comparison.
  std::vector<std::vector<int>> toInts(const std::vector<std::vector<Sample>>& rows) {
    std::vector<std::vector<int>> result;
    for (const auto& r : rows)
      result.emplace_back(r.begin(), r.begin() + session().outputWidth * session().outColorComponents);
    return result;
  }

  // Owns the DecompressSession that session() hands out.
  testsupport::DecoderSession holder_;
  // Storage behind the session's range-limit table. It is declared before the members that use it.
  std::array<Sample, kRangeLimitSize> rangeLimit_{};
  // Backing store for s.components. It is sized once in the constructor.
  std::vector<ComponentInfo> components_;
  std::vector<std::vector<std::vector<Sample>>> planes_;
  std::vector<std::vector<SampleRow>> rowPointers_;
  std::vector<SampleRows> planePointers_;
};

// Every component is full size with 8x8 blocks, so no upsampling is involved.
const std::vector<Sampling> kOne = {{1, 1, 8, 8}};
const std::vector<Sampling> kThree = {{1, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}};
const std::vector<Sampling> kFour = {{1, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}};

// One pixel through the converter; each component gives one sample.
std::vector<int> convertPixel(ColorSpace in, ColorSpace out, std::vector<Sample> samples, int transform = 0) {
  // Chooses the layout by sample count: 1 gives kOne, 3 gives kThree, anything else gives kFour.
  // The image is 1x1, and each plane is a single row holding a single sample.
  PixelSession p(in, out, samples.size() == 1 ? kOne : samples.size() == 3 ? kThree : kFour, 1, 1);
  p.session().colorTransform = transform;
  initColorDeconverter(&p.session());
  std::vector<std::vector<std::vector<Sample>>> planes;
  for (Sample v : samples) planes.push_back({{v}});
  p.setPlanes(planes);
  return p.convert(1)[0];
}

// Worked values: YCbCr (128,128,160) gives R = 128 + 1.402·32 ≈ 173 and G = 128 − 0.714·32 ≈ 105.
// YCbCr2 doubles those chroma terms, giving 218 and 82. With transform 1, RGB (10,200,250) gives R
// = 10 + 200 − 128 = 82 and B = 250 + 200 − 128 = 322, which wraps to 66. Grey from pure red is
// 0.299·255 ≈ 76.
TEST(ColorConversion, PixelValues) {
  struct Case {
    ColorSpace in, out;
    std::vector<Sample> samples;
    int transform;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {YCbCr, RGB, {128, 128, 128}, 0, {128, 128, 128}},
      {YCbCr, RGB, {255, 128, 255}, 0, {255, 164, 255}}, // R clamps at 255
      {YCbCr, RGB, {76, 85, 255}, 0, {254, 0, 0}},
      {YCbCr, RGB, {128, 128, 160}, 0, {173, 105, 128}},
      {YCbCr2, RGB, {128, 128, 160}, 0, {218, 82, 128}}, // big gamut: doubled chroma terms
      {RGB, RGB, {10, 200, 250}, 0, {10, 200, 250}},
      {RGB, RGB, {10, 200, 250}, 1, {82, 200, 66}},
      {RGB2, RGB2, {10, 200, 250}, 1, {82, 200, 66}},
      {RGB, Grayscale, {255, 0, 0}, 0, {76}},
      {RGB, Grayscale, {255, 255, 255}, 0, {255}},
      {RGB, Grayscale, {10, 200, 250}, 1, {(19595 * 82 + 38470 * 200 + 7471 * 66 + 32768) >> 16}},
      {Grayscale, RGB, {77}, 0, {77, 77, 77}},
      {Grayscale, Grayscale, {77}, 0, {77}},
      {YCbCr, Grayscale, {90, 10, 250}, 0, {90}},
      {YCCK, CMYK, {76, 85, 255, 9}, 0, {1, 255, 255, 9}},
      {CMYK, CMYK, {255, 128, 0, 255}, 0, {255, 128, 0, 255}},
      {YCbCr, YCbCr, {1, 2, 3}, 0, {1, 2, 3}},
  };
  // Every case builds a fresh session through convertPixel, so no state carries from one case to
  // the next.
  for (const Case& c : cases)
    EXPECT_EQ(convertPixel(c.in, c.out, c.samples, c.transform), c.expected)
        << "from " << c.in << " to " << c.out << " transform " << c.transform;
}

// With grey output from YCbCr, only luma stays needed, so later stages can skip decoding Cb and
// Cr.
TEST(ColorConversion, GreyFromYCbCrSkipsChroma) {
  PixelSession p(YCbCr, Grayscale, kThree, 1, 1);
  initColorDeconverter(&p.session());
  EXPECT_TRUE(p.session().components[0].componentNeeded);
  EXPECT_FALSE(p.session().components[1].componentNeeded);
  EXPECT_FALSE(p.session().components[2].componentNeeded);
  EXPECT_EQ(p.session().outColorComponents, 1);
}

// A component count that does not fit the input space gives kBadJpegColorSpace (YCbCr with 4,
// Grayscale or CMYK with 3). A count that fits but asks for an unsupported pair or transform gives
// kConversionNotSupported. Transform 1 is accepted in these cases only with RGB input, and
// transform 2 is refused every time.
TEST(ColorConversion, RefusedRequests) {
  struct Case {
    ColorSpace in, out;
    std::vector<Sampling> sampling;
    int transform;
    int code;
  };
  const std::vector<Case> cases = {
      {YCbCr, RGB, kFour, 0, kBadJpegColorSpace},           {Grayscale, Grayscale, kThree, 0, kBadJpegColorSpace},
      {CMYK, CMYK, kThree, 0, kBadJpegColorSpace},          {YCbCr, RGB, kThree, 1, kConversionNotSupported},
      {RGB2, RGB, kThree, 0, kConversionNotSupported},      {CMYK, RGB, kFour, 0, kConversionNotSupported},
      {CMYK, YCCK, kFour, 0, kConversionNotSupported},      {RGB, RGB, kThree, 2, kConversionNotSupported},
      {RGB, Grayscale, kThree, 2, kConversionNotSupported},
  };
  for (const Case& c : cases) {
    PixelSession p(c.in, c.out, c.sampling, 1, 1);
    p.session().colorTransform = c.transform;
    EXPECT_EQ(fatalCode([&] { initColorDeconverter(&p.session()); }), c.code)
        << "from " << c.in << " to " << c.out << " transform " << c.transform;
  }
}

// Three planes of a YCbCr file, converted as YCbCr (a copy) so that the
// upsampled samples can be read back directly.
TEST(Upsampler, ReplicationMethods) {
  // The factors are the expected replication relative to the chroma sample grid, not the raw
  // sampling ratio. In the 4x1 case the chroma rows are already 16 wide per block, so only a
  // further factor of 2 remains.
  struct Case {
    std::vector<Sampling> sampling;
    uint32_t width, height;
    int hFactor, vFactor; // expected replication of the chroma planes
  };
  const std::vector<Case> cases = {
      {{{2, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}}, 7, 1, 2, 1},   // horizontal doubling
      {{{2, 2, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}}, 5, 2, 2, 2},   // doubling both ways
      {{{4, 1, 8, 8}, {1, 1, 16, 8}, {1, 1, 16, 8}}, 9, 1, 2, 1}, // 4x1: IDCT doubles, here doubled again
      {{{4, 2, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}}, 9, 2, 4, 2},   // generic replication
      {{{1, 1, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}}, 3, 1, 1, 1},   // full size
  };
  for (const Case& c : cases) {
    // YCbCr in and out makes the converter a copy, so the output holds the upsampled samples
    // unchanged.
    PixelSession p(YCbCr, YCbCr, c.sampling, c.width, c.height);
    initColorDeconverter(&p.session());
    initUpsampler(&p.session());
    DecompressSession& s = p.session();
    // Plane c: rows of samples 100*c + 10*row + column.
    std::vector<std::vector<std::vector<Sample>>> planes;
    for (int ci = 0; ci < 3; ++ci) {
      // Gives each plane twice as many rows as the tallest sampling factor.
      const int rows = s.maxVSampling * 2;
      planes.emplace_back();
      for (int r = 0; r < rows; ++r) {
        planes.back().emplace_back();
        for (int x = 0; x < 40; ++x) planes.back().back().push_back(Sample(ci * 100 + 10 * r + x));
      }
    }
    p.setPlanes(planes);
    const auto out = p.upsampleAll();
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        // Luma is at full resolution, so pixel (x, y) reads 10y + x directly.
        EXPECT_EQ(out[y][x * 3], 10 * int(y) + int(x)) << "luma at " << x << "," << y;
        for (int ci = 1; ci < 3; ++ci)
          EXPECT_EQ(out[y][x * 3 + ci], ci * 100 + 10 * (int(y) / c.vFactor) + int(x) / c.hFactor)
              << "component " << ci << " at " << x << "," << y << " sampling " << c.sampling[0].h << "x"
              << c.sampling[0].v;
      }
  }
}

TEST(Upsampler, RefusedLayouts) {
  // Factors 3, 2 and 1 leave 3/2, which is not an integer, as the ratio between luma and the
  // second component.
  PixelSession fractional(YCbCr, YCbCr, {{3, 1, 8, 8}, {2, 1, 8, 8}, {1, 1, 8, 8}}, 8, 8);
  initColorDeconverter(&fractional.session());
  EXPECT_EQ(fatalCode([&] { initUpsampler(&fractional.session()); }), kFractSampleNotImplemented);

  // Only the flag differs from an accepted full-size layout, and it alone is enough for
  // initUpsampler to refuse.
  PixelSession ccir(YCbCr, RGB, kThree, 8, 8);
  ccir.session().ccir601Sampling = true;
  EXPECT_EQ(fatalCode([&] { initUpsampler(&ccir.session()); }), kCcir601NotImplemented);
}

// The merged upsampler must match separate replication plus conversion.
TEST(MergedUpsampler, MatchesSeparateUpsampling) {
  // Luma is 2 wide with 1 or 2 rows. Width 5 is odd, so the last luma pair is split, and heights 1
  // and 3 leave a partial final row group when v is 2.
  for (int v : {1, 2})
    for (uint32_t height : {1u, 3u, 4u}) {
      const std::vector<Sampling> sampling = {{2, v, 8, 8}, {1, 1, 8, 8}, {1, 1, 8, 8}};
      std::vector<std::vector<std::vector<Sample>>> planes(3);
      for (int ci = 0; ci < 3; ++ci)
        for (int r = 0; r < 4; ++r) {
          planes[ci].emplace_back();
          // The values are pseudo-random but repeatable. Four rows and 16 columns cover the
          // largest case.
          for (int x = 0; x < 16; ++x) planes[ci].back().push_back(Sample((ci * 83 + r * 41 + x * 29) % 256));
        }
      PixelSession merged(YCbCr, RGB, sampling, 5, height);
      merged.setPlanes(planes);
      // The merged path sets up conversion and upsampling in one call. The separate path needs
      // initColorDeconverter before initUpsampler.
      initMergedUpsampler(&merged.session());
      PixelSession separate(YCbCr, RGB, sampling, 5, height);
      separate.setPlanes(planes);
      initColorDeconverter(&separate.session());
      initUpsampler(&separate.session());
      EXPECT_EQ(merged.upsampleAll(), separate.upsampleAll()) << "v " << v << " height " << height;
    }
}

} // namespace
} // namespace codec
