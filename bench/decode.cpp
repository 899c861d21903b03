// SPDX-License-Identifier: MIT
// Decoding a large 4:2:0 JPEG to pixels: our decoder (scanline reads as the
// bitmap loader does them, and the loader itself) against stb_image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"
#include "pixels/bitmap_loader.h"

#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

namespace {

// The test photo, read from the source tree; both in-memory benchmarks below decode these same
// bytes, while the bitmap loader opens the file by this path.
const std::string kImage = std::string(QK_SOURCE_DIR) + "/tests/data/ff420_1920x1080_photo.jpg";

const std::vector<uint8_t>& imageBytes() {
  // Read once, on the first call, and kept for the whole process, so no benchmark iteration pays
  // for file reading.
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(kImage, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// Installed as the error exit: the error manager first prints its message, then the exception
// unwinds out of the decode so a failure stops the benchmark with a reason.
[[noreturn]] void throwingExit(codec::SessionCommon* session) {
  session->errorManager->outputMessage(session);
  throw std::runtime_error("decode failed");
}

// Decodes from memory to RGB, `rowsPerCall` rows per readScanlines.
size_t decodeOurs(const std::vector<uint8_t>& data, std::vector<uint8_t>& pixels, bool fancy) {
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = throwingExit;
  // Zero-initialised, and the error manager is attached before decompressCreate so errors raised
  // while creating already reach throwingExit.
  codec::DecompressSession session{};
  session.errorManager = &errors;
  codec::decompressCreate(&session, codec::kLibVersion, sizeof session);
  codec::memorySource(&session, data.data(), data.size());
  codec::readHeader(&session, true);
  // Set between readHeader and startDecompress, where output options are taken; true and false
  // select the two labelled ways of enlarging the chroma planes.
  session.fancyUpsampling = fancy;
  codec::startDecompress(&session);
  // Bytes per output row; for example a 1920-pixel RGB row is 1920 × 3 = 5760 bytes.
  const size_t stride = size_t(session.outputWidth) * size_t(session.outputComponents);
  // The same vector is reused on every iteration, so after the first decode the resize to an equal
  // size does not allocate again.
  pixels.resize(stride * session.outputHeight);
  while (session.outputScanline < session.outputHeight) {
    // Points at the row for the current outputScanline, which readScanlines advances, so each call
    // writes the next row in place.
    codec::SampleRow row = &pixels[session.outputScanline * stride];
    codec::readScanlines(&session, &row, 1);
  }
  codec::finishDecompress(&session);
  codec::decompressDestroy(&session);
  return pixels.size();
}

void BM_QuiltkitDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = imageBytes();
  std::vector<uint8_t> pixels;
  // The argument chooses fancy upsampling: Arg(1) is true, Arg(0) is false.
  for (auto _ : state) benchmark::DoNotOptimize(decodeOurs(data, pixels, state.range(0) != 0));
  // Throughput is counted in decoded pixel bytes, not compressed file bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
  state.SetLabel(state.range(0) != 0 ? "chroma enlarged by the IDCT" : "merged upsampling");
}
BENCHMARK(BM_QuiltkitDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadJpegBitmap(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    int blockWidth = 0, blockHeight = 0;
    // Opens and reads the file on each iteration, so file reading is part of this time; the block
    // sizes it reports are not used.
    platform::GlobalHandle bitmap = pixels::LoadJpegBitmap(kImage.c_str(), &blockWidth, &blockHeight);
    bytes = platform::globalSize(bitmap);
    platform::globalFree(bitmap);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LoadJpegBitmap)->Unit(benchmark::kMillisecond);

void BM_StbImageDecode(benchmark::State& state) {
  const std::vector<uint8_t>& data = imageBytes();
  size_t bytes = 0;
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    // Asking for 3 components gives RGB output whatever the file holds, the same byte count as our
    // RGB decode.
    stbi_uc* pixels = stbi_load_from_memory(data.data(), int(data.size()), &w, &h, &n, 3);
    benchmark::DoNotOptimize(pixels);
    bytes = size_t(w) * size_t(h) * 3;
    stbi_image_free(pixels);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_StbImageDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
