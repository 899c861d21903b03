// SPDX-License-Identifier: MIT
// Keeping a frame to a width-to-height ratio.
#include "gui/frame_ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace gui {

namespace {

using Wide = int64_t; // holds products of a length and a ratio term

constexpr int kRatioTextSize = 32; // room for "W:H" or "~W:H" of two ints, or a decimal

// In menu order.
constexpr RatioChoice kChoices[] = {
    {RatioChoiceKind::Free, {}, "free", "Free"},    {RatioChoiceKind::ImageOwn, {}, "image", "Image's Own"},
    {RatioChoiceKind::Fixed, {1, 1}, "1:1", "1:1"}, {RatioChoiceKind::Fixed, {4, 3}, "4:3", "4:3"},
    {RatioChoiceKind::Fixed, {3, 2}, "3:2", "3:2"}, {RatioChoiceKind::Fixed, {16, 9}, "16:9", "16:9"},
    {RatioChoiceKind::Fixed, {5, 4}, "5:4", "5:4"}, {RatioChoiceKind::Fixed, {3, 4}, "3:4", "3:4"},
    {RatioChoiceKind::Fixed, {2, 3}, "2:3", "2:3"}, {RatioChoiceKind::Fixed, {9, 16}, "9:16", "9:16"},
    {RatioChoiceKind::Fixed, {4, 5}, "4:5", "4:5"}, {RatioChoiceKind::Custom, {}, "custom", "Custom..."},
};

FrameRatio reduced(Wide w, Wide h) {
  const Wide g = std::gcd(w, h);
  return {static_cast<int>(w / g), static_cast<int>(h / g)};
}

// The lengths one side of the frame may take while one of its edges stays:
// lo, lo + step, ... up to hi, and `extra` (the image's edge under Endpoint Snap) when positive.
struct AxisLengths {
  Wide lo = 1, hi = 0, step = 1; // the progression
  Wide extra = 0;                // one more length, or 0
  bool startMoves = false;       // the left (top) edge moves; the last pixel stays
  Wide anchor = 0;               // the edge that stays: start, or last pixel when startMoves

  bool contains(Wide v) const { return (v >= lo && v <= hi && (v - lo) % step == 0) || (extra > 0 && v == extra); }
  // The largest length at most t, or 0.
  Wide below(Wide t) const {
    Wide best = 0;
    if (lo <= hi && t >= lo) best = lo + (std::min(t, hi) - lo) / step * step;
    if (extra > 0 && extra <= t) best = std::max(best, extra);
    return best;
  }
  // The smallest length at least t, or 0.
  Wide above(Wide t) const {
    Wide best = 0;
    if (lo <= hi && t <= hi) best = t <= lo ? lo : lo + (t - lo + step - 1) / step * step;
    if (extra >= t && (best == 0 || extra < best)) best = extra;
    return best;
  }
  Wide smallest() const { return above(1); }
  Wide largest() const { return below(INT64_MAX); }
  // The length nearest t that is at most `limit` (the smallest length when none is).
  Wide nearest(Wide t, Wide limit) const {
    t = std::min(t, limit);
    const Wide down = below(t), up = above(t);
    if (up != 0 && up <= limit && (down == 0 || up - t < t - down)) return up;
    return down != 0 ? down : smallest();
  }
};

// One side of the frame: its start and length in, the allowed lengths out.
AxisLengths axisLengths(Wide start, Wide length, Wide size, int block, bool snap, bool startMoves) {
  const Wide b = std::max(block, 1);
  AxisLengths a;
  a.startMoves = startMoves;
  if (startMoves) { // start on a grid line at or before the last pixel
    const Wide last = std::clamp<Wide>(start + length - 1, 0, size - 1);
    a.anchor = last;
    a.lo = last % b + 1;
    a.hi = last + 1;
    a.step = b;
    return a;
  }
  a.anchor = std::clamp<Wide>(start, 0, size - 1);
  const Wide room = size - a.anchor; // up to the image's edge
  if (snap) {
    a.lo = b;
    a.step = b;
    a.hi = room;
    a.extra = room;
  } else {
    a.hi = room;
  }
  return a;
}

// The follower length of `axis` whose ratio to `driven` is closest to num:den (driven * den / num exactly when
// allowed).
Wide closestFollower(const AxisLengths& axis, Wide driven, Wide num, Wide den) {
  const Wide floorLength = driven * den / num;
  Wide best = 0;
  for (Wide candidate : {axis.below(floorLength), axis.above(floorLength), axis.above(floorLength + 1)}) {
    if (candidate == 0) continue;
    const Wide error = std::llabs(candidate * num - driven * den), bestError = std::llabs(best * num - driven * den);
    if (best == 0 || error < bestError || (error == bestError && candidate < best)) best = candidate;
  }
  return best != 0 ? best : axis.smallest();
}

// How far from the pointer's length an exact one is looked for: one ratio
// period, or kRatioSearchBlocks steps of a side that steps by blocks.
Wide searchReach(const AxisLengths& driven, Wide num) { return std::max(num - 1, kRatioSearchBlocks * driven.step); }

// The driven length nearest `d`, within lo..hi and the search reach, whose exact follower is allowed; 0 when none is.
Wide exactDriven(const AxisLengths& driven, const AxisLengths& follower, Wide d, Wide lo, Wide hi, Wide num, Wide den) {
  auto exact = [&](Wide candidate) {
    return candidate >= lo && candidate <= hi && driven.contains(candidate) && (candidate * den) % num == 0 &&
           follower.contains(candidate * den / num);
  };
  const Wide reach = searchReach(driven, num);
  Wide best = 0;
  for (Wide offset = 0; offset <= reach && best == 0; offset += driven.step)
    for (Wide candidate : {d - offset, d + offset})
      if (best == 0 && exact(candidate)) best = candidate;
  // The image's edge, off the progression, when it is nearer.
  if (driven.extra > 0 && std::llabs(driven.extra - d) <= reach && exact(driven.extra) &&
      (best == 0 || std::llabs(driven.extra - d) < std::llabs(best - d)))
    best = driven.extra;
  return best;
}

// Where a side of `length` lies.
void place(const AxisLengths& axis, Wide length, int& start, int& extent) {
  start = static_cast<int>(axis.startMoves ? axis.anchor + 1 - length : axis.anchor);
  extent = static_cast<int>(length);
}

} // namespace

