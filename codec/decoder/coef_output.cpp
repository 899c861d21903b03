// SPDX-License-Identifier: MIT
// The decoder's coefficient controller, output side: hands coefficient blocks
// to the inverse DCT one iMCU row at a time, straight from the entropy decoder
// (single-pass) or from the whole-image arrays (full-buffer), optionally with
// the block smoothing of T.81 K.8 for incomplete progressive data.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/decoder/coef_controller_private.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

// Natural positions of the coefficients that smoothing estimates, in zig-zag
// order 1..5, and the natural position of DC.
constexpr int kSmoothedPositions[kSmoothingLatchSize] = {0, 1, 8, 16, 9, 2};

// Block rows of a component in the given output iMCU row.
int blockRowsInIMCURow(const DecompressSession* session, const ComponentInfo& comp, uint32_t imcuRow) {
  // Every iMCU row except the last holds the component's full vSampling block rows; only the last
  // can be shorter.
  if (imcuRow + 1 < session->totalIMCURows) return comp.vSampling;
  // Example: heightInBlocks 7 with vSampling 2 leaves 1 block row in the last iMCU row, while 8
  // blocks divide evenly, so rest is 0 and the full 2 are returned.
  const int rest = int(comp.heightInBlocks % uint32_t(comp.vSampling));
  return rest == 0 ? comp.vSampling : rest;
}

// Finishes an output iMCU row: 3 while rows remain, else 4.
int finishOutputRow(DecompressSession* session) {
  // The counter is advanced before the comparison, so with totalIMCURows 3 the third call returns
  // kScanCompleted.
  return ++session->outputIMCURow < session->totalIMCURows ? kRowCompleted : kScanCompleted;
}

// Single-pass (T.81 A.2): decode each MCU of one iMCU row and transform its blocks at once.
int decompressOnePass(DecompressSession* session, SampleRows* outputRows) {
  CoefController* c = coefControllerOf(session);
  // Used to pick lastColWidth for the right-edge MCU and to detect dummy block rows in the bottom
  // iMCU row.
  const uint32_t lastMcuCol = session->mcusPerRow - 1;
  const uint32_t lastIMCURow = session->totalIMCURows - 1;
  // Resumes at the MCU row and column saved by a suspension, so MCUs already decoded and
  // transformed are not repeated.
  for (int yOffset = c->mcuVertOffset; yOffset < c->mcuRowsPerIMCURow; ++yOffset) {
    for (uint32_t mcu = c->mcuCtr; mcu <= lastMcuCol; ++mcu) {
      // decodeMcu writes only the coefficients it finds, so the blocks are cleared first; when
      // limSe is 0 only position 0 is written and the zeroing done once at init holds.
      if (session->limSe != 0) std::memset(c->workspace, 0, size_t(session->blocksInMcu) * sizeof(CoefBlock));
      // On suspension the position is saved and the same MCU is attempted again on the next call.
      if (!session->entropyDecoder->decodeMcu(session, c->mcuBuffer)) {
        c->mcuVertOffset = yOffset;
        c->mcuCtr = mcu;
        return kSuspended;
      }
      int block = 0;
      for (int ci = 0; ci < session->compsInScan; ++ci) {
        ComponentInfo* comp = session->curCompInfo[ci];
        // Blocks of a component no output needs are skipped by moving the block index past its
        // mcuBlocks.
        if (!comp->componentNeeded) {
          block += comp->mcuBlocks;
          continue;
        }
        const InverseTransform transform = session->idct->componentTransform[comp->componentIndex];
        // The right-edge MCU can contain dummy blocks past the image; only lastColWidth of its
        // columns are transformed.
        const int useful = mcu < lastMcuCol ? comp->mcuWidth : comp->lastColWidth;
        // Output for MCU row yOffset starts yOffset scaled block heights down in the component's
        // sample rows.
        SampleRows rows = outputRows[comp->componentIndex] + yOffset * comp->dctVScaledSize;
        for (int y = 0; y < comp->mcuHeight; ++y, block += comp->mcuWidth, rows += comp->dctVScaledSize) {
          // In the bottom iMCU row, block rows at or past lastRowHeight are padding and produce no
          // samples.
          if (session->inputIMCURow >= lastIMCURow && yOffset + y >= comp->lastRowHeight) continue; // dummy row
          // First sample column of this MCU: the MCU index times the MCU's width in scaled
          // samples.
          uint32_t column = mcu * uint32_t(comp->mcuSampleWidth);
          for (int x = 0; x < useful; ++x, column += uint32_t(comp->dctHScaledSize))
            transform(session, comp, c->workspace[block + x], rows, column);
        }
      }
    }
    c->mcuCtr = 0;
  }
  // Decoding and output are one pass here, so the output row advances with the input row;
  // finishInputIMCURow then gives kRowCompleted or ends the input pass with kScanCompleted.
  ++session->outputIMCURow;
  return finishInputIMCURow(session);
}

