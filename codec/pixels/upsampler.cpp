// SPDX-License-Identifier: MIT
// Upsampler: brings each component to the output resolution by whole-factor
// sample replication (T.81 A.1.1 sampling factors), then hands the full-size
// rows to the colour converter.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/common/session.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

struct UpsamplerState;

// Fills the maxVSampling rows of `output` from one row group of `input`
// (or, for full size, points `output` at the input rows).
using Expander = void (*)(DecompressSession* session, const UpsamplerState* self, int ci, SampleRows input,
                          SampleRows* output);

struct UpsamplerState : Upsampler {
  SampleRows expandedRows[kMaxComponents];    // enlarged rows, or a full-size component's own rows
  Expander componentExpander[kMaxComponents]; // method chosen per component
  int nextOutputRow;                          // next row of expandedRows to convert (0..maxVSampling)
  uint32_t rowsRemaining;                     // output rows still due in this pass
  int inputRowsPerGroup[kMaxComponents];      // input rows of one row group, per component
  int hFactor[kMaxComponents];                // horizontal replication of the generic method
  int vFactor[kMaxComponents];                // vertical replication of the generic method
};

// Samples written per output row: outputWidth rounded up to whole replication groups.
uint32_t paddedWidth(const DecompressSession* session) {
  return uint32_t(roundUp(int32_t(session->outputWidth), session->maxHSampling));
}

void fullSize(DecompressSession*, const UpsamplerState*, int, SampleRows input, SampleRows* output) {
  *output = input; // no copy: the converter reads the component's own rows
}

// Writes every input sample `factor` times until at least `width` samples exist.
void replicateRow(const Sample* in, Sample* out, int factor, uint32_t width) {
  for (uint32_t x = 0; x < width; x += uint32_t(factor)) std::memset(out + x, *in++, size_t(factor));
}

void doubleHorizontally(DecompressSession* session, const UpsamplerState*, int, SampleRows input, SampleRows* output) {
  const uint32_t width = paddedWidth(session);
  for (int r = 0; r < session->maxVSampling; ++r) replicateRow(input[r], (*output)[r], 2, width);
}

void doubleBothWays(DecompressSession* session, const UpsamplerState*, int, SampleRows input, SampleRows* output) {
  const uint32_t width = paddedWidth(session);
  for (int r = 0; r < session->maxVSampling; r += 2) {
    replicateRow(input[r / 2], (*output)[r], 2, width);
    std::memcpy((*output)[r + 1], (*output)[r], width);
  }
}

void replicate(DecompressSession* session, const UpsamplerState* self, int ci, SampleRows input, SampleRows* output) {
  const uint32_t width = paddedWidth(session);
  const int h = self->hFactor[ci];
  const int v = self->vFactor[ci];
  for (int r = 0, in = 0; r < session->maxVSampling; r += v, ++in) {
    replicateRow(input[in], (*output)[r], h, width);
    for (int k = 1; k < v; ++k) std::memcpy((*output)[r + k], (*output)[r], width);
  }
}

void startPass(DecompressSession* session) {
  auto* self = static_cast<UpsamplerState*>(session->upsampler);
  self->nextOutputRow = session->maxVSampling;
  self->rowsRemaining = session->outputHeight;
}

void upsample(DecompressSession* session, SampleRows* inputRows, uint32_t* inRowGroupCounter, uint32_t,
              SampleRows outputRows, uint32_t* outRowCounter, uint32_t outRowsAvailable) {
  auto* self = static_cast<UpsamplerState*>(session->upsampler);
  if (self->nextOutputRow >= session->maxVSampling) {
    for (int ci = 0; ci < session->componentCount; ++ci) {
      if (!session->components[ci].componentNeeded) continue;
      SampleRows group = inputRows[ci] + *inRowGroupCounter * uint32_t(self->inputRowsPerGroup[ci]);
      self->componentExpander[ci](session, self, ci, group, &self->expandedRows[ci]);
    }
    self->nextOutputRow = 0;
  }
  uint32_t n = uint32_t(session->maxVSampling - self->nextOutputRow);
  if (n > self->rowsRemaining) n = self->rowsRemaining;
  if (n > outRowsAvailable - *outRowCounter) n = outRowsAvailable - *outRowCounter;
  session->colorConverter->convert(session, self->expandedRows, uint32_t(self->nextOutputRow),
                                   outputRows + *outRowCounter, int(n));
  *outRowCounter += n;
  self->rowsRemaining -= n;
  self->nextOutputRow += int(n);
  if (self->nextOutputRow >= session->maxVSampling) ++*inRowGroupCounter;
}

} // namespace

void initUpsampler(DecompressSession* session) {
  auto* self = static_cast<UpsamplerState*>(session->memory->allocSmall(session, kPoolImage, sizeof(UpsamplerState)));
  *self = UpsamplerState{};
  self->startPass = startPass;
  self->upsample = upsample;
  self->needContextRows = false;
  session->upsampler = self;
  if (session->ccir601Sampling) fatal(session, kCcir601NotImplemented);

  const int hOut = session->maxHSampling;
  const int vOut = session->maxVSampling;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    const ComponentInfo& c = session->components[ci];
    self->inputRowsPerGroup[ci] = c.vSampling * c.dctVScaledSize / session->minDctVScaled;
    if (!c.componentNeeded) continue;
    const int hIn = c.hSampling * c.dctHScaledSize / session->minDctHScaled;
    const int vIn = self->inputRowsPerGroup[ci];
    if (hIn == hOut && vIn == vOut) {
      self->componentExpander[ci] = fullSize;
      continue; // no buffer of its own
    }
    if (2 * hIn == hOut && vIn == vOut) {
      self->componentExpander[ci] = doubleHorizontally;
    } else if (2 * hIn == hOut && 2 * vIn == vOut) {
      self->componentExpander[ci] = doubleBothWays;
    } else if (hIn > 0 && vIn > 0 && hOut % hIn == 0 && vOut % vIn == 0) {
      self->componentExpander[ci] = replicate;
      self->hFactor[ci] = hOut / hIn;
      self->vFactor[ci] = vOut / vIn;
    } else {
      fatal(session, kFractSampleNotImplemented);
    }
    self->expandedRows[ci] =
        session->memory->allocSampleArray(session, kPoolImage, paddedWidth(session), uint32_t(vOut));
  }
}

} // namespace codec
