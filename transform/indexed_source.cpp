// SPDX-License-Identifier: MIT
// Reading a source into memory and indexing its MCUs for a streamed orientation.
#include "transform/indexed_source.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "codec/common/data_source.h"
#include "codec/common/memory_budget.h"
#include "transform/driver_support.h"

namespace transform {

namespace {

constexpr uint64_t kIndexBytesPerMcu = 48; // a recorded MCU start, rounded up

// Thrown by the quiet error manager: the pass failed, the whole path will say why.
struct IndexFailure {};

[[noreturn]] void quietErrorExit(codec::SessionCommon*) { throw IndexFailure{}; }

void quietOutputMessage(codec::SessionCommon*) {}

// Every warning counts, damage or note: either makes the whole path read the file.
void quietEmitMessage(codec::SessionCommon* session, int level) {
  if (level < 0) ++session->errorManager->numWarnings;
}

} // namespace

IndexedSource::IndexedSource() {
  codec::initErrorManager(&errors_);
  errors_.errorExit = quietErrorExit;
  errors_.emitMessage = quietEmitMessage;
  errors_.outputMessage = quietOutputMessage;
  session_.errorManager = &errors_;
}

IndexedSource::~IndexedSource() { codec::decompressDestroy(&session_); }

bool IndexedSource::open(DriverCall& call, bool everyMcu) {
  codec::DecompressSession* source = &call.base;
  if (!codec::canIndexMcus(source) || !onlyScanDataFollows(call.baseFile, source->source)) return false;
  const codec::ComponentInfo& first = source->components[0];
  const uint64_t mcus = uint64_t(source->totalIMCURows) * (first.widthInBlocks + 1);
  struct stat status {};
  if (fstat(fileno(call.baseFile), &status) != 0) return false;
  std::string refusal;
  if (!codec::fitsMemoryBudget(source, uint64_t(status.st_size) + mcus * kIndexBytesPerMcu, "", &refusal)) return false;
  if (!codec::readRegularFile(fileno(call.baseFile), 0, SIZE_MAX, &bytes_) || bytes_.empty()) return false;
  try {
    if (!index(call, everyMcu)) return false;
  } catch (const IndexFailure&) {
    return false;
  }
  // From here on the call writes from this session: a failure of it (memory
  // for its rows, say) is the source's, reported and counted as the call's.
  session_.errorManager = &call.baseErrors.manager;
  return true;
}

bool IndexedSource::index(DriverCall& call, bool everyMcu) {
  codec::decompressCreate(&session_, codec::kLibVersion, sizeof(codec::DecompressSession));
  codec::memorySource(&session_, bytes_.data(), bytes_.size());
  codec::readHeader(&session_, true);
  if (!codec::canIndexMcus(&session_)) return false;
  codec::startMcuIndex(&session_, everyMcu);
  do {
    stopIfAsked(&call.base);
  } while (codec::indexNextRow(&session_));
  return errors_.numWarnings == 0;
}

} // namespace transform
