// SPDX-License-Identifier: MIT
// Finding the missing cells of a damaged file from its coefficients.
#include "pixels/lost_blocks.h"

#include <algorithm>
#include <cstdio>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"

namespace pixels {

namespace {

// Thrown by the reader's errorExit back to findLostBlocks.
struct ReaderAbort {};

[[noreturn]] void readerErrorExit(codec::SessionCommon*) { throw ReaderAbort{}; }

void quiet(codec::SessionCommon*, int) {} // the loader has told the warnings already

// Whether every coefficient of a block is zero.
bool emptyBlock(const codec::CoefBlock& block) {
  return std::all_of(std::begin(block), std::end(block), [](codec::Coef c) { return c == 0; });
}

// The lost cells of one row of the grid: for each cell whether all of its blocks are empty.
std::vector<bool> lostCells(codec::DecompressSession* s, codec::BlockArray* arrays, uint32_t cellRow,
                            uint32_t cellsAcross) {
  std::vector<bool> lost(cellsAcross, true);
  for (int ci = 0; ci < s->componentCount; ++ci) {
    const codec::ComponentInfo& comp = s->components[ci];
    const auto firstRow = cellRow * uint32_t(comp.vSampling);
    if (firstRow >= comp.heightInBlocks) continue; // past this component's image: nothing to look at
    const uint32_t rows = std::min<uint32_t>(uint32_t(comp.vSampling), comp.heightInBlocks - firstRow);
    const codec::BlockRows blocks = s->memory->accessVirtBlockArray(s, arrays[ci], firstRow, rows, false);
    for (uint32_t cell = 0; cell < cellsAcross; ++cell) {
      const uint32_t firstColumn = cell * uint32_t(comp.hSampling);
      const uint32_t lastColumn = std::min<uint32_t>(firstColumn + uint32_t(comp.hSampling), comp.widthInBlocks);
      for (uint32_t r = 0; r < rows && lost[cell]; ++r)
        for (uint32_t c = firstColumn; c < lastColumn && lost[cell]; ++c) lost[cell] = emptyBlock(blocks[r][c]);
    }
  }
  return lost;
}

} // namespace

std::vector<transform::FrameRect> findLostBlocks(const char* path) {
  std::vector<transform::FrameRect> found;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return found;
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = readerErrorExit;
  errors.emitMessage = quiet;
  codec::DecompressSession session{};
  session.errorManager = &errors;
  try {
    codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
    codec::stdioSource(&session, file);
    codec::readHeader(&session, true);
    codec::BlockArray* arrays = codec::readCoefficients(&session);
    const int cellWidth = session.blockSize * session.maxHSampling;
    const int cellHeight = session.blockSize * session.maxVSampling;
    const int width = int(session.imageWidth), height = int(session.imageHeight);
    const auto across = uint32_t((width + cellWidth - 1) / cellWidth);
    const auto down = uint32_t((height + cellHeight - 1) / cellHeight);
    std::vector<transform::FrameRect> open; // runs of the row before, still growing downwards
    for (uint32_t row = 0; row < down; ++row) {
      const std::vector<bool> lost = lostCells(&session, arrays, row, across);
      std::vector<transform::FrameRect> runs;
      const int y = int(row) * cellHeight, h = std::min(cellHeight, height - y);
      for (uint32_t cell = 0; cell < across;) {
        if (!lost[cell]) {
          ++cell;
          continue;
        }
        const uint32_t first = cell;
        while (cell < across && lost[cell]) ++cell;
        const int x = int(first) * cellWidth;
        runs.push_back({x, y, std::min(int(cell) * cellWidth, width) - x, h});
      }
      for (transform::FrameRect& run : runs) { // a run under one of the same columns continues it
        auto above = std::find_if(open.begin(), open.end(), [&run](const transform::FrameRect& r) {
          return r.x == run.x && r.width == run.width;
        });
        if (above == open.end()) continue;
        run = {above->x, above->y, above->width, above->height + run.height};
        open.erase(above);
      }
      found.insert(found.end(), open.begin(), open.end()); // ended
      open = std::move(runs);
    }
    found.insert(found.end(), open.begin(), open.end());
  } catch (const ReaderAbort&) {
    found.clear(); // a file the decoder gives up on shows nothing to mark
  }
  codec::decompressDestroy(&session);
  std::fclose(file);
  std::sort(found.begin(), found.end(), [](const transform::FrameRect& a, const transform::FrameRect& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return found;
}

} // namespace pixels