std::span<const RatioChoice> frameRatioChoices() { return kChoices; }

const RatioChoice& ratioChoiceByKey(std::string_view key) {
  for (const RatioChoice& c : kChoices)
    if (key == c.key) return c;
  return kChoices[0];
}

std::optional<FrameRatio> keptRatio(const RatioChoice& choice, FrameRatio custom, int imageWidth, int imageHeight) {
  switch (choice.kind) {
    case RatioChoiceKind::Free: return std::nullopt;
    case RatioChoiceKind::ImageOwn:
      if (imageWidth < 1 || imageHeight < 1) return std::nullopt;
      return reduced(imageWidth, imageHeight);
    case RatioChoiceKind::Fixed: return choice.ratio;
    case RatioChoiceKind::Custom:
      if (custom.width < 1 || custom.height < 1) return std::nullopt;
      return reduced(custom.width, custom.height);
  }
  return std::nullopt;
}

std::string ratioText(FrameRatio ratio) {
  if (ratio.width < 1 || ratio.height < 1) return {};
  const FrameRatio r = reduced(ratio.width, ratio.height);
  return std::to_string(r.width) + ":" + std::to_string(r.height);
}

std::optional<FrameRatio> parseRatio(std::string_view text) {
  const size_t split = text.find_first_of(":x");
  if (split == std::string_view::npos) return std::nullopt;
  auto term = [](std::string_view digits) -> int {
    if (digits.empty() || digits.size() > 6) return 0;
    int value = 0;
    for (char ch : digits) {
      if (ch < '0' || ch > '9') return 0;
      value = value * 10 + (ch - '0');
    }
    return value <= kMaxRatioTerm ? value : 0;
  };
  const int w = term(text.substr(0, split)), h = term(text.substr(split + 1));
  if (w < 1 || h < 1) return std::nullopt;
  return reduced(w, h);
}

std::string achievedRatioText(int width, int height, std::optional<FrameRatio> kept) {
  if (width < 1 || height < 1) return {};
  const FrameRatio exact = reduced(width, height);
  // Relative difference of width:height from r.
  auto distance = [&](FrameRatio r) {
    return std::abs(double(width) * r.height - double(height) * r.width) / (double(height) * r.width);
  };
  const bool keeps = kept && kept->width > 0 && kept->height > 0;
  if (keeps && reduced(kept->width, kept->height) == exact) return ratioText(exact);
  const RatioChoice* nearest = nullptr;
  for (const RatioChoice& c : kChoices) {
    if (c.kind != RatioChoiceKind::Fixed) continue;
    if (c.ratio == exact) return ratioText(exact);
    if (!nearest || distance(c.ratio) < distance(nearest->ratio)) nearest = &c;
  }
  if (keeps && distance(*kept) <= kRatioNameTolerance) return "~" + ratioText(*kept);
  if (distance(nearest->ratio) <= kRatioNameTolerance) return "~" + ratioText(nearest->ratio);
  if (exact.width <= kPlainRatioTerm && exact.height <= kPlainRatioTerm) return ratioText(exact);
  char text[kRatioTextSize];
  std::snprintf(text, sizeof text, "%.2f:1", double(width) / height);
  return text;
}

