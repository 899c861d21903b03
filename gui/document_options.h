// SPDX-License-Identifier: MIT
// What documents and their views take from the program's settings. The
// application hands a copy to each document it makes and again whenever a
// setting changes; nothing below the application reads the settings itself.
#pragma once

#include <array>
#include <string>

#include "gui/define_frame.h"
#include "gui/frame_editor.h"
#include "pixels/bitmap_encoder.h"
#include "project/drop_paths.h"
#include "transform/write_options.h"

namespace gui {

struct DocumentOptions {
  transform::WriteOptions write; // how saved frames are written
  int DropLogo = 0;              // preset of a new document's drop-logo option
  int DropLegend = 0;            // preset of a new document's legend, 0 none, 1..3
  std::array<project::DropPath, project::kDropPathCount> m_szDropPath{}; // logo and legends 1..3
  int m_bBlockGrid = 0;                                                  // views draw the block grid
  int m_bEndpointSnap = 1;                         // right and bottom edges snap to the grid while dragging
  int DefineFrame = 0;                             // new views start with the frame of the Define values
  DefineFrameValues m_define;                      // last Define Frame values (width, height, x, y)
  bool applyExifOrientation = true;                // opened files are shown as their Exif orientation tag says
  std::string frameRatio = "free";                 // key of the Frame Ratio choice frames keep (gui::frameRatioChoices)
  FrameRatio customRatio{};                        // the ratio "Custom..." keeps
  bool snapInward = false;                         // "Snap Frame Inward": left and top edges go up to the grid
  int pasteQuality = pixels::kDefaultPasteQuality; // JPEG quality of frames saved from pasted images
};

// The drop file of `index` (0 logo, 1..3 legends) for an image with blocks
// of blockWidth x blockHeight pixels: its path with the size tag written.
inline std::string dropFileFor(const DocumentOptions& options, int index, int blockWidth, int blockHeight) {
  project::DropPath drop = options.m_szDropPath[size_t(index)];
  project::writeSizeTag(drop, blockWidth, blockHeight);
  return drop.path;
}

} // namespace gui
