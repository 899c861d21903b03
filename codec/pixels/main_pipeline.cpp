// SPDX-License-Identifier: MIT
// The main buffer controller on two threads: a worker has the coefficient
// controller fill iMCU rows of samples (entropy decoding and the inverse DCT
// of a single-scan file, the inverse DCT alone of a multi-scan one) into a
// ring of row buffers, while the caller's thread upsamples and converts the
// rows before them. Every row is made by the same code as on one thread, in
// the same order, so the output is the same byte for byte.
//
// The worker is the only thread that touches the input side (the source,
// the entropy decoder, the coefficient controller) until it has delivered
// the last row and ended; the caller's thread touches only the row buffers
// it has been handed and the modules after the main controller. A fatal
// error on the worker is carried to the caller's thread, which raises it
// again when it reaches the row the worker could not make.
#include <new>

#include "codec/common/memory_manager.h"
#include "codec/common/row_ring.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

constexpr uint32_t kSlots = 3; // iMCU rows in the ring: one being made, one being used, one spare

struct PipelineState : DecoderMainController {
  SampleRows slots[kSlots][kMaxComponents]; // one iMCU row of samples per needed component, per slot
  RowRing* ring;                            // the worker of the current pass, null when none runs
  SampleRows* currentRows;                  // the slot being passed on
  uint32_t taken;                           // rows handed to the upsampler so far
  uint32_t rowGroupCounter;                 // row groups of the current row already passed on
  uint32_t rowGroupsAvailable;              // row groups per iMCU row (minDctVScaled)
};

PipelineState* stateOf(DecompressSession* session) { return static_cast<PipelineState*>(session->mainController); }

// The worker's part: one iMCU row of samples into its slot.
void makeRow(DecompressSession* session, PipelineState* self, uint32_t row) {
  // A source that suspends cannot be read ahead: nobody could feed it.
  if (session->coefController->decompressData(session, self->slots[row % kSlots]) == kSuspended)
    fatal(session, kCantSuspend);
}

// Joins the worker; the caller's thread only.
void finishThreads(DecompressSession* session) {
  PipelineState* self = stateOf(session);
  if (self->ring == nullptr) return;
  self->ring->~RowRing();
  self->ring = nullptr;
}

void processData(DecompressSession* session, SampleRows outputRows, uint32_t* outRowCounter,
                 uint32_t outRowsAvailable) {
  PipelineState* self = stateOf(session);
  if (self->rowGroupCounter >= self->rowGroupsAvailable) {
    if (self->taken == session->totalIMCURows) return; // every row was passed on
    try {
      self->ring->take(self->taken);
    } catch (...) {
      finishThreads(session);
      throw;
    }
    self->currentRows = self->slots[self->taken % kSlots];
    if (++self->taken == session->totalIMCURows) finishThreads(session); // the worker has ended
    self->rowGroupCounter = 0;
  }
  session->postController->postProcessData(session, self->currentRows, &self->rowGroupCounter, self->rowGroupsAvailable,
                                           outputRows, outRowCounter, outRowsAvailable);
}

void startPass(DecompressSession* session, BufferMode mode) {
  PipelineState* self = stateOf(session);
  if (mode != PassThrough) fatal(session, kBadBufferMode);
  finishThreads(session);
  self->processData = processData;
  self->rowGroupCounter = self->rowGroupsAvailable; // the first call takes a row
  self->taken = 0;
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(RowRing));
  self->ring = new (memory)
      RowRing(session->totalIMCURows, kSlots, [session, self](uint32_t row) { makeRow(session, self, row); });
}

} // namespace

void initPipelinedMainController(DecompressSession* session) {
  auto* self = static_cast<PipelineState*>(session->memory->allocSmall(session, kPoolImage, sizeof(PipelineState)));
  *self = PipelineState{};
  self->startPass = startPass;
  self->finishThreads = finishThreads;
  session->mainController = self;
  self->rowGroupsAvailable = uint32_t(session->minDctVScaled);
  for (int ci = 0; ci < session->componentCount; ++ci) {
    const ComponentInfo& c = session->components[ci];
    if (!c.componentNeeded) continue;
    for (auto& slot : self->slots)
      slot[ci] = session->memory->allocSampleArray(session, kPoolImage, c.widthInBlocks * uint32_t(c.dctHScaledSize),
                                                   uint32_t(c.vSampling * c.dctVScaledSize));
  }
}

} // namespace codec
