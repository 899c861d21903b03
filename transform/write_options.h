// SPDX-License-Identifier: MIT
// How a JPEG file is written: the one set of choices every writer takes
// (the drivers, Save Frame As, the project join, the command line). The
// desktop program builds it once from its preferences, the command line
// from its options; a new choice is a field here and the places that set it.
#pragma once

namespace transform {

struct DriverLog;

// How written files are entropy coded; 0..2 are the preference's numbers.
enum class CodingMethod : int {
  Huffman = 0,    // Huffman with the standard tables
  Optimized = 1,  // Huffman with tables optimized for the image
  Arithmetic = 2, // arithmetic coding
  Same = 3,       // as the source: arithmetic and progressive kept, else Optimized
};

// Which of the source's segments are carried over; the preference's numbers.
enum class MarkerCopyMode : int {
  CopyNone = 0,     // none
  CopyComments = 1, // COM
  CopyAll = 2,      // COM and APP0..APP15
};

// What becomes of the source's Exif thumbnail in a plain crop or a drop (a
// turned crop, and a turn that trims the image or would trim the thumbnail,
// always get a new one).
enum class ThumbnailPolicy {
  Keep,   // kept as the source has it: it still shows the whole image
  Remake, // made anew from the written output
};

struct WriteOptions {
  CodingMethod coding = CodingMethod::Optimized;     // entropy coding of the output
  MarkerCopyMode copyMode = MarkerCopyMode::CopyAll; // the source's segments carried over
  ThumbnailPolicy thumbnail = ThumbnailPolicy::Keep; // a plain crop's or drop's Exif thumbnail
  bool progressive = false;                          // write a progressive file
  bool verify = false;        // re-read the output and compare its coefficients with what was meant
  bool acceptDamaged = false; // write the output even when the input data is damaged (the damaged blocks grey)
  bool perfect = false;       // orientation: refuse rather than trim partial blocks at the edges
  bool uprightTag = false;    // the output's Exif orientation tag becomes 1: it is saved as it is to be shown
  bool stripLocation = false; // the Exif GPS IFD and the XMP place properties are left out of the output
  bool stripMetadata = false; // only the ICC profile, JFIF, Adobe and the Exif orientation alone are kept
  bool wholeImage = false;    // a crop reads every coefficient before writing, even where it could stream
  long memoryBudget = 0;      // bytes each codec session of a call may hold; 0: JPEGMEM or the machine's default
  DriverLog* log = nullptr;   // when set, receives the call's messages, warnings and regions
  bool quiet = false;         // with a log: messages go only there, not to the standard error stream
  int threads = 1;            // processor threads the call may use (decoding beside encoding)
};

} // namespace transform
