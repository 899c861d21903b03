// SPDX-License-Identifier: MIT
// Redaction on the coefficients: every block of every component inside a
// region becomes a flat block (DC only, AC zero) of the fill's level, or of
// its cell's mean. Nothing of a redacted block's own coefficients is kept.
#include <algorithm>
#include <cmath>

#include "codec/common/memory_manager.h"
#include "transform/driver_support.h"
#include "transform/redaction.h"

namespace transform {

using codec::BlockArray;
using codec::DecompressSession;

namespace {

// 8 x the mean sample offset from the centre level is the dequantized DC of a
// block (T.81 A.3.3), at every block size of the scaled DCT.
constexpr int64_t kDcPerLevel = 8;

// A rectangle of blocks of one component, end exclusive.
struct BlockSpan {
  uint32_t x0, y0, x1, y1; // first and one-past-last column and row
};

// iMCU size of the source in pixels: the grid every component's blocks share.
void sourceUnit(const DecompressSession* source, int* unitX, int* unitY) {
  const bool single = source->componentCount == 1;
  *unitX = source->minDctHScaled * (single ? 1 : source->maxHSampling);
  *unitY = source->minDctVScaled * (single ? 1 : source->maxVSampling);
}

// The blocks of component `comp` under a rectangle of whole iMCUs (given in
// pixels on the iMCU grid, its last partial iMCU counted whole), the
// array's padding to whole iMCUs included.
BlockSpan componentSpan(const DecompressSession* source, const codec::ComponentInfo& comp, const FrameRect& area,
                        int unitX, int unitY) {
  const uint32_t h = source->componentCount == 1 ? 1 : uint32_t(comp.hSampling);
  const uint32_t v = source->componentCount == 1 ? 1 : uint32_t(comp.vSampling);
  const uint32_t right = (uint32_t(area.x + area.width) + uint32_t(unitX) - 1) / uint32_t(unitX);
  const uint32_t bottom = (uint32_t(area.y + area.height) + uint32_t(unitY) - 1) / uint32_t(unitY);
  return {uint32_t(area.x / unitX) * h, uint32_t(area.y / unitY) * v, right * h, bottom * v};
}

// The quantizer step of a component's DC coefficient.
int64_t dcStep(const DecompressSession* source, const codec::ComponentInfo& comp) {
  const codec::QuantTable* table =
      comp.quantTable != nullptr ? comp.quantTable : source->quantTables[comp.quantTableNo];
  return table != nullptr && table->quantValues[0] != 0 ? table->quantValues[0] : 1;
}

// Whether component `ci` carries luminance-like levels that black takes to the lowest.
bool darkensToBlack(codec::ColorSpace space, int ci) {
  switch (space) {
    case codec::Grayscale:
    case codec::YCbCr:
    case codec::YCbCr2: return ci == 0;
    case codec::RGB:
    case codec::RGB2: return true;
    default: return false;
  }
}

// The quantized DC of the fill: grey 0, black the lowest level (rounded
// down, so that it decodes to 0 after clamping).
codec::Coef fixedDc(const DecompressSession* source, int ci, RedactFill fill) {
  if (fill != RedactFill::Black || !darkensToBlack(source->jpegColorSpace, ci)) return 0;
  const int64_t step = dcStep(source, source->components[ci]);
  const int64_t lowest = kDcPerLevel * codec::kCenterSample;
  return codec::Coef(-((lowest + step - 1) / step));
}

// The mean quantized DC of the span's blocks inside the component (the
// array's padding left out); 0 when it holds none.
codec::Coef meanDc(DecompressSession* source, BlockArray array, const codec::ComponentInfo& comp,
                   const BlockSpan& span) {
  const uint32_t x1 = std::min(span.x1, comp.widthInBlocks), y1 = std::min(span.y1, comp.heightInBlocks);
  int64_t sum = 0, count = 0;
  for (uint32_t r = span.y0; r < y1; r++) {
    codec::BlockRow row = source->memory->accessVirtBlockArray(source, array, r, 1, false)[0];
    for (uint32_t c = span.x0; c < x1; c++) sum += row[c][0];
    count += x1 > span.x0 ? x1 - span.x0 : 0;
  }
  return count == 0 ? 0 : codec::Coef(std::llround(double(sum) / double(count)));
}

// Every block of the span becomes DC `dc`, AC zero.
void fillSpan(DecompressSession* source, BlockArray array, const BlockSpan& span, codec::Coef dc) {
  for (uint32_t r = span.y0; r < span.y1; r++) {
    codec::BlockRow row = source->memory->accessVirtBlockArray(source, array, r, 1, true)[0];
    for (uint32_t c = span.x0; c < span.x1; c++) {
      std::fill(std::begin(row[c]), std::end(row[c]), codec::Coef(0));
      row[c][0] = dc;
    }
  }
}

// Fills one area of whole iMCUs (a flat region or one cell) in every component.
void fillArea(DecompressSession* source, BlockArray* arrays, const FrameRect& area, RedactFill fill, int unitX,
              int unitY) {
  for (int ci = 0; ci < source->componentCount; ci++) {
    const codec::ComponentInfo& comp = source->components[ci];
    const BlockSpan span = componentSpan(source, comp, area, unitX, unitY);
    const codec::Coef dc =
        fill == RedactFill::Mean ? meanDc(source, arrays[ci], comp, span) : fixedDc(source, ci, fill);
    fillSpan(source, arrays[ci], span, dc);
  }
}

// A cell side in pixels made whole iMCUs: at least the asked size.
int cellSide(int cell, int unit) { return (std::max(cell, kMinRedactCell) + unit - 1) / unit * unit; }

} // namespace

FrameRect alignRedactRegion(const FrameRect& region, int unitX, int unitY, int width, int height) {
  if (region.width <= 0 || region.height <= 0) return {};
  const int64_t left = std::max<int64_t>(region.x, 0), top = std::max<int64_t>(region.y, 0);
  const int64_t right = std::min<int64_t>(int64_t(region.x) + region.width, width);
  const int64_t bottom = std::min<int64_t>(int64_t(region.y) + region.height, height);
  if (left >= right || top >= bottom) return {};
  const int64_t x0 = left / unitX * unitX, y0 = top / unitY * unitY;
  const int64_t x1 = std::min<int64_t>((right + unitX - 1) / unitX * unitX, width);
  const int64_t y1 = std::min<int64_t>((bottom + unitY - 1) / unitY * unitY, height);
  return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

std::string regionListText(const std::vector<FrameRect>& regions) {
  std::string text;
  for (const FrameRect& region : regions) text += (text.empty() ? "" : ", ") + regionText(region);
  return text;
}

std::vector<FrameRect> alignRedaction(DecompressSession* source, const Redaction& redaction) {
  int unitX, unitY;
  sourceUnit(source, &unitX, &unitY);
  if (redaction.style == RedactStyle::Pixelate && redaction.cell < kMinRedactCell)
    codec::fatalText(source, kBadRedaction,
                     ("a pixelation cell of " + std::to_string(redaction.cell) + " pixels is below the smallest, " +
                      std::to_string(kMinRedactCell))
                         .c_str());
  std::vector<FrameRect> aligned;
  for (const FrameRect& region : redaction.regions) {
    const FrameRect placed =
        alignRedactRegion(region, unitX, unitY, int(source->outputWidth), int(source->outputHeight));
    if (placed.width == 0)
      codec::fatalText(source, kBadRedaction,
                       ("the region " + regionText(region) + " holds no pixel of the " +
                        std::to_string(source->outputWidth) + "x" + std::to_string(source->outputHeight) + " image")
                           .c_str());
    aligned.push_back(placed);
  }
  return aligned;
}

void redactBlocks(DecompressSession* source, BlockArray* sourceArrays, const Redaction& redaction) {
  int unitX, unitY;
  sourceUnit(source, &unitX, &unitY);
  const std::vector<FrameRect> regions = alignRedaction(source, redaction);
  for (const FrameRect& region : regions) {
    if (redaction.style == RedactStyle::Flat) {
      fillArea(source, sourceArrays, region, redaction.fill, unitX, unitY);
      continue;
    }
    // Pixelate: cells from the region's top-left corner, the last ones cut by its edges.
    const int cellX = cellSide(redaction.cell, unitX), cellY = cellSide(redaction.cell, unitY);
    for (int y = region.y; y < region.y + region.height; y += cellY)
      for (int x = region.x; x < region.x + region.width; x += cellX) {
        const FrameRect cell{x, y, std::min(cellX, region.x + region.width - x),
                             std::min(cellY, region.y + region.height - y)};
        fillArea(source, sourceArrays, cell, RedactFill::Mean, unitX, unitY);
      }
  }
}

void logRedaction(const WriteOptions& options, DecompressSession* source, const Redaction& redaction) {
  const std::vector<FrameRect> aligned = alignRedaction(source, redaction); // fails here on a bad region
  int unitX, unitY;
  sourceUnit(source, &unitX, &unitY);
  const std::string grid = std::to_string(unitX) + "\u00d7" + std::to_string(unitY);
  const int64_t width = source->outputWidth, height = source->outputHeight;
  for (size_t i = 0; i < aligned.size(); i++) {
    const FrameRect& asked = redaction.regions[i];
    if (aligned[i] == asked) continue;
    const bool clipped = asked.x < 0 || asked.y < 0 || int64_t(asked.x) + asked.width > width ||
                         int64_t(asked.y) + asked.height > height;
    logNote(&options, "region " + regionText(asked) + " redacted as " + regionText(aligned[i]) + " (extended to the " +
                          grid + " block grid" + (clipped ? ", within the image)" : ")"));
  }
  if (redaction.style != RedactStyle::Pixelate) return;
  const int cellX = cellSide(redaction.cell, unitX), cellY = cellSide(redaction.cell, unitY);
  if (cellX != redaction.cell || cellY != redaction.cell)
    logNote(&options, "pixelation cells of " + std::to_string(cellX) + "x" + std::to_string(cellY) + " pixels (" +
                          std::to_string(redaction.cell) + " made whole blocks of the " + grid + " grid)");
}

} // namespace transform
