// SPDX-License-Identifier: MIT
// A progressive file of many scans: an 8k (7680x4320) 4:2:0 photo from
// ffmpeg, rewritten by our encoder with a scan script of 883 scans (the DC
// coefficients in one scan, then every AC coefficient of every component
// in a band of its own, first at a coarse approximation and then refined
// bit by bit), decoded by `quiltkit-cli decode` and by ffmpeg as whole
// processes. Target: no slower than ffmpeg.
//
//   bench_many_scans [benchmark options]   the summary (and the benchmarks)
//   bench_many_scans --write FILE          only writes the file, for outside timing
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/encoder/compress_session.h"
#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 7680;
constexpr int kHeight = 4320;
constexpr int kFirstAl[3] = {4, 4, 3}; // coarsest approximation of each component's AC bands
constexpr double kTarget = 1.0;        // our decode over ffmpeg's, processor time

// T.81 G.1.1.1: the DC scan of all components, then per component and AC
// coefficient a first scan at kFirstAl and one refinement per bit below it.
std::vector<codec::ScanInfo> manyScans() {
  std::vector<codec::ScanInfo> script;
  script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
  for (int c = 0; c < 3; c++)
    for (int k = 1; k < codec::kDctSize2; k++)
      for (int al = kFirstAl[c]; al >= 0; al--)
        script.push_back({1, {c, 0, 0, 0}, k, k, al == kFirstAl[c] ? 0 : al + 1, al});
  return script;
}

bool writeManyScanFile(const std::string& path) {
  const std::string photo = path + ".photo.jpg";
  const std::vector<codec::ScanInfo> script = manyScans();
  const bool ok = benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, photo) &&
                  benchsupport::rewriteJpeg(photo, path, [&script](codec::CompressSession* encoder) {
                    encoder->optimizeCoding = true;
                    encoder->scanScript = script.data();
                    encoder->scriptScanCount = int(script.size());
                  });
  std::remove(photo.c_str());
  return ok;
}

std::string gFile; // the many-scan file of this run

bool ffmpegDecodes(const std::string& path) {
  const std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f rawvideo -y /dev/null";
  return std::system(command.c_str()) == 0;
}

bool summary() {
  const std::vector<std::string> ours = {QK_CLI, "decode", gFile, gFile + ".ppm"};
  const std::vector<std::string> ffmpeg = {"/usr/bin/ffmpeg", "-nostdin", "-v",       "error", "-i", gFile, "-f",
                                           "rawvideo",        "-y",       "/dev/null"};
  const double oursSeconds = benchsupport::fastestProcess(ours);
  const double ffmpegSeconds = benchsupport::fastestProcess(ffmpeg);
  std::remove((gFile + ".ppm").c_str());
  const double ratio = oursSeconds / ffmpegSeconds;
  std::printf("883-scan 7680x4320 4:2:0 decode / ffmpeg (processor time): %.2f (%.2f s / %.2f s), target <= %.1f\n",
              ratio, oursSeconds, ffmpegSeconds, kTarget);
  return ratio <= kTarget;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return writeManyScanFile(argv[2]) ? 0 : 1;
  return benchsupport::runPhotoBenchmarks(
      argc, argv, "many-scans",
      [](const std::string& dir) {
        gFile = dir + "/many_scans.jpg";
        return writeManyScanFile(gFile) && ffmpegDecodes(gFile);
      },
      summary);
}
