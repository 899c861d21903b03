// SPDX-License-Identifier: MIT
// Transcoding speed: reading a large JPEG file's coefficients and writing
// them again (what a whole-image crop does), with standard and with
// optimized Huffman tables and with arithmetic coding, against stb_image's
// full decode of the same file. The images are made by ffmpeg when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

#include "codec/common/error_manager.h"
#include "codec/common/session.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace {

// 6000x4000 is 24 million pixels; the string goes straight into ffmpeg's size option.
constexpr const char* kImageSize = "6000x4000"; // large photo-sized frame

// A layout's number also names its temporary file, so k420Grain (2) is made as
// quiltkit_bench_transcode_2.jpg.
enum Layout { k420, k444, k420Grain, k444Grain };
// kReadOnly stops after reading the coefficients; the other three choose how they are written
// again.
enum Coding { kStandard, kOptimized, kArithmetic, kReadOnly };

// Fatal codec errors end the benchmark run with the message.
void throwingErrorExit(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  // The message is copied into the exception, so it outlives this local buffer.
  session->errorManager->formatMessage(session, text);
  throw std::runtime_error(text);
}

// Sets the defaults and then the throwing exit, and returns `err` so a session can be wired up in
// one line; `err` must outlive the session that uses it.
codec::ErrorManager* throwingErrorManager(codec::ErrorManager* err) {
  codec::initErrorManager(err);
  err->errorExit = throwingErrorExit;
  return err;
}

// Only the two 4:4:4 layouts get yuvj444p; every other layout is 4:2:0.
const char* pixelFormat(Layout layout) { return layout == k444 || layout == k444Grain ? "yuvj444p" : "yuvj420p"; }

// ffmpeg's test pattern; the grain variants have dense coefficients like a photo.
const char* filter(Layout layout) {
  // The leading space matters, since the result is appended straight after the size; plain layouts
  // add nothing.
  return layout == k420Grain || layout == k444Grain ? " -vf noise=alls=12:allf=u" : "";
}

// The test image of a layout, made once per run.
const std::vector<uint8_t>& image(Layout layout) {
  // The cache is static, so ffmpeg runs only on a layout's first request; std::map never moves its
  // elements on insertion, so references returned earlier stay valid.
  static std::map<Layout, std::vector<uint8_t>> cache;
  auto found = cache.find(layout);
  if (found != cache.end()) return found->second;
  const std::string path = "/tmp/quiltkit_bench_transcode_" + std::to_string(layout) + ".jpg";
  const std::string command = std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=") + kImageSize +
                              filter(layout) + " -frames:v 1 -pix_fmt " + pixelFormat(layout) + " -q:v 2 " + path;
  // A failed ffmpeg run ends the whole program, as no benchmark of that layout could run.
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
    std::exit(1);
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the bytes in memory are kept; the file is removed once read.
  std::remove(path.c_str());
  return cache[layout] = std::move(bytes);
}

// Writes the coefficients that `decoder` has read to memory with `coding`; returns the output size.
size_t writeCoefficients(codec::DecompressSession* decoder, codec::BlockArray* arrays, Coding coding) {
  codec::ErrorManager encoderErrors{};
  codec::CompressSession encoder{};
  encoder.errorManager = throwingErrorManager(&encoderErrors);
  uint8_t* output = nullptr;
  size_t outputSize = 0;
  codec::compressCreate(&encoder, codec::kLibVersion, sizeof encoder);
  // Copying from the decoder comes first, so the two flags set next override the copied coding
  // settings.
  codec::copyCriticalParameters(decoder, &encoder);
  // kStandard leaves both flags false, giving standard Huffman tables; kOptimized and kArithmetic
  // each set just one.
  encoder.optimizeCoding = coding == kOptimized;
  encoder.arithCode = coding == kArithmetic;
  // The encoder writes into a buffer that `output` points to after finishing; only its size is
  // kept, and the buffer is freed after the encoder is destroyed.
  codec::memoryDestination(&encoder, &output, &outputSize);
  codec::writeCoefficients(&encoder, arrays);
  codec::finishCompress(&encoder);
  codec::compressDestroy(&encoder);
  std::free(output);
  return outputSize;
}

