// What the fuzz targets share: a decoder error manager that is silent and
// turns every fatal error into an exception, and the memory limit that keeps
// huge declared images from exhausting memory.
#pragma once

#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"

namespace fuzzsupport {

constexpr long kMemoryLimit = 256L * 1000 * 1000; // bytes a session may hold

struct FatalError {}; // thrown by errorExit

[[noreturn]] inline void throwingErrorExit(codec::SessionCommon*) { throw FatalError{}; }
inline void silentOutput(codec::SessionCommon*) {}

// Installs the silent, throwing error manager and creates the session with the memory limit.
inline void createQuietDecoder(codec::ErrorManager* errors, codec::DecompressSession* session) {
  codec::initErrorManager(errors);
  errors->errorExit = throwingErrorExit;
  errors->outputMessage = silentOutput;
  session->errorManager = errors;
  codec::decompressCreate(session, codec::kLibVersion, sizeof *session);
  session->memory->maxMemoryToUse = kMemoryLimit;
}

} // namespace fuzzsupport
