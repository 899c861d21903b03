// SPDX-License-Identifier: MIT
// Finding the uniform borders of a decoded image.
#include "transform/border_detect.h"

#include <algorithm>
#include <array>
#include <vector>

namespace transform {

namespace {

constexpr int kLevels = 256;         // values of an 8-bit sample
constexpr uint32_t kPerMille = 1000; // parts of kBorderOutlierPerMille
// Luma of R, G, B in 1/256 (ITU-R BT.601, as JFIF's YCbCr), rounded.
constexpr uint32_t kLumaRed = 77, kLumaGreen = 150, kLumaBlue = 29, kLumaShift = 8, kLumaHalf = 128;

using Colour = std::array<uint8_t, kBorderMaxChannels>;

// Per component and sample value: whether the value leaves the colour by more than the tolerance.
struct Outside {
  std::array<std::array<bool, kLevels>, kBorderMaxChannels> table{}; // [component][value]
  int channels = 0;                                                  // components compared

  Outside(const Colour& colour, int channels, int tolerance) : channels(channels) {
    for (int c = 0; c < channels; ++c)
      for (int v = 0; v < kLevels; ++v) table[c][v] = v < colour[c] - tolerance || v > colour[c] + tolerance;
  }
  // 1 when any component of the pixel leaves the colour, else 0.
  uint32_t operator()(const uint8_t* pixel) const {
    bool out = false;
    for (int c = 0; c < channels; ++c) out |= table[c][pixel[c]];
    return out ? 1 : 0;
  }
};

// The luma of a pixel of `channels` samples: the sample itself for grey.
struct Luma {
  int channels;  // samples per pixel
  int red, blue; // offsets of red and blue in a pixel of 3 or 4
  uint8_t operator()(const uint8_t* pixel) const {
    if (channels < 3) return pixel[0];
    return static_cast<uint8_t>((kLumaRed * pixel[red] + kLumaGreen * pixel[1] + kLumaBlue * pixel[blue] + kLumaHalf) >>
                                kLumaShift);
  }
};

// The median luma of `count` pixels, the first at `first`, `step` bytes apart.
Colour medianLuma(const uint8_t* first, ptrdiff_t step, uint32_t count, const Luma& luma) {
  std::vector<uint8_t> samples(count);
  for (uint32_t i = 0; i < count; ++i) samples[i] = luma(first + static_cast<ptrdiff_t>(i) * step);
  std::nth_element(samples.begin(), samples.begin() + count / 2, samples.end());
  return Colour{samples[count / 2]};
}

// The border of one side: its colour run, or the luma run where that goes
// on no more than `reach` lines past it (colour bled from the content). A
// side with no line of the border's colour has no border: content whose
// brightness alone stays even near the edge is not one.
uint64_t sideRun(uint32_t colourRun, uint32_t lumaRun, int reach) {
  if (colourRun > 0 && lumaRun > colourRun && lumaRun - colourRun <= static_cast<uint32_t>(std::max(reach, 0)))
    return lumaRun;
  return colourRun;
}

// The per-component median of `count` pixels, the first at `first`, `step` bytes apart.
Colour medianColour(const uint8_t* first, ptrdiff_t step, uint32_t count, int channels) {
  Colour colour{};
  std::vector<uint8_t> samples(count);
  for (int c = 0; c < channels; ++c) {
    for (uint32_t i = 0; i < count; ++i) samples[i] = first[static_cast<ptrdiff_t>(i) * step + c];
    std::nth_element(samples.begin(), samples.begin() + count / 2, samples.end());
    colour[c] = samples[count / 2];
  }
  return colour;
}

// Lines from the start of `outliers` (or from its end) that are border: at most `allowed` outliers each.
uint32_t runFromStart(const std::vector<uint32_t>& outliers, uint32_t allowed) {
  auto end = std::find_if(outliers.begin(), outliers.end(), [allowed](uint32_t n) { return n > allowed; });
  return static_cast<uint32_t>(end - outliers.begin());
}
uint32_t runFromEnd(const std::vector<uint32_t>& outliers, uint32_t allowed) {
  auto end = std::find_if(outliers.rbegin(), outliers.rend(), [allowed](uint32_t n) { return n > allowed; });
  return static_cast<uint32_t>(end - outliers.rbegin());
}

} // namespace

uint32_t borderOutlierAllowance(uint32_t length) {
  return std::max(kBorderMinOutliers, static_cast<uint32_t>(uint64_t{length} * kBorderOutlierPerMille / kPerMille));
}

BorderResult detectBorders(const PixelRows& rows, int tolerance, BorderReach reach) {
  const uint32_t w = rows.width, h = rows.height;
  const int channels = rows.channels;
  BorderResult result;
  if (w > INT32_MAX || h > INT32_MAX) return result;
  result.imageWidth = static_cast<int>(w);
  result.imageHeight = static_cast<int>(h);
  result.content = {0, 0, result.imageWidth, result.imageHeight};
  if (w == 0 || h == 0 || channels < 1 || channels > kBorderMaxChannels || rows.first == nullptr) return result;

  const ptrdiff_t pixel = channels;
  const ptrdiff_t lastColumn = static_cast<ptrdiff_t>(w - 1) * pixel;
  const Outside top(medianColour(rows.row(0), pixel, w, channels), channels, tolerance);
  const Outside bottom(medianColour(rows.row(h - 1), pixel, w, channels), channels, tolerance);
  const Outside left(medianColour(rows.row(0), rows.stride, h, channels), channels, tolerance);
  const Outside right(medianColour(rows.row(0) + lastColumn, rows.stride, h, channels), channels, tolerance);
  const Luma luma{channels, rows.blueFirst ? 2 : 0, rows.blueFirst ? 0 : 2};
  const Outside topLuma(medianLuma(rows.row(0), pixel, w, luma), 1, tolerance);
  const Outside bottomLuma(medianLuma(rows.row(h - 1), pixel, w, luma), 1, tolerance);
  const Outside leftLuma(medianLuma(rows.row(0), rows.stride, h, luma), 1, tolerance);
  const Outside rightLuma(medianLuma(rows.row(0) + lastColumn, rows.stride, h, luma), 1, tolerance);

  // One pass: outliers of each row against the top and bottom colours, of
  // each column against the left and right, in colour and in luma alone.
  std::vector<uint32_t> rowTop(h), rowBottom(h), columnLeft(w), columnRight(w);
  std::vector<uint32_t> rowTopLuma(h), rowBottomLuma(h), columnLeftLuma(w), columnRightLuma(w);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* p = rows.row(y);
    uint32_t againstTop = 0, againstBottom = 0, lumaTop = 0, lumaBottom = 0;
    for (uint32_t x = 0; x < w; ++x, p += pixel) {
      const uint8_t y8 = luma(p);
      againstTop += top(p);
      againstBottom += bottom(p);
      columnLeft[x] += left(p);
      columnRight[x] += right(p);
      lumaTop += topLuma(&y8);
      lumaBottom += bottomLuma(&y8);
      columnLeftLuma[x] += leftLuma(&y8);
      columnRightLuma[x] += rightLuma(&y8);
    }
    rowTop[y] = againstTop;
    rowBottom[y] = againstBottom;
    rowTopLuma[y] = lumaTop;
    rowBottomLuma[y] = lumaBottom;
  }

