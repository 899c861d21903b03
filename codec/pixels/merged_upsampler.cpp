// SPDX-License-Identifier: MIT
// Merged upsampler: chroma replication and YCbCr-to-RGB conversion in one
// step, for 2x1 and 2x2 luminance sampling with 1x1 chroma.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/ycc_tables.h"

namespace codec {
namespace {

constexpr int kRgbComponents = 3; // R, G, B per output pixel

// Converts one row group: `lumaRows` luminance rows sharing one chroma row.
using RowMethod = void (*)(DecompressSession* session, SampleRows* inputRows, uint32_t rowGroup, SampleRow* outputs);

struct MergedUpsamplerState : Upsampler {
  RowMethod rowMethod;    // one-row or two-row conversion
  YccTables ycc;          // YCbCr tables (big gamut for YCbCr2 files)
  YccVectorRow vectorRow; // vector build of the conversion, or null
  SampleRow spareRow;     // second output row of a group that did not fit (two-row case)
  bool spareFull;         // spareRow holds a row not yet delivered
  uint32_t outRowWidth;   // samples per output row
  uint32_t rowsRemaining; // output rows still due in this pass
};

MergedUpsamplerState* stateOf(DecompressSession* session) {
  return static_cast<MergedUpsamplerState*>(session->upsampler);
}

// One luminance row with its chroma row into one output row.
void convertRow(DecompressSession* session, const Sample* y, const Sample* cb, const Sample* cr, Sample* out) {
  const MergedUpsamplerState* self = stateOf(session);
  const YccTables& t = self->ycc;
  const Sample* limit = session->sampleRangeLimit;
  const uint32_t pairs = session->outputWidth / 2;
  uint32_t k = 0;
  if (self->vectorRow != nullptr) { // whole pairs in vectors, the rest below
    k = self->vectorRow(*t.multipliers, y, cb, cr, out, 2 * pairs) / 2;
    y += 2 * k;
    out += 2 * k * kRgbComponents;
  }
  for (; k < pairs; ++k) {
    const int red = t.crToR[cr[k]];
    const int green = (t.cbToG[cb[k]] + t.crToG[cr[k]]) >> kYccScaleBits;
    const int blue = t.cbToB[cb[k]];
    for (int i = 0; i < 2; ++i, out += kRgbComponents) {
      const int luma = *y++;
      out[0] = limit[luma + red];
      out[1] = limit[luma + green];
      out[2] = limit[luma + blue];
    }
  }
  if (session->outputWidth % 2 != 0) yccToRgb(t, limit, *y, cb[pairs], cr[pairs], out);
}

template <int kLumaRows>
void rowMethod(DecompressSession* session, SampleRows* inputRows, uint32_t rowGroup, SampleRow* outputs) {
  const Sample* cb = inputRows[1][rowGroup];
  const Sample* cr = inputRows[2][rowGroup];
  for (int r = 0; r < kLumaRows; ++r)
    convertRow(session, inputRows[0][rowGroup * kLumaRows + uint32_t(r)], cb, cr, outputs[r]);
}

void startPass(DecompressSession* session) {
  MergedUpsamplerState* self = stateOf(session);
  self->spareFull = false;
  self->rowsRemaining = session->outputHeight;
}

void upsampleOneRow(DecompressSession* session, SampleRows* inputRows, uint32_t* inRowGroupCounter, uint32_t,
                    SampleRows outputRows, uint32_t* outRowCounter, uint32_t outRowsAvailable) {
  MergedUpsamplerState* self = stateOf(session);
  if (*outRowCounter >= outRowsAvailable || self->rowsRemaining == 0) return; // no room, or nothing due
  self->rowMethod(session, inputRows, *inRowGroupCounter, outputRows + *outRowCounter);
  ++*outRowCounter;
  --self->rowsRemaining;
  ++*inRowGroupCounter;
}

void upsampleTwoRows(DecompressSession* session, SampleRows* inputRows, uint32_t* inRowGroupCounter, uint32_t,
                     SampleRows outputRows, uint32_t* outRowCounter, uint32_t outRowsAvailable) {
  MergedUpsamplerState* self = stateOf(session);
  if (*outRowCounter >= outRowsAvailable || self->rowsRemaining == 0) return; // no room, or nothing due
  uint32_t n;
  if (self->spareFull) {
    std::memcpy(outputRows[*outRowCounter], self->spareRow, self->outRowWidth);
    n = 1;
    self->spareFull = false;
  } else {
    n = 2;
    if (n > self->rowsRemaining) n = self->rowsRemaining;
    if (n > outRowsAvailable - *outRowCounter) n = outRowsAvailable - *outRowCounter;
    SampleRow outputs[2] = {outputRows[*outRowCounter], self->spareRow};
    if (n == 2) {
      outputs[1] = outputRows[*outRowCounter + 1];
    } else {
      self->spareFull = true;
    }
    self->rowMethod(session, inputRows, *inRowGroupCounter, outputs);
  }
  *outRowCounter += n;
  self->rowsRemaining -= n;
  if (!self->spareFull) ++*inRowGroupCounter;
}

} // namespace

void initMergedUpsampler(DecompressSession* session) {
  auto* self = static_cast<MergedUpsamplerState*>(
      session->memory->allocSmall(session, kPoolImage, sizeof(MergedUpsamplerState)));
  *self = MergedUpsamplerState{};
  self->startPass = startPass;
  self->needContextRows = false;
  session->upsampler = self;
  self->outRowWidth = uint32_t(session->outColorComponents) * session->outputWidth;
  if (session->maxVSampling == 2) {
    self->upsample = upsampleTwoRows;
    self->rowMethod = rowMethod<2>;
    self->spareRow = static_cast<SampleRow>(session->memory->allocLarge(session, kPoolImage, self->outRowWidth));
  } else {
    self->upsample = upsampleOneRow;
    self->rowMethod = rowMethod<1>;
  }
  self->ycc = buildYccTables(session, session->jpegColorSpace == YCbCr2);
  self->vectorRow = findYccVectorRow(true);
}

} // namespace codec