// Reads the coefficients and, unless kReadOnly, writes them to memory; returns the output size.
size_t transcode(const std::vector<uint8_t>& input, Coding coding) {
  codec::ErrorManager decoderErrors{};
  codec::DecompressSession decoder{};
  decoder.errorManager = throwingErrorManager(&decoderErrors);
  codec::decompressCreate(&decoder, codec::kLibVersion, sizeof decoder);
  codec::memorySource(&decoder, input.data(), input.size());
  codec::readHeader(&decoder, true);
  codec::BlockArray* arrays = codec::readCoefficients(&decoder);
  // kReadOnly gives a size of 0, so its output_MB counter shows 0.
  size_t outputSize = coding == kReadOnly ? 0 : writeCoefficients(&decoder, arrays, coding);
  // Finishing the decoder waits until the writer has used the arrays it read.
  codec::finishDecompress(&decoder);
  codec::decompressDestroy(&decoder);
  return outputSize;
}

void BM_Transcode(benchmark::State& state, Layout layout, Coding coding) {
  const std::vector<uint8_t>& input = image(layout);
  size_t outputSize = 0;
  // The assignment sits inside DoNotOptimize so the result of every iteration counts as used.
  for (auto _ : state) benchmark::DoNotOptimize(outputSize = transcode(input, coding));
  // Counters come from the last iteration, in decimal megabytes: 3,500,000 input bytes show as
  // 3.5.
  state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outputSize) / 1e6;
}

// Writing only: the coefficients are read once, then written in every iteration.
void BM_Write(benchmark::State& state, Layout layout, Coding coding) {
  // Decoder setup and the one read happen before the timed loop, so the same arrays are written
  // again in each iteration and only writing is measured.
  const std::vector<uint8_t>& input = image(layout);
  codec::ErrorManager decoderErrors{};
  codec::DecompressSession decoder{};
  decoder.errorManager = throwingErrorManager(&decoderErrors);
  codec::decompressCreate(&decoder, codec::kLibVersion, sizeof decoder);
  codec::memorySource(&decoder, input.data(), input.size());
  codec::readHeader(&decoder, true);
  codec::BlockArray* arrays = codec::readCoefficients(&decoder);
  size_t outputSize = 0;
  for (auto _ : state) outputSize = writeCoefficients(&decoder, arrays, coding);
  codec::finishDecompress(&decoder);
  codec::decompressDestroy(&decoder);
  state.counters["output_MB"] = static_cast<double>(outputSize) / 1e6;
}

void BM_StbDecode(benchmark::State& state, Layout layout) {
  const std::vector<uint8_t>& input = image(layout);
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    // Asking for 0 components keeps the file's own component count.
    uint8_t* pixels = stbi_load_from_memory(input.data(), static_cast<int>(input.size()), &w, &h, &n, 0);
    // A failed decode marks the benchmark with the message instead of ending the run.
    if (pixels == nullptr) state.SkipWithError("stb_image could not decode the image");
    stbi_image_free(pixels);
  }
}

// Benchmarks run in this order, so each layout's image is made by the first one that asks for it,
// before its timed loop.
BENCHMARK_CAPTURE(BM_StbDecode, yuv420, k420)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_read_only, k420, kReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_standard, k420, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_optimized, k420, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv420_standard, k420, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv420_optimized, k420, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StbDecode, yuv420_grain, k420Grain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_grain_read_only, k420Grain, kReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_grain_standard, k420Grain, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv420_grain_optimized, k420Grain, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv420_grain_standard, k420Grain, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv420_grain_optimized, k420Grain, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StbDecode, yuv444, k444)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv444_read_only, k444, kReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv444_standard, k444, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv444_optimized, k444, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv444_standard, k444, kStandard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv444_optimized, k444, kOptimized)->Unit(benchmark::kMillisecond);
// Arithmetic coding is measured on the grain images only.
BENCHMARK_CAPTURE(BM_Transcode, yuv420_grain_arithmetic, k420Grain, kArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv420_grain_arithmetic, k420Grain, kArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StbDecode, yuv444_grain, k444Grain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv444_grain_optimized, k444Grain, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcode, yuv444_grain_arithmetic, k444Grain, kArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv444_grain_optimized, k444Grain, kOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, yuv444_grain_arithmetic, k444Grain, kArithmetic)->Unit(benchmark::kMillisecond);

} // namespace

// The framework's own main runs everything; there is no summary or target check here, and the
// images sit in /tmp only while being read.
BENCHMARK_MAIN();
