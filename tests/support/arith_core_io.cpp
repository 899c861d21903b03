#include "support/arith_core_io.h"

#include <stdexcept>

namespace testsupport {

namespace {

void appendByte(void* context, int value) {
  static_cast<VectorArithEncoder*>(context)->bytes.push_back(static_cast<uint8_t>(value));
}

int nextByte(void* context) {
  auto* decoder = static_cast<VectorArithDecoder*>(context);
  if (decoder->position >= decoder->bytes.size()) {
    throw std::runtime_error("arithmetic decoder read past the end of its input");
  }
  return decoder->bytes[decoder->position++];
}

} // namespace

VectorArithEncoder::VectorArithEncoder() {
  core.sink = appendByte;
  core.sinkContext = this;
  codec::arithEncoderReset(&core);
}

VectorArithDecoder::VectorArithDecoder(std::vector<uint8_t> input) : bytes(std::move(input)) {
  core.source = nextByte;
  core.sourceContext = this;
  core.unreadMarker = &unreadMarker;
  codec::arithDecoderReset(&core);
}

} // namespace testsupport
