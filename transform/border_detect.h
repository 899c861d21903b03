// SPDX-License-Identifier: MIT
// Finding the uniform borders of a decoded image (a scanner's bed, a
// letterbox, a flat frame) and the frame that keeps what they enclose.
//
// The rule: each edge has a border colour, the per-component median of its
// outermost row or column. A pixel leaves that colour when any component
// differs from it by more than the tolerance. A row (column) is border for
// an edge when at most borderOutlierAllowance(width (height)) of its pixels
// leave the edge's colour, so a few specks of noise or dust do not break a
// border; columns are judged over the whole height, rows over the whole
// width. The border of a side is the run of border rows (columns) from that
// side inward, ending at the first row (column) that is not. The edge
// colours come from the four outermost lines; then every pixel is read once.
//
// Colour bleeds: a JPEG file codes colour in blocks larger than the luma's
// (16x16 pixels for 4:2:0) and the decoder spreads each chroma sample over
// its neighbours, so the lines of a border next to the content take some of
// its colour while their luma (brightness) stays the border's. Beyond the
// run above, the lines whose luma alone is the border's (judged by the same
// rule on the luma of each pixel) count as border too, as long as they are
// no more than the chroma's reach: a wider strip of other colour is content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transform/image_geometry.h"

namespace transform {

constexpr int kBorderTolerance = 12;           // default: levels a border sample may differ from its edge colour
constexpr int kBorderMaxChannels = 4;          // most interleaved samples per pixel read
constexpr uint32_t kBorderMinOutliers = 2;     // outliers always allowed in a border line
constexpr uint32_t kBorderOutlierPerMille = 5; // outliers allowed per thousand pixels of a line

// Decoded rows in memory: row y (counted from the top) starts at
// first + y * stride and holds `width` pixels of `channels` 8-bit samples.
struct PixelRows {
  const uint8_t* first = nullptr; // the top row
  ptrdiff_t stride = 0;           // bytes from a row to the one below (negative for bottom-up bitmaps)
  uint32_t width = 0;             // pixels per row
  uint32_t height = 0;            // rows
  int channels = 0;               // samples per pixel, 1..kBorderMaxChannels
  bool blueFirst = true;          // 3 or 4 samples: blue, green, red(, reserved) as in a bitmap; else red first
  const uint8_t* row(uint32_t y) const { return first + static_cast<ptrdiff_t>(y) * stride; }
};

// How far colour bleeds from the content into a border, in pixels across
// and down: the file's MCU (its largest chroma block), 0 for none.
struct BorderReach {
  int across = 0; // columns
  int down = 0;   // rows
};

// What the search found.
enum class BorderOutcome {
  Found,     // a uniform border on at least one side, with content inside
  NoBorder,  // no side has a uniform border: the content is the whole image
  AllBorder, // the borders meet (a flat image): nothing inside them; the content is the whole image
};

struct BorderResult {
  BorderOutcome outcome = BorderOutcome::NoBorder; // what was found
  FrameRect content{};                             // the pixels inside the borders (the whole image unless Found)
  int imageWidth = 0;                              // size of the image searched
  int imageHeight = 0;
};

// Pixels of a line of `length` that may leave the border colour: max(2, 0.5%).
uint32_t borderOutlierAllowance(uint32_t length);

// Searches the four sides of `rows` with the tolerance in levels (0..255),
// the colour's bleed up to `reach`. An empty image, one wider or taller than
// INT32_MAX, or an unknown layout finds no border.
BorderResult detectBorders(const PixelRows& rows, int tolerance = kBorderTolerance, BorderReach reach = {});

// The frame of the content on a block grid of blockWidth x blockHeight: its
// left and top edges on the grid (outward: no content cut; inward: a partial
// border block dropped, as long as content remains), its right and bottom
// edges exactly the content's. The whole image unless a border was found.
FrameRect borderFrame(const BorderResult& result, int blockWidth, int blockHeight, GridSnap snap);

} // namespace transform
