// SPDX-License-Identifier: MIT
#include "decoder_harness.h"

#include <algorithm>

namespace testsupport {
namespace {

void recordMessage(codec::SessionCommon* session, int level) {
  // The cast relies on RecordingErrorManager's constructor being what installs this function as
  // emitMessage.
  auto* errors = static_cast<RecordingErrorManager*>(session->errorManager);
  char buffer[codec::kMsgBufferSize];
  errors->formatMessage(session, buffer);
  // All kMsgParmInts integer parameters are copied, whichever of them the message actually uses.
  RecordedMessage m{errors->msgCode, level,
                    std::vector<int>(errors->msgParm.i, errors->msgParm.i + codec::kMsgParmInts), buffer};
  errors->messages.push_back(std::move(m));
  // Every level is recorded, but only warnings (negative levels) count toward numWarnings.
  if (level < 0) ++errors->numWarnings;
}

} // namespace

RecordingErrorManager::RecordingErrorManager() {
  codec::initErrorManager(this);
  errorExit = throwingErrorExit;
  emitMessage = recordMessage;
  traceLevel = 4; // parsers that look at the level trace everything
}

// Serves stream[0..available) and never refills by itself: a read past the
// offered bytes suspends, as a network source would.
struct SuspendingSource : codec::DataSource {
  const uint8_t* end;     // end of the whole stream
  const uint8_t* offered; // end of the bytes offered so far
};

namespace {

void noOp(codec::DecompressSession*) {}
// As fillInputBuffer, returning false reports suspension: the decoder must stop and be retried
// once feed() offers more bytes.
bool suspend(codec::DecompressSession*) { return false; }

void skipOffered(codec::DecompressSession* session, long count) {
  // A zero or negative skip is ignored.
  if (count <= 0) return;
  auto* src = static_cast<SuspendingSource*>(session->source);
  auto* view = src;
  // The skip is clamped to the end of the stream, e.g. with 10 bytes left, skipping 25 advances
  // 10.
  const uint8_t* next = src->nextInputByte + std::min<size_t>(static_cast<size_t>(count),
                                                              static_cast<size_t>(view->end - src->nextInputByte));
  if (next > view->offered) view->offered = next; // skipped bytes count as offered
  src->nextInputByte = next;
  // Recomputed from offered so the buffer never reaches past what was offered.
  src->bytesInBuffer = static_cast<size_t>(view->offered - next);
}

} // namespace

TestDecoder::TestDecoder(Bytes bytes) : stream(std::move(bytes)) {
  session.errorManager = &errors;
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  codec::memorySource(&session, stream.data(), stream.size());
}

TestDecoder::TestDecoder(Bytes bytes, size_t initial) : stream(std::move(bytes)) {
  session.errorManager = &errors;
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  // The source is owned by this decoder and deleted in the destructor only after
  // decompressDestroy, which still has it attached.
  suspending_ = new SuspendingSource{};
  suspending_->initSource = noOp;
  suspending_->fillInputBuffer = suspend;
  suspending_->skipInputData = skipOffered;
  suspending_->resyncToRestart = codec::defaultResyncToRestart;
  suspending_->termSource = noOp;
  suspending_->end = stream.data() + stream.size();
  // An initial count larger than the stream is clamped to its size.
  suspending_->offered = stream.data() + std::min(initial, stream.size());
  suspending_->nextInputByte = stream.data();
  suspending_->bytesInBuffer = static_cast<size_t>(suspending_->offered - stream.data());
  session.source = suspending_;
}

TestDecoder::~TestDecoder() {
  codec::decompressDestroy(&session);
  delete suspending_;
}

bool TestDecoder::feed(size_t count) {
  // Returns false for memorySource decoders, where no suspending source exists, and once the whole
  // stream is offered.
  if (suspending_ == nullptr || suspending_->offered == suspending_->end) return false;
  suspending_->offered += std::min(count, static_cast<size_t>(suspending_->end - suspending_->offered));
  // Measured from nextInputByte so unread bytes stay available, e.g. offered 100 with
  // nextInputByte at 60 and feed(5) gives offered 105 and 45 bytes.
  suspending_->bytesInBuffer = static_cast<size_t>(suspending_->offered - suspending_->nextInputByte);
  return true;
}

int TestDecoder::count(int code) const {
  return static_cast<int>(std::count_if(errors.messages.begin(), errors.messages.end(),
                                        [code](const RecordedMessage& m) { return m.code == code; }));
}

// The pointer refers into messages and goes stale once more messages are recorded.
const RecordedMessage* TestDecoder::find(int code) const {
  for (const RecordedMessage& m : errors.messages) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

} // namespace testsupport
