// SPDX-License-Identifier: MIT
// The pixel encoder (colour conversion, downsampling, forward DCT,
// quantization, Huffman coding) on a 1920x1080 photo, RGB to 4:2:0 at
// quality 90, with the portable code and with each vector build of the
// forward DCT this processor runs. The photo's pixels come from stb_image.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/common/cpu_features.h"
#include "codec/common/error_manager.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"
#include "codec/encoder/pixel_encoder.h"

#include <stb/stb_image.h> // stb_image, an outside decoder, built once in support/stb_image_impl.cpp

namespace {

const std::string kImage = std::string(QK_SOURCE_DIR) + "/tests/data/ff420_1920x1080_photo.jpg";
constexpr int kQuality = 90;

struct Photo {
  std::vector<uint8_t> pixels; // RGB, rows packed
  int width = 0, height = 0;
};

const Photo& photo() {
  static const Photo p = [] {
    Photo q;
    int channels = 0;
    unsigned char* data = stbi_load(kImage.c_str(), &q.width, &q.height, &channels, 3);
    if (data == nullptr) throw std::runtime_error("cannot read " + kImage);
    // Copies exactly width × height × 3 bytes; a 1920×1080 photo gives 6,220,800 bytes.
    q.pixels.assign(data, data + size_t(q.width) * size_t(q.height) * 3);
    stbi_image_free(data);
    return q;
  }();
  return p;
}

// The error exit prints through the error manager, then throws so a failed encode ends the
// benchmark instead of returning.
[[noreturn]] void throwingExit(codec::SessionCommon* session) {
  session->errorManager->outputMessage(session);
  throw std::runtime_error("encode failed");
}

// Each call runs a whole encode into memory and returns the compressed size, which DoNotOptimize
// keeps alive.
size_t encodeOnce(const Photo& p) {
  codec::ErrorManager errors;
  codec::initErrorManager(&errors);
  errors.errorExit = throwingExit;
  codec::CompressSession session{};
  session.errorManager = &errors;
  codec::compressCreate(&session, codec::kLibVersion, sizeof session);
  uint8_t* buffer = nullptr;
  size_t size = 0;
  // The destination allocates the output buffer and writes its size into these two variables.
  codec::memoryDestination(&session, &buffer, &size);
  // The image is described before setDefaults, and the quality is set after it; the calls are kept
  // in that order.
  session.imageWidth = uint32_t(p.width);
  session.imageHeight = uint32_t(p.height);
  session.inputComponents = 3;
  session.inColorSpace = codec::RGB;
  codec::setDefaults(&session);
  codec::setQuality(&session, kQuality, true);
  // The last argument is the byte stride of one packed RGB row.
  codec::compressPixels(&session, p.pixels.data(), size_t(p.width) * 3);
  codec::finishCompress(&session);
  codec::compressDestroy(&session);
  // The output buffer outlives the session and is freed only after compressDestroy.
  std::free(buffer);
  return size;
}

void BM_EncodePixels(benchmark::State& state) {
  const auto build = codec::VectorBuild(state.range(0));
  // Raising the limit to Avx2 first makes vectorBuild() report the highest build this processor
  // runs, not a cap left by an earlier run.
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
  // A build above that level is skipped; the limit has already been raised, so nothing else needs
  // undoing.
  if (codec::vectorBuild() < build) {
    state.SkipWithError("this processor does not run the build");
    return;
  }
  codec::limitVectorBuild(build);
  const Photo& p = photo();
  for (auto _ : state) benchmark::DoNotOptimize(encodeOnce(p));
  state.SetLabel(build == codec::VectorBuild::Portable ? "portable"
                 : build == codec::VectorBuild::Sse2   ? "sse2"
                                                       : "avx2");
  // Restored afterwards so code that runs later is not held at this run's build.
  codec::limitVectorBuild(codec::VectorBuild::Avx2);
}
// One run for each of the three builds: Portable, Sse2 and Avx2.
BENCHMARK(BM_EncodePixels)
    ->Arg(int(codec::VectorBuild::Portable))
    ->Arg(int(codec::VectorBuild::Sse2))
    ->Arg(int(codec::VectorBuild::Avx2))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
