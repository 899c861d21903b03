// SPDX-License-Identifier: MIT
// Keeping a frame to a width-to-height ratio: the ratios offered, fitting a
// proposed frame to one as exactly as the block grid allows, and naming the
// ratio a frame has.
#pragma once

#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/frame_editor.h"

namespace gui {

constexpr int kMaxRatioTerm = 100000;        // largest W or H of a ratio read from text
constexpr double kRatioNameTolerance = 0.01; // a frame within 1% of a listed ratio is called by its name
constexpr int kPlainRatioTerm = 50;          // an unlisted ratio is shown as W:H up to this term, else as a decimal
constexpr int kRatioSearchBlocks = 3;        // grid steps a fitted length may move to reach the ratio exactly

// What a choice of the Frame Ratio menu keeps.
enum class RatioChoiceKind {
  Free,     // no ratio
  ImageOwn, // the image's own width to height
  Fixed,    // the listed ratio
  Custom,   // the ratio the user entered
};

// One entry of the Frame Ratio menu.
struct RatioChoice {
  RatioChoiceKind kind; // what it keeps
  FrameRatio ratio;     // Fixed: the ratio (else 0:0)
  const char* key;      // its name in the settings: "free", "image", "4:3", "custom"
  const char* label;    // its menu text
};

// The menu in order: Free, Image's Own, 1:1, the landscape ratios 4:3, 3:2,
// 16:9, 5:4, their portrait forms, Custom.
std::span<const RatioChoice> frameRatioChoices();
// The choice stored under `key`; Free for an unknown key.
const RatioChoice& ratioChoiceByKey(std::string_view key);
// The ratio a choice keeps on an image: none for Free (or an empty image),
// the image's size in lowest terms, the listed ratio, or `custom`.
std::optional<FrameRatio> keptRatio(const RatioChoice& choice, FrameRatio custom, int imageWidth, int imageHeight);

// "W:H" in lowest terms.
std::string ratioText(FrameRatio ratio);
// Reads "W:H" (or "WxH"), both terms 1..kMaxRatioTerm, into lowest terms; none otherwise.
std::optional<FrameRatio> parseRatio(std::string_view text);

// The name of the ratio of a width x height frame, for the status bar: the
// listed (or `kept`) ratio it has exactly ("4:3"); "~16:9" for the nearest
// one within kRatioNameTolerance (the kept ratio first); else W:H in lowest
// terms when both are at most kPlainRatioTerm ("10:7"); else a decimal
// ("1.46:1"). Empty for an empty frame.
std::string achievedRatioText(int width, int height, std::optional<FrameRatio> kept = std::nullopt);

// The edges a drag moves (a new frame moves the right and bottom ones).
struct MovingEdges {
  bool left = false;   // the left edge follows the pointer
  bool top = false;    // the top edge follows the pointer
  bool right = false;  // the right edge follows the pointer
  bool bottom = false; // the bottom edge follows the pointer
};

// The frame rules a fit keeps.
struct RatioFit {
  int imageWidth = 0; // pixels
  int imageHeight = 0;
  int blockWidth = 1;         // block grid step across
  int blockHeight = 1;        // block grid step down
  bool endpointSnap = false;  // right and bottom edges at block ends (or the image's edge)
  FrameRatio ratio;           // the ratio to keep
  MovingEdges moving;         // the edges the drag moves
  int lengthAtLeast = 1;      // the driven side's length is at least this (a key that grows the frame)
  int lengthAtMost = INT_MAX; // and at most this (a key that shrinks it)
};

// The frame nearest to `proposed` (what the drag gives without a ratio)
// whose width to height is as close to the ratio as the rules allow. The
// edges that do not move stay; left and top stay on the grid. The dragged
// side decides the size (for a corner, the side the pointer reaches
// further, so the frame covers it); when only one side is dragged, the
// right or bottom edge of the other follows. Exact when a driven length
// near the pointer allows it: within one ratio step, or kRatioSearchBlocks
// grid steps where the sides step by blocks (a 3:2 frame of 1616 pixels
// across becomes 1632x1088 on a grid of 16); otherwise the follower is the
// allowed length of the closest ratio. The driven length stays within
// lengthAtLeast..lengthAtMost where it can. The frame stays inside the
// image. Unchanged when no edge moves or the ratio is not positive.
FrameRect fitFrameRatio(const RatioFit& fit, const FrameRect& proposed);

// A ratio was chosen for the frame `current` (`fit.moving` is not used):
// the frame of that ratio about as large as the largest one inside
// `current`, an exact size kRatioSearchBlocks grid steps away preferred to
// an inexact one, centred on `current` as the grid allows: left and top on
// the grid, right and bottom at block ends (or the image's edges) with
// Endpoint Snap, inside the image. Unchanged when the ratio is not positive.
FrameRect fitFrameToRatio(const RatioFit& fit, const FrameRect& current);

} // namespace gui
