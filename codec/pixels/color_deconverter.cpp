// SPDX-License-Identifier: MIT
// Colour converter: planar components of the file's colour space to
// interleaved pixels of the output colour space.
#include "codec/common/memory_manager.h"
#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/ycc_tables.h"

namespace codec {
namespace {

constexpr int kTransformNone = 0;          // colorTransform: samples as coded
constexpr int kTransformSubtractGreen = 1; // colorTransform: R and B coded as differences to G
// The three weights sum to 2^16, so equal R, G and B come back unchanged after the shift, e.g. 255
// stays 255.
constexpr int32_t kRToY = 19595;           // 0.299 * 2^16
constexpr int32_t kGToY = 38470;           // 0.587 * 2^16
constexpr int32_t kBToY = 7471;            // 0.114 * 2^16
constexpr int32_t kYHalf = 1 << 15;        // rounding half, folded into the blue table

struct ColorDeconverterState : ColorDeconverter {
  YccTables ycc;          // YCbCr tables (YCbCr, YCbCr2 and YCCK input)
  YccVectorRow yccVector; // vector build of YCbCr to RGB rows, or null
  int32_t* rToY;          // R contribution to luminance, scaled by 2^16
  int32_t* gToY;          // G contribution to luminance, scaled by 2^16
  int32_t* bToY;          // B contribution to luminance plus rounding half
};

ColorDeconverterState* stateOf(DecompressSession* session) {
  return static_cast<ColorDeconverterState*>(session->colorConverter);
}

// Undoes the subtract-green transform of one sample: (x + g - 128) mod 256.
Sample addGreen(Sample x, Sample g) { return Sample(x + g - kCenterSample); }

// Every table is built in initColorDeconverter, so a pass needs no setup.
void startPass(DecompressSession*) {}

void copyGrey(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  for (int r = 0; r < rowCount; ++r) {
    // Only plane 0 is read; for YCbCr input that plane is Y, and the other components are marked
    // not needed during setup.
    const Sample* in = planes[0][planeRow + r];
    for (uint32_t x = 0; x < session->outputWidth; ++x) out[r][x] = in[x];
  }
}

void greyToRgb(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  for (int r = 0; r < rowCount; ++r) {
    const Sample* in = planes[0][planeRow + r];
    Sample* px = out[r];
    for (uint32_t x = 0; x < session->outputWidth; ++x, px += 3) px[0] = px[1] = px[2] = in[x];
  }
}

template <bool kSubtractGreen>
void rgbToGrey(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  const ColorDeconverterState* self = stateOf(session);
  for (int r = 0; r < rowCount; ++r) {
    const Sample* red = planes[0][planeRow + r];
    const Sample* green = planes[1][planeRow + r];
    const Sample* blue = planes[2][planeRow + r];
    for (uint32_t x = 0; x < session->outputWidth; ++x) {
      const Sample g = green[x];
      // With the subtract-green transform, R and B are restored first, so the tables are given
      // real RGB values.
      const Sample rr = kSubtractGreen ? addGreen(red[x], g) : red[x];
      const Sample bb = kSubtractGreen ? addGreen(blue[x], g) : blue[x];
      // Pure red 255 gives (19595 * 255 + 32768) >> 16 = 76; because bToY carries the rounding
      // half, the sum rounds to nearest.
      out[r][x] = Sample((self->rToY[rr] + self->gToY[g] + self->bToY[bb]) >> kYccScaleBits);
    }
  }
}

void yccToRgbRows(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  const ColorDeconverterState* self = stateOf(session);
  const Sample* limit = session->sampleRangeLimit;
  for (int r = 0; r < rowCount; ++r) {
    const Sample* y = planes[0][planeRow + r];
    const Sample* cb = planes[1][planeRow + r];
    const Sample* cr = planes[2][planeRow + r];
    // When a vector build is present, it converts a leading run of the row and returns its length;
    // the scalar loop then resumes at that pixel, or at 0 when there is no vector build.
    uint32_t x = self->yccVector != nullptr
                     ? self->yccVector(*self->ycc.multipliers, y, cb, cr, out[r], session->outputWidth)
                     : 0;
    for (Sample* px = out[r] + 3 * x; x < session->outputWidth; ++x, px += 3)
      yccToRgb(self->ycc, limit, y[x], cb[x], cr[x], px);
  }
}

template <bool kSubtractGreen>
void rgbToRgb(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  for (int r = 0; r < rowCount; ++r) {
    const Sample* red = planes[0][planeRow + r];
    const Sample* green = planes[1][planeRow + r];
    const Sample* blue = planes[2][planeRow + r];
    Sample* px = out[r];
    for (uint32_t x = 0; x < session->outputWidth; ++x, px += 3) {
      const Sample g = green[x];
      px[0] = kSubtractGreen ? addGreen(red[x], g) : red[x];
      px[1] = g;
      px[2] = kSubtractGreen ? addGreen(blue[x], g) : blue[x];
    }
  }
}

// YCCK to CMYK: YCbCr to RGB, inverted, K copied.
void ycckToCmyk(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  const ColorDeconverterState* self = stateOf(session);
  const Sample* limit = session->sampleRangeLimit;
  for (int r = 0; r < rowCount; ++r) {
    const Sample* y = planes[0][planeRow + r];
    const Sample* cb = planes[1][planeRow + r];
    const Sample* cr = planes[2][planeRow + r];
    const Sample* k = planes[3][planeRow + r];
    Sample* px = out[r];
    for (uint32_t x = 0; x < session->outputWidth; ++x, px += 4) {
      yccToRgb(self->ycc, limit, y[x], cb[x], cr[x], px);
      // Each of R, G and B is turned into C, M and Y by subtracting it from kMaxSampleValue.
      px[0] = Sample(kMaxSampleValue - px[0]);
      px[1] = Sample(kMaxSampleValue - px[1]);
      px[2] = Sample(kMaxSampleValue - px[2]);
      px[3] = k[x];
    }
  }
}

// Same space: the needed components interleaved in component order.
void copyNeeded(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows out, int rowCount) {
  // stride equals the count of needed components, and slot advances only for needed ones: with
  // four components and the third not needed, components 0, 1 and 3 fill slots 0, 1 and 2.
  const int stride = session->outColorComponents;
  int slot = 0;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    if (!session->components[ci].componentNeeded) continue;
    for (int r = 0; r < rowCount; ++r) {
      const Sample* in = planes[ci][planeRow + r];
      Sample* px = out[r] + slot;
      for (uint32_t x = 0; x < session->outputWidth; ++x, px += stride) *px = in[x];
    }
    ++slot;
  }
}

// Component count each file colour space must have (0: any count of at least 1).
int componentsOf(ColorSpace space) {
  switch (space) {
    case Grayscale: return 1;
    case RGB:
    case YCbCr:
    case RGB2:
    case YCbCr2: return 3;
    case CMYK:
    case YCCK: return 4;
    default: return 0;
  }
}

void buildLuminanceTables(DecompressSession* session, ColorDeconverterState* self) {
  self->rToY = allocYccTable(session);
  self->gToY = allocYccTable(session);
  self->bToY = allocYccTable(session);
  for (int i = 0; i < kYccTableSize; ++i) {
    // Adding the rounding half into every blue entry lets three lookups and one shift produce a
    // rounded luminance.
    self->rToY[i] = kRToY * i;
    self->gToY[i] = kGToY * i;
    self->bToY[i] = kBToY * i + kYHalf;
  }
}

using ConvertFn = decltype(ColorDeconverter::convert);

// RGB input with its colour transform; message 28 for an unknown transform.
ConvertFn chooseRgb(DecompressSession* session, ConvertFn plain, ConvertFn subtractGreen) {
  // Transform 0 selects the plain routine and 1 the subtract-green one; any other value is fatal.
  if (session->colorTransform == kTransformNone) return plain;
  if (session->colorTransform == kTransformSubtractGreen) return subtractGreen;
  fatal(session, kConversionNotSupported);
}

} // namespace

