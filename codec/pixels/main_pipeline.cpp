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
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "codec/common/memory_manager.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

constexpr int kSlots = 3; // iMCU rows in the ring: one being made, one being used, one spare

// What the two threads share, behind the mutex.
struct Ring {
  std::mutex lock;                 // guards the fields below
  std::condition_variable changed; // a row was filled or released, or the work stopped
  uint32_t filled = 0;             // rows the worker has finished
  uint32_t released = 0;           // rows the caller's thread has finished with
  bool stop = false;               // the caller's thread wants the worker to end
  bool failed = false;             // the worker ended on an error (in `error`)
  std::exception_ptr error;        // the worker's fatal error
  std::thread worker;              // the thread filling the ring
};

struct PipelineState : DecoderMainController {
  SampleRows slots[kSlots][kMaxComponents]; // one iMCU row of samples per needed component, per slot
  Ring* ring;                               // created at the start of a pass, null between passes
  SampleRows* currentRows;                  // the slot being passed on
  uint32_t taken;                           // rows handed to the upsampler so far
  uint32_t rowGroupCounter;                 // row groups of the current row already passed on
  uint32_t rowGroupsAvailable;              // row groups per iMCU row (minDctVScaled)
};

PipelineState* stateOf(DecompressSession* session) { return static_cast<PipelineState*>(session->mainController); }

// The worker: fills row after row, waiting while the ring is full.
void fillRows(DecompressSession* session, PipelineState* self, Ring* ring) {
  try {
    for (uint32_t row = 0; row < session->totalIMCURows; ++row) {
      {
        std::unique_lock<std::mutex> hold(ring->lock);
        ring->changed.wait(hold, [&] { return ring->stop || row - ring->released < kSlots; });
        if (ring->stop) return;
      }
      // Sources that suspend cannot be read ahead: nobody could feed them.
      if (session->coefController->decompressData(session, self->slots[row % kSlots]) == kSuspended)
        fatal(session, kCantSuspend);
      std::lock_guard<std::mutex> hold(ring->lock);
      ring->filled = row + 1;
      ring->changed.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> hold(ring->lock);
    ring->error = std::current_exception();
    ring->failed = true;
    ring->changed.notify_all();
  }
}

// Joins the worker and frees the ring's objects; the caller's thread only.
void finishThreads(DecompressSession* session) {
  PipelineState* self = stateOf(session);
  Ring* ring = self->ring;
  if (ring == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(ring->lock);
    ring->stop = true;
    ring->changed.notify_all();
  }
  if (ring->worker.joinable()) ring->worker.join();
  ring->~Ring();
  self->ring = nullptr;
}

// The next filled row, waiting for it; raises the worker's error in its place.
SampleRows* takeRow(DecompressSession* session, PipelineState* self) {
  Ring* ring = self->ring;
  const uint32_t row = self->taken;
  {
    std::unique_lock<std::mutex> hold(ring->lock);
    if (row > 0) ring->released = row; // the upsampler is done with the row before
    ring->changed.notify_all();
    ring->changed.wait(hold, [&] { return ring->filled > row || ring->failed; });
    if (ring->filled <= row) {
      std::exception_ptr error = ring->error;
      hold.unlock();
      finishThreads(session);
      std::rethrow_exception(error);
    }
  }
  ++self->taken;
  if (self->taken == session->totalIMCURows) finishThreads(session); // the worker has ended
  return self->slots[row % kSlots];
}

void processData(DecompressSession* session, SampleRows outputRows, uint32_t* outRowCounter,
                 uint32_t outRowsAvailable) {
  PipelineState* self = stateOf(session);
  if (self->rowGroupCounter >= self->rowGroupsAvailable) {
    if (self->taken == session->totalIMCURows) return; // every row was passed on
    self->currentRows = takeRow(session, self);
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
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(Ring));
  self->ring = new (memory) Ring{};
  self->ring->worker = std::thread(fillRows, session, self, self->ring);
}

} // namespace

void finishDecoderThreads(DecompressSession* session) {
  DecoderMainController* main = session->mainController;
  if (main != nullptr && main->finishThreads != nullptr) main->finishThreads(session);
}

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
