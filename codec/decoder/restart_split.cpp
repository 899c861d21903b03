// SPDX-License-Identifier: MIT
// Whole-image reading of a sequential scan with restart markers on two
// threads. Every restart interval starts afresh (T.81 F.2.2.4 for Huffman,
// F.2.4 and E.1.4 for arithmetic coding), so the data after a restart
// marker decode without the data before it: a worker decodes the scan from
// the marker nearest its middle MCU on, into the same arrays, while the
// caller's thread decodes the part before it.
//
// The worker works on copies of the session's records (session, marker
// reader, input and coefficient controllers, entropy decoder) reading the
// scan's data from memory; its error manager gives up at the first warning.
// Its part is taken only when the caller's part ended exactly at the split
// marker with nothing irregular on the way (no warning, no skipped byte, the
// expected restart number) and the worker finished its own without a
// warning; the caller's thread then moves its source, marker reader and
// input controller to where the worker ended and raises the worker's trace
// messages. Otherwise the worker is ended, its blocks are cleared and the
// caller's thread decodes the rest as one thread does. Progress reports and
// stop requests stay the caller's: at the split row it waits for the worker
// to end, then reports the worker's rows one by one as it would have
// reported its own, with their trace messages.
#include "codec/decoder/restart_split.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "codec/common/data_source.h"
#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"