  const uint32_t rowAllowed = borderOutlierAllowance(w), columnAllowed = borderOutlierAllowance(h);
  const uint64_t topRun = sideRun(runFromStart(rowTop, rowAllowed), runFromStart(rowTopLuma, rowAllowed), reach.down);
  const uint64_t bottomRun =
      sideRun(runFromEnd(rowBottom, rowAllowed), runFromEnd(rowBottomLuma, rowAllowed), reach.down);
  const uint64_t leftRun =
      sideRun(runFromStart(columnLeft, columnAllowed), runFromStart(columnLeftLuma, columnAllowed), reach.across);
  const uint64_t rightRun =
      sideRun(runFromEnd(columnRight, columnAllowed), runFromEnd(columnRightLuma, columnAllowed), reach.across);
  if (topRun + bottomRun >= h || leftRun + rightRun >= w) {
    result.outcome = BorderOutcome::AllBorder;
  } else if (topRun + bottomRun + leftRun + rightRun > 0) {
    result.outcome = BorderOutcome::Found;
    result.content = {static_cast<int>(leftRun), static_cast<int>(topRun), static_cast<int>(w - leftRun - rightRun),
                      static_cast<int>(h - topRun - bottomRun)};
  }
  return result;
}

FrameRect borderFrame(const BorderResult& result, int blockWidth, int blockHeight, GridSnap snap) {
  const FrameRect& c = result.content;
  if (result.outcome != BorderOutcome::Found) return {0, 0, result.imageWidth, result.imageHeight};
  const int64_t right = int64_t{c.x} + c.width, bottom = int64_t{c.y} + c.height; // exclusive ends, kept exactly
  const int64_t left = snapFrameStart(c.x, right - 1, result.imageWidth, blockWidth, snap);
  const int64_t top = snapFrameStart(c.y, bottom - 1, result.imageHeight, blockHeight, snap);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

} // namespace transform