// Full-buffer: transform one iMCU row of the arrays, never overtaking input.
int decompressFromArrays(DecompressSession* session, SampleRows* outputRows) {
  CoefController* c = coefControllerOf(session);
  // Input is consumed until it is strictly ahead of output. Example: both on scan 2 with input row
  // 5 and output row 5, reading continues until inputIMCURow becomes 6.
  while (session->inputScanNumber < session->outputScanNumber ||
         (session->inputScanNumber == session->outputScanNumber && session->inputIMCURow <= session->outputIMCURow))
    if (session->inputController->consumeInput(session) == kSuspended) return kSuspended;

  // The arrays hold every component, so all needed components are transformed, not only those of
  // the current scan.
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo* comp = &session->components[ci];
    if (!comp->componentNeeded) continue;
    const uint32_t vs = uint32_t(comp->vSampling);
    BlockRows blocks =
        session->memory->accessVirtBlockArray(session, c->wholeImage[ci], session->outputIMCURow * vs, vs, false);
    const InverseTransform transform = session->idct->componentTransform[ci];
    // Leaves out the dummy block rows of the bottom iMCU row.
    const int rowCount = blockRowsInIMCURow(session, *comp, session->outputIMCURow);
    SampleRows rows = outputRows[ci];
    for (int r = 0; r < rowCount; ++r, rows += comp->dctVScaledSize) {
      uint32_t column = 0;
      // Only widthInBlocks columns are transformed; the padding blocks that round the array up to
      // whole MCUs produce no samples.
      for (uint32_t b = 0; b < comp->widthInBlocks; ++b, column += uint32_t(comp->dctHScaledSize))
        transform(session, comp, blocks[r][b], rows, column);
    }
  }
  return finishOutputRow(session);
}

// ---- block smoothing (T.81 K.8) ----

// One estimated coefficient: round(num / (Q * 256)) limited to 2^Al - 1 when Al > 0.
Coef predict(int64_t num, int64_t q, int al) {
  // Adding q<<7, half of the divisor q<<8, rounds the magnitude to nearest. Example: num 1000, q 2
  // gives (256 + 1000) / 512 = 2.
  const int64_t magnitude = ((q << 7) + (num >= 0 ? num : -num)) / (q << 8);
  // Example: with al 2, any magnitude of 4 or more becomes 3.
  const int64_t limited = al > 0 && magnitude >= (int64_t{1} << al) ? (int64_t{1} << al) - 1 : magnitude;
  // The sign is applied after rounding the magnitude, so positive and negative numerators round
  // alike.
  return Coef(num >= 0 ? limited : -limited);
}

// Replaces the missing low coefficients of `work` from the 3x3 DC neighbourhood.
void estimateLowCoefficients(CoefBlock& work, const int (&dc)[10], const int* latch, const uint16_t* q) {
  const int64_t q00 = q[0];
  // dc[1..9]: row above (1 2 3), own row (4 5 6), row below (7 8 9).
  const int64_t numerators[kSmoothingLatchSize] = {
      0,
      36 * q00 * (dc[4] - dc[6]),                // natural 1
      36 * q00 * (dc[2] - dc[8]),                // natural 8
      9 * q00 * (dc[2] + dc[8] - 2 * dc[5]),     // natural 16
      5 * q00 * (dc[1] - dc[3] - dc[7] + dc[9]), // natural 9
      9 * q00 * (dc[4] + dc[6] - 2 * dc[5]),     // natural 2
  };
  // k starts at 1: slot 0 is DC, which is never estimated.
  for (int k = 1; k < kSmoothingLatchSize; ++k) {
    const int position = kSmoothedPositions[k];
    // Only positions the latch marks incomplete that are still zero in the block are replaced; the
    // latch value serves as Al for the limit.
    if (latch[k] != 0 && work[position] == 0) work[position] = predict(numerators[k], q[position], latch[k]);
  }
}

