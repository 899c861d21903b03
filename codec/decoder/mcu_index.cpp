// SPDX-License-Identifier: MIT
// Random access to the MCUs of a sequential Huffman scan held in memory: one
// decoding pass records, at the start of each MCU, everything the Huffman
// decoder and the restart marker reader carry from one MCU to the next
// (T.81 F.2.2: bit buffer, DC predictors, restart interval count); restoring
// such a record decodes the following MCUs again exactly as the pass did,
// so a transform can read the source in any order without holding its
// coefficients.
#include <cstring>
#include <new>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/huffman_decoder_private.h"

namespace codec {

namespace {

using huffman::HuffmanDecoder;

// The decoder's state at the start of one MCU.
struct McuStart {
  uint64_t bytesLeft;                 // source bytes not yet taken into the bit buffer
  uint64_t buffer;                    // HuffmanDecoder::getBuffer
  uint32_t restartsToGo;              // MCUs left in the restart interval
  uint32_t discardedBytes;            // bytes the marker reader has passed over
  int16_t lastDcVal[kMaxCompsInScan]; // DC predictors (kept in 16 bits by the decoder)
  uint8_t bitsLeft;                   // HuffmanDecoder::bitsLeft
  uint8_t padBits;                    // HuffmanDecoder::padBits
  uint8_t unreadMarker;               // a marker the bit reader has met, or 0
  uint8_t nextRestartNum;             // the number of the next expected RSTn
  bool insufficientData;              // the segment's data had ended
};

} // namespace

// Where the pass found the MCUs, and what decoding some of them again takes.
struct McuIndex {
  McuStart* starts;                                   // by MCU row, then MCU column (or one per row)
  uint32_t perRow;                                    // records per MCU row: mcusPerRow, or 1
  uint32_t recorded;                                  // records made so far by the indexing pass
  uint32_t capacity;                                  // records room was made for
  const uint8_t* end;                                 // the end of the source's bytes
  bool (*decodeMcu)(DecompressSession*, CoefBlock**); // the Huffman decoder's own MCU decoder
  CoefBlock* scratch;                                 // kMaxBlocksInMcu blocks for MCUs nobody keeps
  CoefBlock* mcuBlocks[kMaxBlocksInMcu];              // the blocks of the MCU being decoded
};

namespace {

McuStart capture(DecompressSession* session) {
  const HuffmanDecoder* d = huffman::decoderOf(session);
  McuStart s{};
  s.bytesLeft = session->source->bytesInBuffer;
  s.buffer = d->getBuffer;
  s.restartsToGo = d->restartsToGo;
  s.discardedBytes = session->markerReader->discardedBytes;
  for (int ci = 0; ci < kMaxCompsInScan; ci++) s.lastDcVal[ci] = static_cast<int16_t>(d->lastDcVal[ci]);
  s.bitsLeft = static_cast<uint8_t>(d->bitsLeft);
  s.padBits = static_cast<uint8_t>(d->padBits);
  s.unreadMarker = static_cast<uint8_t>(session->unreadMarker);
  s.nextRestartNum = static_cast<uint8_t>(session->markerReader->nextRestartNum);
  s.insufficientData = d->insufficientData;
  return s;
}

void restore(DecompressSession* session, const McuIndex* index, const McuStart& s) {
  HuffmanDecoder* d = huffman::decoderOf(session);
  session->source->nextInputByte = index->end - s.bytesLeft;
  session->source->bytesInBuffer = s.bytesLeft;
  d->getBuffer = s.buffer;
  d->restartsToGo = s.restartsToGo;
  session->markerReader->discardedBytes = s.discardedBytes;
  for (int ci = 0; ci < kMaxCompsInScan; ci++) d->lastDcVal[ci] = s.lastDcVal[ci];
  d->bitsLeft = s.bitsLeft;
  d->padBits = s.padBits;
  d->eobRun = 0;
  session->unreadMarker = s.unreadMarker;
  session->markerReader->nextRestartNum = s.nextRestartNum;
  d->insufficientData = s.insufficientData;
}

// The pass's MCU decoder: records where the MCU starts, then decodes it.
bool recordAndDecode(DecompressSession* session, CoefBlock** blocks) {
  McuIndex* index = session->mcuIndex;
  const uint32_t mcu = index->recorded++;
  const bool kept = index->perRow != 1 || mcu % session->mcusPerRow == 0;
  if (kept) {
    const uint32_t slot = index->perRow == 1 ? mcu / session->mcusPerRow : mcu;
    if (slot >= index->capacity) fatal(session, kBadState, {session->state}); // more MCUs than the scan has
    index->starts[slot] = capture(session);
  }
  return index->decodeMcu(session, blocks);
}

// MCU rows of the scan: one per iMCU row when interleaved, else block rows.
uint32_t mcuRows(const DecompressSession* session) {
  return session->compsInScan > 1 ? session->totalIMCURows : session->curCompInfo[0]->heightInBlocks;
}

} // namespace

bool canIndexMcus(const DecompressSession* session) { return canReadCoefficientRows(session) && !session->arithCode; }

void startMcuIndex(DecompressSession* session, bool everyMcu) {
  if (!canIndexMcus(session)) fatal(session, kBadBufferMode);
  initCoefficientReading(session);
  initRowCoefController(session);
  session->inputController->startInputPass(session);
  session->state = kDStateRdCoefs;
  void* memory = session->memory->allocSmall(session, kPoolImage, sizeof(McuIndex));
  auto* index = new (memory) McuIndex{};
  index->perRow = everyMcu ? session->mcusPerRow : 1;
  index->capacity = mcuRows(session) * index->perRow;
  index->starts = static_cast<McuStart*>(
      session->memory->allocLarge(session, kPoolImage, size_t{index->capacity} * sizeof(McuStart)));
  index->end = session->source->nextInputByte + session->source->bytesInBuffer;
  index->scratch =
      static_cast<CoefBlock*>(session->memory->allocLarge(session, kPoolImage, kMaxBlocksInMcu * sizeof(CoefBlock)));
  EntropyDecoder* decoder = session->entropyDecoder;
  index->decodeMcu = decoder->decodeMcu;
  decoder->decodeMcu = recordAndDecode;
  decoder->decodeMcuRun = nullptr; // MCU by MCU, each recorded
  session->mcuIndex = index;
}

bool indexNextRow(DecompressSession* session) {
  if (session->mcuIndex == nullptr || session->state != kDStateRdCoefs) fatal(session, kBadState, {session->state});
  const int result = session->inputController->consumeInput(session);
  if (result == kRowCompleted) return true;
  if (result != kScanCompleted) fatal(session, kCantSuspend); // a source in memory does not suspend
  session->entropyDecoder->decodeMcu = session->mcuIndex->decodeMcu;
  // Read on to the end of the image, as a whole read would: what follows the scan may warn.
  while (!session->inputController->eoiReached) {
    if (session->inputController->consumeInput(session) == kSuspended) fatal(session, kCantSuspend);
  }
  session->state = kDStateStopping;
  return false;
}

void decodeMcus(DecompressSession* session, uint32_t row, uint32_t column, uint32_t count, BlockRows* rows) {
  McuIndex* index = session->mcuIndex;
  if (index == nullptr || session->state != kDStateStopping || row >= mcuRows(session) ||
      column + count > session->mcusPerRow || column + count < column)
    fatal(session, kBadState, {session->state});
  // The nearest recorded start at or before the first MCU; the MCUs between are decoded and dropped.
  const uint32_t from = index->perRow == 1 ? 0 : column;
  restore(session, index, index->starts[size_t{row} * index->perRow + from]);
  for (uint32_t mcu = from; mcu < column + count; mcu++) {
    int blockNo = 0;
    const bool kept = mcu >= column;
    for (int ci = 0; ci < session->compsInScan; ci++) {
      const ComponentInfo* comp = session->curCompInfo[ci];
      const uint32_t startCol = (mcu - column) * static_cast<uint32_t>(comp->mcuWidth);
      for (int y = 0; y < comp->mcuHeight; y++) {
        for (int x = 0; x < comp->mcuWidth; x++) {
          CoefBlock* block = kept ? rows[comp->componentIndex][y] + startCol + x : index->scratch + blockNo;
          std::memset(block, 0, sizeof(CoefBlock)); // sequential decoding writes only what it finds
          index->mcuBlocks[blockNo++] = block;
        }
      }
    }
    if (!index->decodeMcu(session, index->mcuBlocks)) fatal(session, kCantSuspend);
  }
}

} // namespace codec