void initColorDeconverter(DecompressSession* session) {
  auto* self = static_cast<ColorDeconverterState*>(
      session->memory->allocSmall(session, kPoolImage, sizeof(ColorDeconverterState)));
  *self = ColorDeconverterState{};
  self->startPass = startPass;
  session->colorConverter = self;

  const ColorSpace in = session->jpegColorSpace;
  const ColorSpace out = session->outColorSpace;
  const int expected = componentsOf(in);
  // A listed space needs its exact count, so YCbCr with 4 components is fatal; spaces not listed
  // accept any count from 1 upward.
  if (expected == 0 ? session->componentCount < 1 : session->componentCount != expected)
    fatal(session, kBadJpegColorSpace);
  // A colour transform is accepted only with RGB or RGB2 input.
  if (session->colorTransform != kTransformNone && in != RGB && in != RGB2) fatal(session, kConversionNotSupported);

  if (out == Grayscale && (in == Grayscale || in == YCbCr || in == YCbCr2)) {
    session->outColorComponents = 1;
    self->convert = copyGrey;
    // Components after the first are flagged not needed, since only the first plane feeds grey
    // output.
    for (int ci = 1; ci < session->componentCount; ++ci) session->components[ci].componentNeeded = false;
  } else if (out == Grayscale && in == RGB) {
    session->outColorComponents = 1;
    self->convert = chooseRgb(session, rgbToGrey<false>, rgbToGrey<true>);
    buildLuminanceTables(session, self);
  } else if (out == RGB && in == Grayscale) {
    session->outColorComponents = 3;
    self->convert = greyToRgb;
  } else if (out == RGB && (in == YCbCr || in == YCbCr2)) {
    session->outColorComponents = 3;
    self->convert = yccToRgbRows;
    // The flag selects the YCbCr2 form of the tables.
    self->ycc = buildYccTables(session, in == YCbCr2);
    // A null result leaves yccToRgbRows to convert every pixel in its scalar loop.
    self->yccVector = findYccVectorRow(false);
  } else if ((out == RGB && in == RGB) || (out == RGB2 && in == RGB2)) {
    session->outColorComponents = 3;
    self->convert = chooseRgb(session, rgbToRgb<false>, rgbToRgb<true>);
  } else if (out == CMYK && in == YCCK) {
    session->outColorComponents = 4;
    self->convert = ycckToCmyk;
    self->ycc = buildYccTables(session, false);
  } else if (out == in) {
    int needed = 0;
    for (int ci = 0; ci < session->componentCount; ++ci) needed += session->components[ci].componentNeeded ? 1 : 0;
    session->outColorComponents = needed;
    self->convert = copyNeeded;
  } else {
    // Includes YCCK output from CMYK: the grey-and-black form is never requested here.
    fatal(session, kConversionNotSupported);
  }
  // With colour quantization on, each output pixel carries one component; otherwise it carries
  // every converted component.
  session->outputComponents = session->quantizeColors ? 1 : session->outColorComponents;
}

} // namespace codec
