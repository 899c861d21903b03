// SPDX-License-Identifier: MIT
// The forward DCT of T.81 A.3.3 in integer arithmetic with the inverse DCT's
// precision (constants round(sqrt(2) cos((2x + 1) k pi / 16) * 2^13), two extra
// fraction bits between the passes), followed by quantization (A.3.4):
//
//   F(u, v) = 1/8 sum_x sum_y (f(x, y) - 128) K(x, u) K(y, v),   K(x, 0) = 1
//   Sq(u, v) = round(F(u, v) / Q(u, v))
#include "codec/common/memory_manager.h"
#include "codec/encoder/forward_dct.h"

namespace codec {

namespace {

using fdct::Acc;
using fdct::kBasis;
using fdct::kFinalShift;
using fdct::kPass1Round;
using fdct::kPass1Shift;
using fdct::roundedQuotient;

void transformBlock(CompressSession* session, const ComponentInfo* component, const Sample* samples, size_t stride,
                    Coef* block) {
  const uint16_t* steps = session->quantTables[component->quantTableNo]->quantValues;
  Acc rows[kDctSize][kDctSize]; // [y][u] after the row pass
  for (int y = 0; y < kDctSize; ++y) {
    const Sample* row = samples + y * stride;
    for (int u = 0; u < kDctSize; ++u) {
      Acc sum = 0;
      for (int x = 0; x < kDctSize; ++x) sum += Acc{row[x] - kCenterSample} * kBasis[x][u];
      rows[y][u] = (sum + kPass1Round) >> kPass1Shift;
    }
  }
  for (int v = 0; v < kDctSize; ++v) {
    for (int u = 0; u < kDctSize; ++u) {
      Acc sum = 0;
      for (int y = 0; y < kDctSize; ++y) sum += rows[y][u] * kBasis[y][v];
      // One rounding for the final scaling and the quantizer step together.
      block[v * kDctSize + u] = static_cast<Coef>(roundedQuotient(sum, Acc{steps[v * kDctSize + u]} << kFinalShift));
    }
  }
}

} // namespace

void initForwardDct(CompressSession* session) {
  auto* self = static_cast<ForwardDct*>(session->memory->allocSmall(session, kPoolImage, sizeof(ForwardDct)));
  const fdct::Transform vector = fdct::findVectorTransform();
  self->transform = vector != nullptr ? vector : transformBlock;
  session->fdct = self;
}

} // namespace codec
