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

// The driven length nearest `d` (within one ratio period) whose exact follower is allowed; 0 when none is.
Wide exactDriven(const AxisLengths& driven, const AxisLengths& follower, Wide d, Wide limit, Wide num, Wide den) {
  const Wide period = num / std::gcd(num, den);
  for (Wide offset = 0; offset < period; offset += driven.step)
    for (Wide candidate : {d - offset, d + offset}) {
      if (candidate < 1 || candidate > limit || !driven.contains(candidate)) continue;
      if ((candidate * den) % num == 0 && follower.contains(candidate * den / num)) return candidate;
    }
  return 0;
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
  const Wide limit = std::max<Wide>(follower.largest() * num / den, driven.smallest()); // the follower must fit
  Wide d = driven.nearest(target, limit);
  Wide f = 0;
  if (const Wide exact = exactDriven(driven, follower, d, limit, num, den); exact != 0) {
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

} // namespace gui
