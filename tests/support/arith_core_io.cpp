// SPDX-License-Identifier: MIT
#include "support/arith_core_io.h"

#include <stdexcept>

namespace testsupport {

namespace {

// The one-byte window is full: the byte joins the output.
void appendByte(void* context) {
  // Called by the encoder core when its one-byte window has no room. The byte moves into `bytes`,
  // and the window is pointed back at `last` with one free byte.
  auto* encoder = static_cast<VectorArithEncoder*>(context);
  encoder->bytes.push_back(encoder->last);
  encoder->window.nextOutputByte = &encoder->last;
  encoder->window.freeInBuffer = 1;
}

// Byte source for the decoder core. Past the end it throws instead of supplying bytes, so a test
// sees any overrun.
int nextByte(void* context) {
  auto* decoder = static_cast<VectorArithDecoder*>(context);
  if (decoder->position >= decoder->bytes.size()) {
    throw std::runtime_error("arithmetic decoder read past the end of its input");
  }
  return decoder->bytes[decoder->position++];
}

} // namespace

VectorArithEncoder::VectorArithEncoder() {
  window.nextOutputByte = &last;
  window.freeInBuffer = 1;
  core.output = &window;
  core.windowFull = appendByte;
  core.outputContext = this;
  // The reset comes after the window and the full-window callback are set.
  codec::arithEncoderReset(&core);
}

VectorArithDecoder::VectorArithDecoder(std::vector<uint8_t> input) : bytes(std::move(input)) {
  core.source = nextByte;
  core.sourceContext = this;
  core.unreadMarker = &unreadMarker;
  codec::arithDecoderReset(&core);
}

} // namespace testsupport
