// SPDX-License-Identifier: MIT
// The file-to-file transcoding drivers: a lossless crop (or grey canvas),
// a lossless drop of one JPEG file into another, and a lossless orientation
// transform or grayscale copy (with a crop in the same pass).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transform/image_geometry.h"
#include "transform/marker_copy.h"
#include "transform/transform_request.h"
#include "transform/write_options.h"

namespace transform {

// One message of a driver call.
struct DriverLogEntry {
  std::string file; // the file it concerns (source, base, drop or destination path)
  std::string text; // the codec's or the driver's text
  int code;         // its message code (the drivers' own from 1000 on)
  bool fatal;       // it ended the call (else a warning or a note)
  bool lostData;    // a warning that image data was lost or concealed (damage, not a note)
};

// What a driver call reports besides its result, for callers that show it.
// A call appends its messages, adds its warnings and sets the regions.
struct DriverLog {
  std::vector<DriverLogEntry> messages; // in the order they came
  int warnings = 0;                     // warnings about lost or concealed input data counted by the call
  bool aligned = false;                 // the request was checked and aligned: the fields below are set
  uint32_t gridWidth = 0;               // block grid step (iMCU) of the source or base, pixels
  uint32_t gridHeight = 0;
  FrameRect asked{};              // the region asked for (drop: where the drop image was asked to go in the base)
  FrameRect placed{};             // crop: the frame written; drop: the part of the base that receives the drop's blocks
  std::vector<std::string> notes; // what the call did otherwise than asked, one line each (never on stderr)
  std::vector<std::string> regionNotes; // those of the notes that say where the region went (aligned,
                                        //   trimmed, grey added), for callers that say it their own way
  std::string unchanged; // why the output is a lossless copy or the file is left alone ("already upright")
  // True when the call failed only because its input is damaged (warnings, no fatal error).
  bool onlyDamaged() const;
};

// The Exif orientation tag of a JPEG file's first Exif segment (0 when the
// file has none, cannot be read, or the tag is absent). Reads only the
// segments before the first frame header.
int fileOrientationTag(const char* path);

// What transformJpegFile does.
struct TransformSpec {
  TransformKind kind = TransformNone; // an orientation kind, grayscale, or none (a copy or a crop alone)
  bool orient = false;                // the kind is the one the source's Exif orientation tag asks for
  bool crop = false;                  // `region`, given in the output's orientation, is cut too
  FrameRect region{};                 // the crop
  bool asShown = false;               // an orientation kind turns the picture as shown: the source's Exif
                                      //   orientation is applied first, and the output's becomes 1
};

// The contract of both drivers: the destination is replaced only by a
// complete file, and only when the input was undamaged (no warning) or the
// options accept damaged input; otherwise it stays exactly as it was. They
// return 1 when the destination was replaced, 0 when it was not; messages go
// to the standard error stream (and the options' log), one line each,
// naming the file they concern.

// Cuts `region` (pixels of the source, aligned to its iMCU grid; larger
// than the source makes a grey canvas) into a new file.
int cropJpegFile(const char* sourcePath, const char* destinationPath, const FrameRect& region, const char* comment,
                 const WriteOptions& options = {});

// Writes a copy of the base in which the region at (x, y), counted as the
// modes say, holds the drop image's blocks. The destination may be the base
// itself.
int dropJpegFile(const char* basePath, const char* dropPath, const char* destinationPath, OffsetMode xMode, uint32_t x,
                 OffsetMode yMode, uint32_t y, const char* comment, const WriteOptions& options = {});

// Writes the source turned, mirrored or reduced to its luminance as `spec`
// says, cropped to its region in the same pass. Partial blocks that would
// land on the output's left or top edge are trimmed with a note (refused
// in perfect mode). Exif and XMP dimensions, orientation and thumbnail
// follow the output. An orient request on a file already upright, asking
// for nothing else (asksNoRewrite, no crop), keeps the file as it is
// (keepJpegFile) and says why in the log's `unchanged`.
int transformJpegFile(const char* sourcePath, const char* destinationPath, const TransformSpec& spec,
                      const char* comment, const WriteOptions& options = {});

// Whether these choices ask for nothing but the source's own coding and
// segments (coding same, all markers, no comment, no progressive output,
// verification or upright tag): a file with nothing to change may then be kept as it is.
bool asksNoRewrite(const char* comment, const WriteOptions& options);

// Makes the Exif thumbnail of a finished JPEG file anew from its image (as
// a crop's is), replacing the file only once the new one is complete; a file
// without an Exif thumbnail is left as it is. 1 when done, 0 on failure.
int refreshThumbnailFile(const char* path, const WriteOptions& options = {});

// Keeps a JPEG file as it is: nothing is written when the destination is
// the source itself, else the destination becomes a byte-for-byte copy of it
// (replaced only once complete). Fails, as the other drivers do, when the
// source is no JPEG file or the destination cannot be written.
int keepJpegFile(const char* sourcePath, const char* destinationPath, const WriteOptions& options = {});

} // namespace transform