namespace codec {

namespace {

constexpr uint64_t kMinSplitBlocks = 4096; // smaller scans: a second thread saves less than it costs
constexpr uint8_t kMarkerPrefix = 0xFF;    // first byte of a marker (T.81 B.1.1.2)
constexpr uint8_t kStuffedZero = 0x00;     // 0xFF 0x00 is the data byte 0xFF (T.81 F.1.2.3)
constexpr int kRestartNumbers = 8;         // RST0..RST7 count modulo 8 (T.81 B.2.1)

// A restart marker in the scan's data, as offsets from InputAhead::bytes.
struct MarkerPlace {
  size_t begin; // its first 0xFF (fill bytes before the code included)
  size_t end;   // the byte after its code
  int code;     // kRST0..kRST7
};

// A trace message the worker raised, to be raised on the caller's thread.
struct WorkerTrace {
  uint32_t row;                // the iMCU row being decoded
  int level;                   // emitMessage level
  int32_t code;                // message code
  int32_t parms[kMsgParmInts]; // its integer parameters
};

// Thrown on the worker's thread when its part cannot be taken.
struct WorkerGivesUp {};

// The worker's error manager: warnings and fatal errors end its part,
// trace messages are kept.
struct WorkerErrors : ErrorManager {
  std::vector<WorkerTrace> traces; // in the order raised
};

} // namespace

// The split: set up by the caller's thread before the worker starts, then
// the worker's records are its own until it has ended.
struct RestartSplit {
  DecompressSession worker;    // the worker's copy of the session
  CoefController workerCoef;   // its coefficient controller: MCU counters of its own
  InputController workerInput; // its input controller, which ends its scan
  MarkerReader workerMarkers;  // its marker reader: restart numbers and skipped bytes
  DataSource workerSource;     // its input: the scan's data from the split marker on
  WorkerErrors workerErrors;   // its messages
  InputAhead input;            // the scan's data, from its first byte
  MarkerPlace marker;          // the restart marker the worker starts at
  int markerNumber;            // that marker's restart number
  std::vector<BlockRows> rows; // per iMCU row from splitRow on, the block rows of each scan component
  uint32_t splitMcu;           // first MCU of the worker's part
  uint32_t splitRow;           // the iMCU row that holds it
  int splitYOffset;            // its MCU row within that iMCU row
  uint32_t splitColumn;        // its MCU column
  // The caller's side.
  int (*consumeData)(DecompressSession* session);                    // the coefficient controller's input step
  bool (*decodeMcu)(DecompressSession* session, CoefBlock** blocks); // the entropy decoder's own operations
  uint32_t (*decodeMcuRun)(DecompressSession*, CoefBlock*, uint32_t, size_t);
  uint32_t mcusToSplit;               // MCUs the caller still decodes before the split
  int32_t warningsBefore;             // the caller's warnings when the scan started
  bool atMarker;                      // the caller's input stood at the split marker
  bool pending;                       // scratch holds the split MCU as the caller decoded it
  CoefBlock scratch[kMaxBlocksInMcu]; // that MCU's blocks
  size_t tracesRaised;                // the worker's trace messages raised again so far
  // Shared while the worker runs; `finished` is read once it has been joined.
  bool finished = false;              // the worker decoded its whole part
  std::atomic<bool> stopping = false; // the caller's thread wants the worker to end
  std::thread thread;                 // the worker
};

namespace {

RestartSplit* splitOf(DecompressSession* session) { return coefControllerOf(session)->split; }

// The n-th marker (from 1) of the entropy-coded data at bytes[0..size) as
// the decoders meet them: 0xFF 0x00 is data, 0xFF fill bytes may precede a
// marker's code. False when the data end first or another marker than a
// restart marker comes first (the end of the scan).
bool findMarker(const uint8_t* bytes, size_t size, uint32_t n, MarkerPlace& place) {
  size_t at = 0;
  uint32_t found = 0;
  for (;;) {
    const void* hit = std::memchr(bytes + at, kMarkerPrefix, size - at);
    if (hit == nullptr) return false;
    const auto begin = static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
    size_t code = begin + 1;
    while (code < size && bytes[code] == kMarkerPrefix) code++;
    if (code == size) return false;
    at = code + 1;
    if (bytes[code] == kStuffedZero) continue;
    if (bytes[code] < kRST0 || bytes[code] > kRST7) return false;
    if (++found == n) {
      place = {begin, at, bytes[code]};
      return true;
    }
  }
}

// T.81 A.2.2, A.2.3: the iMCU row, the MCU row within it and the column of MCU `mcu`.
void placeMcu(const DecompressSession* session, uint32_t mcu, RestartSplit* s) {
  const uint32_t mcuRow = mcu / session->mcusPerRow;
  const auto perIMCURow = static_cast<uint32_t>(session->compsInScan > 1 ? 1 : session->curCompInfo[0]->vSampling);
  s->splitRow = mcuRow / perIMCURow;
  s->splitYOffset = static_cast<int>(mcuRow % perIMCURow);
  s->splitColumn = mcu % session->mcusPerRow;
}

// The worker's error manager.
[[noreturn]] void workerErrorExit(SessionCommon*) { throw WorkerGivesUp{}; }

void workerEmitMessage(SessionCommon* session, int level) {
  auto* errors = static_cast<WorkerErrors*>(session->errorManager);
  if (level < 0) throw WorkerGivesUp{}; // one thread would have warned: its part is not to be taken
  WorkerTrace trace{static_cast<DecompressSession*>(session)->inputIMCURow, level, errors->msgCode, {}};
  std::copy(std::begin(errors->msgParm.i), std::end(errors->msgParm.i), trace.parms);
  errors->traces.push_back(trace);
}

// The worker's input ends with the file: one thread would warn there.
bool workerEndOfInput(DecompressSession* worker) {
  warn(worker, kWarnJpegEof);
  return false;
}

void workerSkip(DecompressSession*, long) { throw WorkerGivesUp{}; } // no marker segment lies inside a scan

// The worker's records, copied from the session's, placed at the split marker.
void prepareWorker(DecompressSession* session, RestartSplit* s) {
  DecompressSession* w = &s->worker;
  *w = *session;
  initErrorManager(&s->workerErrors);
  s->workerErrors.errorExit = workerErrorExit;
  s->workerErrors.emitMessage = workerEmitMessage;
  w->errorManager = &s->workerErrors;
  w->memory = nullptr; // it allocates nothing
  w->progress = nullptr;
  w->clientData = nullptr;
  s->workerSource = DataSource{};
  s->workerSource.nextInputByte = s->input.bytes + s->marker.begin;
  s->workerSource.bytesInBuffer = s->input.size - s->marker.begin;
  s->workerSource.fillInputBuffer = workerEndOfInput;
  s->workerSource.skipInputData = workerSkip;
  s->workerSource.resyncToRestart = defaultResyncToRestart;
  w->source = &s->workerSource;
  w->unreadMarker = 0;
  s->workerMarkers = *session->markerReader;
  s->workerMarkers.nextRestartNum = s->markerNumber;
  s->workerMarkers.discardedBytes = 0;
  s->workerMarkers.curMarker = nullptr;
  w->markerReader = &s->workerMarkers;
  s->workerInput = *session->inputController;
  w->inputController = &s->workerInput;
  s->workerCoef = *coefControllerOf(session);
  s->workerCoef.split = nullptr;
  s->workerCoef.finishThreads = nullptr;
  w->coefController = &s->workerCoef;
  w->inputIMCURow = s->splitRow;
  startInputIMCURow(w);
  s->workerCoef.mcuVertOffset = s->splitYOffset;
  s->workerCoef.mcuCtr = s->splitColumn;
  w->entropyDecoder = session->arithCode ? cloneArithDecoder(session, w) : cloneHuffmanDecoder(session, w);
}

// Every iMCU row of the arrays is opened for writing here, in order, so the
// worker needs no memory manager; the caller's own accesses find them open.
void collectRows(DecompressSession* session, RestartSplit* s) {
  CoefController* c = coefControllerOf(session);
  const int comps = session->compsInScan;
  s->rows.resize(size_t{session->totalIMCURows - s->splitRow} * static_cast<size_t>(comps));
  for (uint32_t row = 0; row < session->totalIMCURows; row++) {
    for (int ci = 0; ci < comps; ci++) {
      const ComponentInfo* comp = session->curCompInfo[ci];
      const auto vs = static_cast<uint32_t>(comp->vSampling);
      BlockRows rows =
          session->memory->accessVirtBlockArray(session, c->wholeImage[comp->componentIndex], row * vs, vs, true);
      if (row >= s->splitRow) s->rows[size_t{row - s->splitRow} * static_cast<size_t>(comps) + ci] = rows;
    }
  }
}

void workerMain(RestartSplit* s) {
  DecompressSession* w = &s->worker;
  const uint32_t rows = w->totalIMCURows - s->splitRow;
  uint32_t done = 0;
  try {
    for (; done < rows && !s->stopping.load(std::memory_order_relaxed); done++) {
      if (decodeIMCURow(w, &s->rows[size_t{done} * static_cast<size_t>(w->compsInScan)]) == kSuspended) break;
    }
  } catch (...) { // a warning, a fatal error or no memory: the caller's thread decodes this part
  }
  s->finished = done == rows;
}

// Waits for the worker to end its part, or asks it to end first.
void joinWorker(RestartSplit* s, bool stop) {
  if (stop) s->stopping = true;
  if (s->thread.joinable()) s->thread.join();
}

void endWorker(RestartSplit* s) { joinWorker(s, true); }

int consumeSplitData(DecompressSession* session);
int consumeWorkerRows(DecompressSession* session);
bool splitDecodeMcu(DecompressSession* session, CoefBlock** blocks);
uint32_t splitDecodeMcuRun(DecompressSession* session, CoefBlock* blocks, uint32_t count, size_t firstBlock);

// The coefficient controller's finishThreads: ends the worker, gives the
// session its own operations back and frees the split.
void finishSplit(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  RestartSplit* s = c->split;
  if (s == nullptr) return;
  endWorker(s);
  if (EntropyDecoder* d = session->entropyDecoder; d != nullptr) {
    if (d->decodeMcu == splitDecodeMcu) d->decodeMcu = s->decodeMcu;
    if (d->decodeMcuRun == splitDecodeMcuRun) d->decodeMcuRun = s->decodeMcuRun;
  }
  InputController* ic = session->inputController;
  if (ic->consumeInput == consumeSplitData || ic->consumeInput == consumeWorkerRows) ic->consumeInput = s->consumeData;
  s->~RestartSplit();
  c->split = nullptr;
  c->finishThreads = nullptr;
}

// The worker's blocks, from the split MCU to the end of the scan, back to zero.
void clearWorkerPart(DecompressSession* session, RestartSplit* s) {
  const int comps = session->compsInScan;
  for (uint32_t row = s->splitRow; row < session->totalIMCURows; row++) {
    for (int ci = 0; ci < comps; ci++) {
      const ComponentInfo* comp = session->curCompInfo[ci];
      const auto width = static_cast<uint32_t>(roundUp(static_cast<int32_t>(comp->widthInBlocks), comp->hSampling));
      BlockRows rows = s->rows[size_t{row - s->splitRow} * static_cast<size_t>(comps) + ci];
      for (int y = 0; y < comp->vSampling; y++) {
        uint32_t from = 0;
        if (row == s->splitRow && comps > 1) {
          from = s->splitColumn * static_cast<uint32_t>(comp->mcuWidth);
        } else if (row == s->splitRow) {
          if (y < s->splitYOffset) continue;
          if (y == s->splitYOffset) from = s->splitColumn;
        }
        if (from < width) std::memset(rows[y] + from, 0, size_t{width - from} * sizeof(CoefBlock));
      }
    }
  }
}

// The worker's part is not taken: the caller's thread decodes from the
// split on, as one thread does (this call ends with the split row).
int takeOver(DecompressSession* session, RestartSplit* s) {
  endWorker(s);
  clearWorkerPart(session, s);
  std::vector<uint8_t>().swap(s->input.copy);
  session->inputController->consumeInput = s->consumeData;
  return s->consumeData(session);
}

// The caller's part ended as one thread's would before the split MCU: at
// the split marker, read with the expected number, nothing skipped or warned.
bool callerPartRegular(DecompressSession* session, const RestartSplit* s) {
  return s->atMarker && session->errorManager->numWarnings == s->warningsBefore &&
         session->markerReader->discardedBytes == 0 &&
         session->markerReader->nextRestartNum == (s->markerNumber + 1) % kRestartNumbers;
}

// Raises on the caller's thread the worker's trace messages of iMCU row
// `row` (all that are left at the last row).
void raiseWorkerTraces(DecompressSession* session, RestartSplit* s, uint32_t row) {
  ErrorManager* errors = session->errorManager;
  const std::vector<WorkerTrace>& traces = s->workerErrors.traces;
  const bool last = row + 1 == session->totalIMCURows;
  for (; s->tracesRaised < traces.size() && (last || traces[s->tracesRaised].row <= row); s->tracesRaised++) {
    const WorkerTrace& trace = traces[s->tracesRaised];
    errors->msgCode = trace.code;
    std::memset(&errors->msgParm, 0, sizeof errors->msgParm);
    std::copy(std::begin(trace.parms), std::end(trace.parms), errors->msgParm.i);
    errors->emitMessage(session, trace.level);
  }
}

// Where the worker's input ended, counted as inputOffset counts.
uint64_t workerEnd(const RestartSplit* s) {
  return s->input.start + static_cast<uint64_t>(s->worker.source->nextInputByte - s->input.bytes);
}

// After the last row: the session moves to where the worker ended its
// scan, as if it had decoded the worker's part itself.
int takeWorkerEnd(DecompressSession* session, RestartSplit* s) {
  const uint64_t at = inputOffset(session, s->input);
  const uint64_t end = workerEnd(s);
  if (end > at) session->source->skipInputData(session, static_cast<long>(end - at));
  session->unreadMarker = s->worker.unreadMarker;
  session->markerReader->nextRestartNum = s->workerMarkers.nextRestartNum;
  session->inputIMCURow = session->totalIMCURows;
  session->inputController->finishInputPass(session);
  session->markerReader->discardedBytes = s->workerMarkers.discardedBytes;
  coefControllerOf(session)->splitMcu = s->splitMcu;
  finishSplit(session);
  return kScanCompleted;
}

// The session's consumeInput once the worker's part is taken: each call
// reports the next of its rows, with the trace messages one thread would
// have raised while decoding it.
int consumeWorkerRows(DecompressSession* session) {
  RestartSplit* s = splitOf(session);
  const uint32_t row = session->inputIMCURow;
  raiseWorkerTraces(session, s, row);
  if (row + 1 == session->totalIMCURows) return takeWorkerEnd(session, s);
  session->inputIMCURow = row + 1;
  return kRowCompleted;
}

// The session's consumeInput while the caller decodes its part.
int consumeSplitData(DecompressSession* session) {
  RestartSplit* s = splitOf(session);
  try {
    const int result = s->consumeData(session);
    if (result != kSuspended || !s->pending) return result;
    if (!callerPartRegular(session, s)) return takeOver(session, s);
    joinWorker(s, false);
    // Taken when whole, and when the caller has not read past its end (its input cannot move back).
    if (!s->finished || inputOffset(session, s->input) > workerEnd(s)) return takeOver(session, s);
    // The worker's first message is the split marker's, raised already by the caller.
    const std::vector<WorkerTrace>& traces = s->workerErrors.traces;
    s->tracesRaised = !traces.empty() && traces[0].code == kTraceRst ? 1 : 0;
    session->inputController->consumeInput = consumeWorkerRows;
    return consumeWorkerRows(session);
  } catch (...) {
    finishSplit(session);
    throw;
  }
}

// At the split MCU: notes whether the caller's input stands at the split
// marker, then decodes the MCU (its restart processing included) into the
// scratch blocks and stops the caller's part there.
bool decodeSplitMcu(DecompressSession* session, RestartSplit* s) {
  const uint64_t at = inputOffset(session, s->input);
  const int unread = session->unreadMarker;
  s->atMarker = unread == s->marker.code ? at == s->input.start + s->marker.end
                                         : unread == 0 && at <= s->input.start + s->marker.begin;
  CoefBlock* blocks[kMaxBlocksInMcu];
  for (int b = 0; b < kMaxBlocksInMcu; b++) {
    std::memset(s->scratch[b], 0, sizeof(CoefBlock));
    blocks[b] = &s->scratch[b];
  }
  if (!s->decodeMcu(session, blocks)) return false; // suspended: tried again at the next call
  s->pending = true;
  return false;
}

// After a take-over: the split MCU as the caller decoded it, into its place;
// the entropy decoder's own operations from then on.
void deliverSplitMcu(DecompressSession* session, RestartSplit* s, CoefBlock** blocks, int count) {
  for (int b = 0; b < count; b++) std::memcpy(*blocks[b], s->scratch[b], sizeof(CoefBlock));
  s->pending = false;
  session->entropyDecoder->decodeMcu = s->decodeMcu;
  if (s->decodeMcuRun != nullptr) session->entropyDecoder->decodeMcuRun = s->decodeMcuRun;
}

// The entropy decoder's decodeMcu while a split stands.
bool splitDecodeMcu(DecompressSession* session, CoefBlock** blocks) {
  RestartSplit* s = splitOf(session);
  if (s->pending) {
    deliverSplitMcu(session, s, blocks, session->blocksInMcu);
    return true;
  }
  if (s->mcusToSplit == 0) return decodeSplitMcu(session, s);
  if (!s->decodeMcu(session, blocks)) return false;
  s->mcusToSplit--;
  return true;
}

// The entropy decoder's decodeMcuRun while a split stands (one-block MCUs).
uint32_t splitDecodeMcuRun(DecompressSession* session, CoefBlock* blocks, uint32_t count, size_t firstBlock) {
  RestartSplit* s = splitOf(session);
  if (s->pending) {
    CoefBlock* first = blocks;
    deliverSplitMcu(session, s, &first, 1);
    return count == 1 ? 1 : 1 + s->decodeMcuRun(session, blocks + 1, count - 1, firstBlock + 1);
  }
  uint32_t done = 0;
  if (s->mcusToSplit > 0) {
    const uint32_t wanted = std::min(count, s->mcusToSplit);
    done = s->decodeMcuRun(session, blocks, wanted, firstBlock);
    s->mcusToSplit -= done;
    if (done < wanted) return done; // suspended
  }
  if (done < count) decodeSplitMcu(session, s);
  return done;
}

// Chooses the split: the restart marker nearest the middle MCU, found in
// the data; false when the scan is not worth splitting or the marker is
// not where the restart interval puts it.
bool chooseSplit(DecompressSession* session, InputAhead& input, MarkerPlace& marker, uint32_t& mcu, int& number) {
  if (session->threads < 2 || session->restartInterval == 0 || session->progressiveMode ||
      session->inputController->hasMultipleScans || session->unreadMarker != 0)
    return false;
  const uint64_t mcus = uint64_t{session->mcusPerRow} * session->mcuRowsInScan;
  const uint64_t blocks = mcus * static_cast<uint64_t>(session->blocksInMcu);
  const uint64_t intervals = (mcus + session->restartInterval - 1) / session->restartInterval;
  if (blocks < kMinSplitBlocks || intervals < 2) return false;
  const auto markerNo = static_cast<uint32_t>(intervals / 2); // the marker before interval markerNo
  const uint64_t limit = std::min<uint64_t>(blocks * sizeof(CoefBlock), SIZE_MAX); // more is not a photo's data
  if (!readInputAhead(session, static_cast<size_t>(limit), input)) return false;
  number =
      (session->markerReader->nextRestartNum + static_cast<int>(markerNo % kRestartNumbers) - 1 + kRestartNumbers) %
      kRestartNumbers;
  mcu = markerNo * session->restartInterval;
  return findMarker(input.bytes, input.size, markerNo, marker) && marker.code == kRST0 + number;
}

} // namespace

void startRestartSplit(DecompressSession* session) {
  InputAhead input;
  MarkerPlace marker{};
  uint32_t mcu = 0;
  int number = 0;
  if (!chooseSplit(session, input, marker, mcu, number)) return;
  CoefController* c = coefControllerOf(session);
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(RestartSplit));
  auto* s = new (memory) RestartSplit{};
  c->split = s;
  c->finishThreads = finishSplit;
  s->input = std::move(input);
  s->marker = marker;
  s->markerNumber = number;
  s->splitMcu = mcu;
  placeMcu(session, mcu, s);
  try {
    prepareWorker(session, s);
    collectRows(session, s);
  } catch (const std::bad_alloc&) {
    finishSplit(session);
    return;
  }
  s->consumeData = session->inputController->consumeInput;
  session->inputController->consumeInput = consumeSplitData;
  EntropyDecoder* d = session->entropyDecoder;
  s->decodeMcu = d->decodeMcu;
  d->decodeMcu = splitDecodeMcu;
  s->decodeMcuRun = d->decodeMcuRun;
  if (d->decodeMcuRun != nullptr) d->decodeMcuRun = splitDecodeMcuRun;
  s->mcusToSplit = mcu;
  s->warningsBefore = session->errorManager->numWarnings;
  try {
    s->thread = std::thread(workerMain, s);
  } catch (const std::system_error&) {
    finishSplit(session); // no thread to be had: one thread decodes
  }
}

} // namespace codec