int decompressSmooth(DecompressSession* session, SampleRows* outputRows) {
  CoefController* c = coefControllerOf(session);
  InputController* input = session->inputController;
  // Input is read until it is far enough ahead of output; once EOI is reached the loop ends and
  // smoothing uses whatever has been decoded.
  while (!input->eoiReached) {
    if (session->inputScanNumber > session->outputScanNumber) break;
    if (session->inputScanNumber == session->outputScanNumber) {
      const uint32_t lookahead = session->Ss == 0 ? 1 : 0; // a DC scan must deliver the row below
      // Example: output row 4 during a DC scan waits until inputIMCURow exceeds 5, so that row 5,
      // the row below, has been decoded.
      if (session->inputIMCURow > session->outputIMCURow + lookahead) break;
    }
    if (input->consumeInput(session) == kSuspended) return kSuspended;
  }

  const uint32_t lastIMCURow = session->totalIMCURows - 1;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo* comp = &session->components[ci];
    if (!comp->componentNeeded) continue;
    const uint32_t vs = uint32_t(comp->vSampling);
    const bool lastRow = session->outputIMCURow == lastIMCURow;
    const int rowCount = blockRowsInIMCURow(session, *comp, session->outputIMCURow);
    // The current iMCU row plus the next one, except in the bottom row, which has no next.
    uint32_t accessRows = lastRow ? uint32_t(rowCount) : 2 * vs;
    const bool firstRow = session->outputIMCURow == 0;
    BlockRows blocks;
    // With no row above, access starts at row 0; otherwise one iMCU row above is also accessed and
    // blocks is advanced by vs, so blocks[-1] is the last block row above.
    if (firstRow) {
      blocks = session->memory->accessVirtBlockArray(session, c->wholeImage[ci], 0, accessRows, false);
    } else {
      accessRows += vs;
      blocks = session->memory->accessVirtBlockArray(session, c->wholeImage[ci], (session->outputIMCURow - 1) * vs,
                                                     accessRows, false);
      blocks += vs;
    }
    const int* latch = c->coefBitsLatch + ci * kSmoothingLatchSize;
    uint16_t q[kDctSize2];
    // Copied into a local table of kDctSize2 entries that serves every block of this component.
    std::memcpy(q, comp->quantTable->quantValues, sizeof q);
    const InverseTransform transform = session->idct->componentTransform[ci];
    SampleRows rows = outputRows[ci];
    const uint32_t lastCol = comp->widthInBlocks - 1;
    for (int r = 0; r < rowCount; ++r, rows += comp->dctVScaledSize) {
      // At the image's top, bottom, left and right edges the block's own row or column is repeated
      // in place of the missing neighbour.
      const BlockRow above = firstRow && r == 0 ? blocks[r] : blocks[r - 1];
      const BlockRow here = blocks[r];
      const BlockRow below = lastRow && r == rowCount - 1 ? blocks[r] : blocks[r + 1];
      uint32_t column = 0;
      for (uint32_t b = 0; b <= lastCol; ++b, column += uint32_t(comp->dctHScaledSize)) {
        const uint32_t left = b == 0 ? b : b - 1;
        const uint32_t right = b == lastCol ? b : b + 1;
        // dc[0] is unused, so indexes 1 to 9 match the 3x3 layout used by estimateLowCoefficients.
        const int dc[10] = {0,          above[left][0], above[b][0],    above[right][0], here[left][0],
                            here[b][0], here[right][0], below[left][0], below[b][0],     below[right][0]};
        CoefBlock work;
        // Estimation changes a copy, so the arrays keep only received coefficients for later scans
        // and output passes.
        std::memcpy(work, here[b], sizeof work);
        estimateLowCoefficients(work, dc, latch, q);
        transform(session, comp, work, rows, column);
      }
    }
  }
  return finishOutputRow(session);
}

// Decides whether block smoothing is worth using, latching coefBits (T.81 K.8).
bool smoothingOk(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  if (!session->progressiveMode || session->coefBits == nullptr) return false;
  // Allocated on the first call and reused by later output passes, which refill it.
  if (c->coefBitsLatch == nullptr)
    c->coefBitsLatch = static_cast<int*>(session->memory->allocSmall(
        session, kPoolImage, size_t(session->componentCount) * kSmoothingLatchSize * sizeof(int)));
  bool anyIncomplete = false;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    const QuantTable* quant = session->components[ci].quantTable;
    // predict divides by these quantizer values, so a missing table or any zero at an estimated
    // position disables smoothing.
    if (quant == nullptr) return false;
    for (int position : kSmoothedPositions)
      if (quant->quantValues[position] == 0) return false;
    const int* bits = session->coefBits[ci];
    // A negative DC entry for any component disables smoothing.
    if (bits[0] < 0) return false;
    int* latch = c->coefBitsLatch + ci * kSmoothingLatchSize;
    for (int k = 0; k < kSmoothingLatchSize; ++k) {
      latch[k] = bits[k];
      // Smoothing is worth it only if some low AC position of some component is still marked
      // incomplete, i.e. nonzero.
      if (k > 0 && bits[k] != 0) anyIncomplete = true;
    }
  }
  return anyIncomplete;
}

void startOutputPassFull(DecompressSession* session) {
  CoefController* c = coefControllerOf(session);
  // Chosen at each output pass, so the choice can change from pass to pass as more scans arrive.
  c->decompressData = session->blockSmoothing && smoothingOk(session) ? decompressSmooth : decompressFromArrays;
  session->outputIMCURow = 0;
}

void startOutputPassSingle(DecompressSession* session) { session->outputIMCURow = 0; }

} // namespace

void initCoefOutputSide(DecompressSession* session, bool needFullBuffer) {
  CoefController* c = coefControllerOf(session);
  // Single-pass mode never smooths; its output pass only resets the row counter.
  c->startOutputPass = needFullBuffer ? startOutputPassFull : startOutputPassSingle;
  c->decompressData = needFullBuffer ? decompressFromArrays : decompressOnePass;
}

} // namespace codec
