// SPDX-License-Identifier: MIT
#include "codec_errors.h"

namespace testsupport {
namespace {

// Keeps the text instead of writing it to stderr.
void recordingOutputMessage(codec::SessionCommon* session) {
  // Formats the message into a stack buffer of the codec's message size before appending it with a
  // trailing newline.
  char buffer[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, buffer);
  // The cast relies on ThrowingErrorManager's constructor being what installs this function as
  // outputMessage.
  auto* owner = static_cast<ThrowingErrorManager*>(session->errorManager);
  owner->written += buffer;
  owner->written += '\n';
  ++owner->writtenCount;
}

} // namespace

void throwingErrorExit(codec::SessionCommon* session) {
  char buffer[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, buffer);
  // Throwing unwinds out of the codec call that raised the fatal error, and carries msgCode to the
  // test through CodecError.
  throw CodecError(session->errorManager->msgCode, buffer);
}

ThrowingErrorManager::ThrowingErrorManager() {
  // The defaults are filled in first, then errorExit and outputMessage replace two of them.
  codec::initErrorManager(this);
  errorExit = throwingErrorExit;
  outputMessage = recordingOutputMessage;
}

DecoderSession::DecoderSession() {
  // The manager is attached before createSession, so errors raised while creating already go
  // through it.
  session.errorManager = &errors;
  // The final argument is true here and false for EncoderSession.
  codec::createSession(&session, codec::kLibVersion, sizeof session, sizeof session, true);
}

DecoderSession::~DecoderSession() { codec::destroySession(&session); }

EncoderSession::EncoderSession() {
  session.errorManager = &errors;
  codec::createSession(&session, codec::kLibVersion, sizeof session, sizeof session, false);
}

EncoderSession::~EncoderSession() { codec::destroySession(&session); }

} // namespace testsupport
