// SPDX-License-Identifier: MIT
#include "cli/codec_errors.h"

#include <cerrno>
#include <cstdio>

#include "codec/common/memory_budget.h"
#include "codec/common/session.h"
#include "codec/decoder/decompress_session.h"

namespace cli {
namespace {

// Never returns: the caller's try block is the recovery point.
void throwingErrorExit(codec::SessionCommon* session) {
  const int error = errno;
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  if (session->isDecoder) {
    auto* decoder = reinterpret_cast<codec::DecompressSession*>(session);
    std::string refused =
        codec::arraysRefusedText(session, codec::pixelSize(decoder->imageWidth, decoder->imageHeight));
    if (!refused.empty()) throw CodecFailure(session->errorManager->msgCode, refused, error);
  }
  throw CodecFailure(session->errorManager->msgCode, text, error);
}

// Every warning is counted and shown, except that a run of identical
// warnings (a source supplying EOI again and again at the end of a truncated
// file) is shown once; trace messages up to traceLevel.
void printingEmitMessage(codec::SessionCommon* session, int level) {
  auto* manager = static_cast<CliErrorManager*>(session->errorManager);
  char text[codec::kMsgBufferSize];
  std::string line;
  if (level < 0) {
    const bool lost = codec::warningLosesData(manager->msgCode);
    manager->formatMessage(session, text);
    if (manager->lastWarning != text && (lost || !manager->quietNotes))
      line = manager->warningPrefix + std::string(lost ? ": warning: " : ": note: ") + text;
    manager->lastWarning = text;
    ++manager->numWarnings;
    if (lost) ++manager->damage;
  } else if (level <= manager->traceLevel) {
    manager->formatMessage(session, text);
    line = text;
  }
  if (line.empty()) return;
  if (manager->lines != nullptr)
    manager->lines->push_back(std::move(line));
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

CliErrorManager::CliErrorManager(const char* prefix) : codec::ErrorManager{}, warningPrefix(prefix) {
  codec::initErrorManager(this);
  errorExit = throwingErrorExit;
  emitMessage = printingEmitMessage;
}

} // namespace cli
