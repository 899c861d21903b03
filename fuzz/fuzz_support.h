// SPDX-License-Identifier: MIT
// What the fuzz targets share: a decoder error manager that is silent and
// turns every fatal error into an exception, and the memory limit that keeps
// huge declared images from exhausting memory.
#pragma once

#include <cstdint>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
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

// The pixel target's options byte (also replayed by the tests): bits 0-2 scale
// numerator - 1 (over 8), bit 3 no fancy upsampling, bit 4 no block
// smoothing, bit 5 grey output.
inline void applyPixelOptions(codec::DecompressSession* session, uint8_t options) {
  session->scaleNum = (options & 7u) + 1;
  session->scaleDenom = 8;
  session->fancyUpsampling = (options & 8u) == 0;
  session->blockSmoothing = (options & 16u) == 0;
  if ((options & 32u) != 0 && session->outColorSpace == codec::RGB) session->outColorSpace = codec::Grayscale;
}

} // namespace fuzzsupport
