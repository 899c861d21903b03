// SPDX-License-Identifier: MIT
// Many files at once: `quiltkit-cli orient --in-place --jobs 2` over 40
// photo-like 12-megapixel files (4:2:0, made by ffmpeg at start, with an
// Exif orientation tag 6: a quarter turn each) against 40 runs of
// `quiltkit-cli orient FILE FILE` in a shell loop, as whole
// processes. The forms run in turn, round after round (loop, one job, two
// jobs, loop, ...), so a change in the machine's load between rounds falls
// on every form alike: the figure is the median over the rounds of the
// loop's wall time over the batch's; the fastest wall and processor times
// of each form are printed beside it. Target: the batch with 2 jobs
// finishes sooner than the loop.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000; // 12 megapixels
constexpr int kFiles = 40;                   // photos in the batch (as bench/batch_forms.sh copies them)
constexpr int kRuns = 3;                     // rounds, each timing every form once
constexpr double kSpeedUpTarget = 1.0;       // loop time / batch time, at least
constexpr const char* kCommand = "orient";   // the command of the batch
// An APP1 Exif segment whose IFD0 holds only the orientation, 6 (TIFF 6.0:
// the picture is turned a quarter to the right), little-endian.
constexpr unsigned char kExifOrientation6[] = {
    0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,             // APP1, length 34, "Exif\0\0"
    'I',  'I',  42,   0,    8,   0,   0,   0,                     // TIFF header: IFD0 at 8
    1,    0,    0x12, 0x01, 3,   0,   1,   0,   0, 0, 6, 0, 0, 0, // one entry: 0x0112 SHORT 1 = 6
    0,    0,    0,    0};                                         // no next IFD
constexpr size_t kSoiLength = 2;                                  // the segment goes right after SOI

std::string gDir; // scratch directory: master.jpg and photos/

struct Timing {
  double wall;      // seconds from start to end
  double processor; // user and system seconds of the processes
};

// Runs `command` with /bin/sh; its wall and processor time; aborts when it fails.
Timing timeShell(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// One form of bench/batch_forms.sh (fresh copies of the master photo, then
// the form) timed once. The copying is timed with it, alike for every form.
Timing timeForm(const std::string& form) {
  return timeShell(std::string("sh '") + QK_SOURCE_DIR + "/bench/batch_forms.sh' '" + QK_CLI + "' '" + gDir + "' " +
                   form);
}

// The fastest wall and processor times of `runs`.
Timing fastest(const std::vector<Timing>& runs) {
  Timing best{1e30, 1e30};
  for (const Timing& t : runs) {
    best.wall = std::min(best.wall, t.wall);
    best.processor = std::min(best.processor, t.processor);
  }
  return best;
}

// Puts the Exif segment into the JPEG file at `path`.
bool addOrientation(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string data;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) data.append(buffer, n);
  std::fclose(file);
  data.insert(kSoiLength, reinterpret_cast<const char*>(kExifOrientation6), sizeof kExifOrientation6);
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  return std::fclose(file) == 0 && written;
}

bool prepare(const std::string& dir) {
  gDir = dir;
  const std::string master = dir + "/master.jpg";
  return benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, master) && addOrientation(master);
}

bool summary() {
  const char* const forms[] = {"loop", "jobs 1", "jobs 2"};
  std::vector<Timing> runs[3];
  std::vector<double> speedUps; // loop / two jobs, round by round
  for (int round = 0; round < kRuns; ++round) {
    for (int form = 0; form < 3; ++form) runs[form].push_back(timeForm(forms[form]));
    speedUps.push_back(runs[0].back().wall / runs[2].back().wall);
  }
  std::sort(speedUps.begin(), speedUps.end());
  const double speedUp = speedUps[speedUps.size() / 2];
  const Timing loop = fastest(runs[0]), one = fastest(runs[1]), two = fastest(runs[2]);
  std::printf("\n%d photos of %dx%d, quiltkit-cli %s (wall s / processor s, fastest of %d rounds):\n", kFiles, kWidth,
              kHeight, kCommand, kRuns);
  std::printf("  shell loop of single runs   %6.2f / %6.2f\n", loop.wall, loop.processor);
  std::printf("  --in-place --jobs 1         %6.2f / %6.2f\n", one.wall, one.processor);
  std::printf("  --in-place --jobs 2         %6.2f / %6.2f\n", two.wall, two.processor);
  std::printf("  speed-up of --jobs 2 over the loop, median of the rounds: %.2f (target at least %.1f)\n", speedUp,
              kSpeedUpTarget);
  return speedUp >= kSpeedUpTarget;
}

} // namespace

int main(int argc, char** argv) {
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-batch", prepare, summary);
}
