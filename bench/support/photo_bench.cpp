// SPDX-License-Identifier: MIT
// The frame of the benchmarks on large photo-like images.
#include "support/photo_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "codec/common/error_manager.h"
#include "codec/common/session.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_session.h"

namespace benchsupport {

// Builds one ffmpeg command line and returns true only when it exits with status 0; a non-empty
// `filters` is joined to the grain filter with a comma, so "gblur=sigma=0.6" gives "-vf
// noise=alls=12:allf=u,gblur=sigma=0.6".
bool makePhoto(int width, int height, const std::string& filters, const char* format, int quality,
               const std::string& path) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
      std::to_string(height) + " -frames:v 1 -vf noise=alls=12:allf=u" + (filters.empty() ? "" : "," + filters) +
      " -q:v " + std::to_string(quality) + " -pix_fmt " + format + " '" + path + "'";
  return std::system(command.c_str()) == 0;
}

namespace {

// Turns a fatal codec error into a C++ exception carrying the formatted message, so rewriteJpeg's
// catch can report it and still reach the cleanup below.
[[noreturn]] void throwingErrorExit(codec::SessionCommon* session) {
  char text[codec::kMsgBufferSize];
  session->errorManager->formatMessage(session, text);
  throw std::runtime_error(text);
}

} // namespace

bool rewriteJpeg(const std::string& from, const std::string& to,
                 const std::function<void(codec::CompressSession*)>& adjust) {
  codec::ErrorManager decoderErrors{}, encoderErrors{};
  codec::initErrorManager(&decoderErrors);
  codec::initErrorManager(&encoderErrors);
  decoderErrors.errorExit = encoderErrors.errorExit = throwingErrorExit;
  codec::DecompressSession decoder{};
  codec::CompressSession encoder{};
  decoder.errorManager = &decoderErrors;
  encoder.errorManager = &encoderErrors;
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  // If either file fails to open, the coding steps are skipped, but the destroy and close steps
  // below still run.
  bool ok = in != nullptr && out != nullptr;
  try {
    if (ok) {
      codec::decompressCreate(&decoder, codec::kLibVersion, sizeof decoder);
      codec::compressCreate(&encoder, codec::kLibVersion, sizeof encoder);
      codec::stdioSource(&decoder, in);
      codec::readHeader(&decoder, true);
      codec::BlockArray* arrays = codec::readCoefficients(&decoder);
      // Parameters are copied from the decoder first and `adjust` runs after, so its changes
      // override the copied settings; the destination is set only then.
      codec::copyCriticalParameters(&decoder, &encoder);
      adjust(&encoder);
      codec::stdioDestination(&encoder, out);
      codec::writeCoefficients(&encoder, arrays);
      // The encoder is finished before the decoder, since it writes the coefficient arrays that
      // the decoder read.
      codec::finishCompress(&encoder);
      codec::finishDecompress(&decoder);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rewriting %s: %s\n", from.c_str(), e.what());
    ok = false;
  }
  codec::compressDestroy(&encoder);
  codec::decompressDestroy(&decoder);
  if (in != nullptr) std::fclose(in);
  // A failing close can lose buffered output, so it counts as a failure of the rewrite.
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  return ok;
}

namespace {

// Forks and replaces the child with the program; if execv returns, the child exits with 127, which
// inChild treats as failure and aborts on.
ChildUsage runProcess(const std::vector<std::string>& args) {
  return inChild([&] {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    return 127;
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // With an even count the two middle values are averaged: {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

double fastestProcess(const std::vector<std::string>& args) {
  double best = 1e30;
  for (int i = 0; i < kRepeats; i++) best = std::min(best, runProcess(args).seconds);
  return best;
}

std::vector<ChildUsage> medianProcesses(const std::vector<std::vector<std::string>>& programs,
                                        const std::string& peakFile) {
  std::vector<std::vector<double>> seconds(programs.size()), peaks(programs.size());
  for (int i = 0; i < kRepeats; i++) {
    for (size_t p = 0; p < programs.size(); p++) {
      // The old peak file is removed before each run, so a program that wrote no peak makes the
      // read below fail and abort instead of reusing a stale figure.
      std::remove(peakFile.c_str());
      const ChildUsage usage = runProcess(programs[p]);
      seconds[p].push_back(usage.seconds);
      double peak = 0;
      std::FILE* file = std::fopen(peakFile.c_str(), "r");
      if (file == nullptr || std::fscanf(file, "%lf", &peak) != 1) std::abort();
      std::fclose(file);
      peaks[p].push_back(peak);
    }
  }
  std::vector<ChildUsage> medians;
  for (size_t p = 0; p < programs.size(); p++) medians.push_back({median(seconds[p]), median(peaks[p])});
  return medians;
}

void writeOwnPeak(const std::string& path) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) std::abort();
  char line[256];
  double kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1) break;
  std::fclose(status);
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) std::abort();
  std::fprintf(out, "%.0f\n", kilobytes * 1024);
  std::fclose(out);
}

int runPhotoBenchmarks(int argc, char** argv, const char* name, const std::function<bool(const std::string&)>& prepare,
                       const std::function<bool()>& summary) {
  std::string pattern = std::string("/tmp/qk-") + name + "-XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed;
  // "bench-rotate" gives /tmp/qk-bench-rotate- plus six characters.
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string dir = pattern;
  bool met = false;
  // If preparing fails, neither the benchmarks nor the summary run and met stays false, so the
  // exit status is 1.
  if (!prepare(dir)) {
    std::fprintf(stderr, "%s: could not make the test images\n", name);
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    met = summary();
  }
  std::error_code ignored; // a left-over temporary directory is no failure of the benchmark
  std::filesystem::remove_all(dir, ignored);
  return met ? 0 : 1;
}

} // namespace benchsupport
