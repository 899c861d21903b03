// SPDX-License-Identifier: MIT
// Saving a project: every frame of the frame list is cut losslessly out of
// its source, gets its logo and legend, and is placed into a grid of cells
// on a mid-grey canvas made from the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/drop_paths.h"
#include "project/frame_entry.h"
#include "transform/write_options.h"

namespace project {

// The grid.
struct JoinLayout {
  int columns = 5;     // cells per row
  int rows = 2;        // rows of cells
  int spacingH = 16;   // horizontal gap between cells, pixels
  int spacingV = 16;   // vertical gap between cells, pixels
  std::string comment; // written into the joined file
  bool chosen = false; // the user confirmed columns and rows (else they are only a proposal)
};

// The columns and rows a Save Project dialog proposes for frameCount
// frames: the user's last choice when it holds them all without an empty
// row or column, otherwise the grid nearest to square that holds them
// (as many columns as rows, or one more).
struct GridSize {
  int columns; // cells per row
  int rows;    // rows of cells
  bool operator==(const GridSize&) const = default;
};
GridSize proposedGrid(int frameCount, const JoinLayout& last);

// Drop file bases: index 0 the logo, 1..3 the legends, each without the
// "_NxM.jpg" ending that names the block size the file is made for.
using DropFileBases = std::array<std::string, kDropPathCount>;

// Cell and canvas sizes of a layout.
struct JoinGeometry {
  int64_t cellWidth;    // widest frame + horizontal spacing
  int64_t cellHeight;   // tallest frame + vertical spacing
  int64_t canvasWidth;  // columns x cell width - horizontal spacing
  int64_t canvasHeight; // rows x cell height - vertical spacing
};

enum class JoinResult {
  Done,          // every step ran (single steps may have failed; see failedSteps)
  NoFrames,      // nothing to join; nothing written
  InvalidLayout, // fewer than one column or row, or an empty or oversized canvas; nothing written
  NoTempFile,    // the output, or an intermediate file, cannot be created or written (systemError says
                 // why: a directory, a missing or read-only folder, a name too long, a full disk); the
                 // output is as it was
};

// What of a frame a project image lacks.
enum class FramePart {
  Frame,  // the whole frame: its cell stays grey
  Logo,   // its logo: the frame was placed without it
  Legend, // its legend: the frame was placed without it
};

// A frame that is missing from the output, or placed without its logo or legend.
struct MissingFrame {
  int frame;                         // 0-based index in the list
  std::string reason;                // one line a user understands, e.g. "its cell lies outside the 208x144 canvas"
  FramePart part = FramePart::Frame; // the whole frame, or only its logo or legend
};

// A drop file a frame takes into its corner.
struct DropFileNeed {
  FramePart part;   // Logo or Legend
  int legend;       // the legend's number 1..3 (0 for the logo)
  std::string path; // the file, named by the frame's block grid as it is cut ("drop/logo_2x2.jpg")
};

// What the user reads of a join's missing parts: the frames missing from
// the image under one heading ("One frame is missing from the project
// image:", then "1 kite.jpg: its reason"), the frames placed without their
// logo or legend under another ("One frame was placed without its logo or
// legend:"); empty when nothing is missing.
std::string missingPartsText(const std::vector<FrameEntry>& frames, const std::vector<MissingFrame>& missing);

// The drop files a frame needs, logo first.
std::vector<DropFileNeed> dropFilesOf(const FrameEntry& frame, const DropFileBases& dropFiles);
// What Add Frame asks when drop files the frame needs do not exist ("The
// logo file ... does not exist: the frame would be saved without its logo.").
std::string missingDropFilesQuestion(const std::vector<DropFileNeed>& missing);

// A frame placed with fewer pixels than its rectangle: the canvas holds whole
// blocks only.
struct CutFrame {
  int frame;        // 0-based index in the list
  std::string what; // e.g. "1600x907 placed as 1600x896 on the 16x16 block grid: 11 rows at the bottom cut"
};

struct JoinReport {
  JoinResult result = JoinResult::Done; // outcome of the whole save
  int failedSteps = 0;                  // driver calls that returned 0 (failure, or damaged input not accepted)
  std::vector<MissingFrame> missing;    // frames with a failed step, in list order: a frame that could not be
                                        // placed once, one placed without its logo or legend once for each
  std::vector<CutFrame> cut;            // frames placed smaller than asked, and by how much, in list order
  bool cancelled = false;               // the progress callback stopped the save, or the options' stop request
  int framesPlaced = 0;                 // frames whose placing step wrote the output (0 when a stop request
                                        // ended the save: nothing was written)
  int systemError = 0;                  // errno value of NoTempFile
};

// Called after each frame's steps with framesDone = 1..frameCount; returning
// false stops the save after that frame, when more follow (the output then
// holds the frames placed so far).
using JoinProgress = std::function<bool(int framesDone, int frameCount)>;

JoinGeometry joinGeometry(const std::vector<FrameEntry>& frames, const JoinLayout& layout);

// Joins the frames into outputPath. Every frame is cut and placed into a
// canvas among the intermediate files (beside the output, or in the
// temporary folder for a stream), and the output is written once, at the
// end, as PendingOutput writes (never when no frame could be placed): so
// it may even be a frame's own source, and an interrupted join leaves it as
// it was. The intermediate files are listed among the process's temporary
// files and removed on every way out. A failing crop or placing leaves its
// cell grey, a failing logo or legend leaves the frame without it, and the
// loop goes on; the report names the frames concerned, what of them is
// missing and why (a
// frame whose source is no longer the file its identity describes is
// missing, with that reason). Each frame is cut to whole blocks of the
// canvas's grid before it is placed (so that no pixel from beyond its
// rectangle shows), and the report names every frame that lost pixels so.
// The project comment is written in the last placing step. Every step
// writes as `options` say (coding, markers...); frames are placed upright,
// and the joined file's Exif data is the first frame's with orientation 1,
// the canvas's size and a thumbnail made from the grid; XMP follows it. The
// drivers' messages go where `options` send them (their log receives every
// step's messages, and a note for every cut frame). The drop files are
// named by each frame's block grid as it is cut (turned).
JoinReport joinFrames(const std::vector<FrameEntry>& frames, const JoinLayout& layout, const std::string& outputPath,
                      const DropFileBases& dropFiles, const transform::WriteOptions& options = {},
                      const JoinProgress& progress = {});

} // namespace project