FrameRect fitFrameRatio(const RatioFit& fit, const FrameRect& proposed) {
  const FrameRatio r = fit.ratio;
  const MovingEdges& m = fit.moving;
  const bool across = m.left || m.right, down = m.top || m.bottom; // the sides the pointer drives
  if (r.width < 1 || r.height < 1 || fit.imageWidth < 1 || fit.imageHeight < 1 || (!across && !down)) return proposed;
  const AxisLengths x =
      axisLengths(proposed.x, std::max(proposed.width, 1), fit.imageWidth, fit.blockWidth, fit.endpointSnap, m.left);
  const AxisLengths y =
      axisLengths(proposed.y, std::max(proposed.height, 1), fit.imageHeight, fit.blockHeight, fit.endpointSnap, m.top);
  // The driven side: the one dragged, or for a corner the one the pointer reaches further along the ratio.
  const bool widthDrives = across && (!down || Wide{proposed.width} * r.height >= Wide{proposed.height} * r.width);
  const AxisLengths& driven = widthDrives ? x : y;
  const AxisLengths& follower = widthDrives ? y : x;
  const Wide num = widthDrives ? r.width : r.height, den = widthDrives ? r.height : r.width;
  const Wide target = widthDrives ? proposed.width : proposed.height;
  // The follower must fit; the driven length keeps to the range asked for where it can.
  const Wide limit =
      std::min<Wide>(std::max<Wide>(follower.largest() * num / den, driven.smallest()), fit.lengthAtMost);
  const Wide lo = std::max<Wide>(fit.lengthAtLeast, 1);
  Wide d = driven.nearest(std::max(target, lo), std::max(limit, driven.smallest()));
  if (d < lo && driven.above(lo) != 0 && driven.above(lo) <= limit) d = driven.above(lo);
  Wide f = 0;
  if (const Wide exact = exactDriven(driven, follower, d, lo, limit, num, den); exact != 0) {
    d = exact;
    f = exact * den / num;
  } else {
    f = closestFollower(follower, d, num, den);
  }
  FrameRect out;
  place(x, widthDrives ? d : f, out.x, out.width);
  place(y, widthDrives ? f : d, out.y, out.height);
  return out;
}

namespace {

// The lengths a side of a centred frame may have on an axis of `size`
// pixels: any, or with snap whole blocks (the frame then ends on a block
// end) or the length that ends on the image's edge from a grid line.
bool centredLengthAllowed(Wide length, Wide size, Wide block, bool snap) {
  return length >= 1 && length <= size && (!snap || length % block == 0 || length % block == size % block);
}

// Where a side of `length` goes to be centred at `centre` (twice the centre,
// in pixels, to stay whole): the grid line nearest, inside the image; a
// length that is no whole number of blocks under snap ends on the image's edge.
Wide centredStart(Wide length, Wide twiceCentre, Wide size, Wide block, bool snap) {
  if (snap && length % block != 0) return size - length;
  const Wide lastStart = (size - length) / block * block;
  const Wide wanted = twiceCentre - length; // twice the ideal start
  const Wide nearest = (wanted >= 0 ? (wanted + block) / (2 * block) : 0) * block;
  return std::clamp<Wide>(nearest, 0, lastStart);
}

} // namespace

FrameRect fitFrameToRatio(const RatioFit& fit, const FrameRect& current) {
  const FrameRatio r = fit.ratio;
  const Wide w = fit.imageWidth, h = fit.imageHeight;
  if (r.width < 1 || r.height < 1 || w < 1 || h < 1) return current;
  const Wide bw = std::max(fit.blockWidth, 1), bh = std::max(fit.blockHeight, 1);
  const bool snap = fit.endpointSnap;
  const FrameRatio ratio = reduced(r.width, r.height);
  const Wide num = ratio.width, den = ratio.height;
  // The largest frame of the ratio inside `current` (its width, rounded down), at least a pixel.
  const Wide cw = std::clamp<Wide>(current.width, 1, w), ch = std::clamp<Wide>(current.height, 1, h);
  const Wide target = std::max<Wide>(std::min(cw, ch * num / den), 1);
  // Widths around it, one ratio period or kRatioSearchBlocks blocks each way, none wider than fits the image.
  const Wide reach = std::max(num, kRatioSearchBlocks * (snap ? bw : 1));
  const Wide widest = std::min(w, h * num / den);
  Wide bestWidth = 0, bestHeight = 0;
  double bestError = 0;
  auto consider = [&](Wide width) {
    if (!centredLengthAllowed(width, w, bw, snap)) return;
    // The height of the ratio, else the allowed heights on either side of it.
    const Wide ideal = width * den / num;
    for (Wide height : {ideal, ideal + 1, ideal / bh * bh, (ideal / bh + 1) * bh, h}) {
      if (!centredLengthAllowed(height, h, bh, snap)) continue;
      const double error = std::abs(double(width) * den - double(height) * num) / (double(height) * num);
      const bool better = bestWidth == 0 || error < bestError - 1e-12 ||
                          (error <= bestError + 1e-12 && std::llabs(width - target) < std::llabs(bestWidth - target));
      if (better) {
        bestWidth = width;
        bestHeight = height;
        bestError = error;
      }
    }
  };
  for (Wide width = std::max<Wide>(target - reach, 1); width <= std::min(target + reach, widest); ++width)
    consider(width);
  for (Wide width = 1; width <= w && bestWidth == 0; ++width) consider(width); // none near it: the narrowest
  const Wide x = centredStart(bestWidth, Wide{2} * current.x + current.width, w, bw, snap);
  const Wide y = centredStart(bestHeight, Wide{2} * current.y + current.height, h, bh, snap);
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(bestWidth), static_cast<int>(bestHeight)};
}

} // namespace gui
