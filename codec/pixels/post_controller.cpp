// SPDX-License-Identifier: MIT
// Post-processing controller: stands between the main controller and the
// upsampler. Without colour quantization it hands every call straight on.
#include "codec/common/memory_manager.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

struct PostControllerState : DecoderPostController {
  SampleArray wholeImage; // two-pass quantization buffer, or null
  SampleRows stripBuffer; // one-pass quantization strip, or null
  uint32_t stripHeight;   // rows per strip (maxVSampling) when quantizing
  uint32_t startingRow;   // position of the strip within the whole image
  uint32_t nextRow;       // position within the strip
};

void startPass(DecompressSession* session, BufferMode mode) {
  auto* self = static_cast<PostControllerState*>(session->postController);
  switch (mode) {
    case PassThrough:
      // Colour quantization is not part of this codec; the master refuses it
      // before a pass can start, so the upsampler is always called directly.
      if (session->quantizeColors) fatal(session, kNotCompiled);
      self->postProcessData = session->upsampler->upsample;
      break;
    case SaveAndPass:
    case DrainSaved:
      if (self->wholeImage == nullptr) fatal(session, kBadBufferMode);
      fatal(session, kNotCompiled);
    default: fatal(session, kBadBufferMode);
  }
  self->startingRow = self->nextRow = 0;
}

} // namespace

void initPostController(DecompressSession* session, bool needFullBuffer) {
  auto* self =
      static_cast<PostControllerState*>(session->memory->allocSmall(session, kPoolImage, sizeof(PostControllerState)));
  *self = PostControllerState{};
  self->startPass = startPass;
  session->postController = self;
  if (!session->quantizeColors) return;
  self->stripHeight = uint32_t(session->maxVSampling);
  const uint32_t width = uint32_t(session->outColorComponents) * session->outputWidth;
  if (needFullBuffer) {
    self->wholeImage = session->memory->requestVirtSampleArray(
        session, kPoolImage, false, width,
        uint32_t(roundUp(int32_t(session->outputHeight), int32_t(self->stripHeight))), self->stripHeight);
  } else {
    self->stripBuffer = session->memory->allocSampleArray(session, kPoolImage, width, self->stripHeight);
  }
}

} // namespace codec
