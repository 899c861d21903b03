// SPDX-License-Identifier: MIT
// Main buffer controller: owns one iMCU row of samples per component, has
// the coefficient controller fill it and feeds its row groups onwards.
#include "codec/common/memory_manager.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

struct MainControllerState : DecoderMainController {
  SampleRows rowGroupBuffer[kMaxComponents]; // one iMCU row of samples per needed component
  uint32_t rowGroupCounter;                  // row groups of the buffer already passed on
  uint32_t rowGroupsAvailable;               // row groups per iMCU row (minDctVScaled)
};

MainControllerState* stateOf(DecompressSession* session) {
  return static_cast<MainControllerState*>(session->mainController);
}

void processDataSimple(DecompressSession* session, SampleRows outputRows, uint32_t* outRowCounter,
                       uint32_t outRowsAvailable) {
  MainControllerState* self = stateOf(session);
  if (self->rowGroupCounter >= self->rowGroupsAvailable) {
    if (session->coefController->decompressData(session, self->rowGroupBuffer) == kSuspended) return;
    self->rowGroupCounter = 0;
  }
  session->postController->postProcessData(session, self->rowGroupBuffer, &self->rowGroupCounter,
                                           self->rowGroupsAvailable, outputRows, outRowCounter, outRowsAvailable);
}

// Final pass of two-pass quantization: everything comes from the post controller's saved rows.
void processDataDrain(DecompressSession* session, SampleRows outputRows, uint32_t* outRowCounter,
                      uint32_t outRowsAvailable) {
  uint32_t dummy = 0;
  session->postController->postProcessData(session, nullptr, &dummy, 0, outputRows, outRowCounter, outRowsAvailable);
}

void startPass(DecompressSession* session, BufferMode mode) {
  MainControllerState* self = stateOf(session);
  switch (mode) {
    case PassThrough:
      self->processData = processDataSimple;
      self->rowGroupCounter = self->rowGroupsAvailable; // the first call decodes
      break;
    case DrainSaved: self->processData = processDataDrain; break;
    default: fatal(session, kBadBufferMode);
  }
}

} // namespace

void initMainController(DecompressSession* session, bool needFullBuffer) {
  auto* self =
      static_cast<MainControllerState*>(session->memory->allocSmall(session, kPoolImage, sizeof(MainControllerState)));
  *self = MainControllerState{};
  self->startPass = startPass;
  session->mainController = self;
  if (needFullBuffer) fatal(session, kBadBufferMode);
  self->rowGroupsAvailable = uint32_t(session->minDctVScaled);
  for (int ci = 0; ci < session->componentCount; ++ci) {
    const ComponentInfo& c = session->components[ci];
    if (!c.componentNeeded) continue;
    self->rowGroupBuffer[ci] = session->memory->allocSampleArray(
        session, kPoolImage, c.widthInBlocks * uint32_t(c.dctHScaledSize), uint32_t(c.vSampling * c.dctVScaledSize));
  }
}

} // namespace codec
