// The two file-to-file transcoding drivers: a lossless crop (or grey
// canvas) and a lossless drop of one JPEG file into another.
#pragma once

#include <cstdint>

#include "transform/marker_copy.h"
#include "transform/transform_request.h"

namespace transform {

// How written files are entropy coded.
enum CodingMethod : int {
  CodingHuffman = 0,    // Huffman with the standard tables
  CodingOptimized = 1,  // Huffman with tables optimized for the image
  CodingArithmetic = 2, // arithmetic coding
};

// Choices beyond the drivers' own parameters (the command-line tool's).
struct DriverOptions {
  bool progressive = false; // write a progressive file
  bool verify = false;      // re-read the output and compare its coefficients with what was meant
};

// Cuts x, y, width x height (pixels of the source, aligned to its iMCU grid;
// larger than the source makes a grey canvas) into a new file. The
// destination is replaced only by a complete file. Returns 1 when the file
// was written without any warning, else 0.
int cropJpegFile(const char* sourcePath, const char* destinationPath, uint32_t x, uint32_t y, uint32_t width,
                 uint32_t height, const char* comment, int codingMethod, int copyMode,
                 const DriverOptions& options = {});

// Writes a copy of the base in which the region at (x, y), counted as the
// modes say, holds the drop image's blocks. The destination may be the base
// itself. Returns 1 when the file was written without any warning, else 0.
int dropJpegFile(const char* basePath, const char* dropPath, const char* destinationPath, int xMode, uint32_t x,
                 int yMode, uint32_t y, const char* comment, int codingMethod, int copyMode,
                 const DriverOptions& options = {});

} // namespace transform
