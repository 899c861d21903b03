// SPDX-License-Identifier: MIT
// Inverse-DCT manager: picks one member of the family per component and keeps
// each component's multiplier table (dequantization folded into the transform,
// T.81 A.3.4 and F.2.1.4).
#include <cstdint>

#include "codec/common/memory_manager.h"
#include "codec/pixels/idct_members.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

constexpr int kMethodAccurate = 0; // the accurate integer method
constexpr int kNoTable = -1;       // tableMethod before the first table was built

struct InverseDctState : InverseDct {
  int tableMethod[kMaxComponents]; // method the component's table was built for, or kNoTable
};

// Method 0 multipliers: the quantization steps themselves.
void buildAccurateTable(const QuantTable& quant, DctMultipliers* table) {
  table->narrowExact = true;
  for (int i = 0; i < kDctSize2; ++i) {
    table->wide[i] = quant.quantValues[i];
    table->narrow[i] = int16_t(quant.quantValues[i] <= INT16_MAX ? quant.quantValues[i] : 0);
    table->narrowExact = table->narrowExact && quant.quantValues[i] <= INT16_MAX;
  }
}

void startPass(DecompressSession* session) {
  auto* self = static_cast<InverseDctState*>(session->idct);
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo* component = &session->components[ci];
    const int width = component->dctHScaledSize;
    const int height = component->dctVScaledSize;
    if (width == kDctSize && height == kDctSize && session->dctMethod != kMethodAccurate) {
      // Only the accurate member is built: the fast integer (1) and float (2)
      // methods are refused like any unknown method.
      fatal(session, kNotCompiled);
    }
    const InverseTransform member = findInverseTransform(width, height);
    if (member == nullptr) fatal(session, kBadDctSize, {width, height});
    const InverseTransform vector = findVectorInverseTransform(width, height);
    self->componentTransform[ci] = vector != nullptr ? vector : member;

    if (!component->componentNeeded || self->tableMethod[ci] == kMethodAccurate || component->quantTable == nullptr)
      continue;
    self->tableMethod[ci] = kMethodAccurate;
    buildAccurateTable(*component->quantTable, static_cast<DctMultipliers*>(component->dctTable));
  }
}

} // namespace

void initInverseDct(DecompressSession* session) {
  auto* self = static_cast<InverseDctState*>(session->memory->allocSmall(session, kPoolImage, sizeof(InverseDctState)));
  *self = InverseDctState{};
  self->startPass = startPass;
  session->idct = self;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    // Zero multipliers: a component whose table never arrives decodes to flat grey.
    auto* table =
        static_cast<DctMultipliers*>(session->memory->allocSmall(session, kPoolImage, sizeof(DctMultipliers)));
    *table = DctMultipliers{};
    table->narrowExact = true;
    session->components[ci].dctTable = table;
    self->tableMethod[ci] = kNoTable;
  }
}

} // namespace codec
