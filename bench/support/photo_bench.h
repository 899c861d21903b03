// SPDX-License-Identifier: MIT
// What the benchmarks on large photo-like images share: images made by
// ffmpeg in a scratch directory, the fastest of several runs, child
// processes measured for processor time and peak memory, and the frame
// that runs the registered benchmarks and then the program's summary.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace codec {
struct CompressSession;
} // namespace codec

namespace benchsupport {

constexpr int kRepeats = 5; // timed runs of a summary figure, the fastest taken

// Makes a 24-bit-per-pixel test image with ffmpeg: its test pattern with
// grain, the given extra filters (may be empty), pixel format and quality.
bool makePhoto(int width, int height, const std::string& filters, const char* format, int quality,
               const std::string& path);

// Writes the JPEG file `from` again as `to` from its coefficients with our
// encoder, `adjust` changing the encoder's settings after they were copied
// from the source; false (with a message) on any failure.
bool rewriteJpeg(const std::string& from, const std::string& to,
                 const std::function<void(codec::CompressSession*)>& adjust);

// Least processor time of this process over kRepeats runs of f. Wall time
// would mislead on a shared machine, and on a virtual one the kernel's time
// to supply fresh pages varies several-fold from run to run.
template <typename F>
double fastestSeconds(F&& f) {
  double best = 1e30;
  for (int i = 0; i < kRepeats; i++) {
    const std::clock_t start = std::clock();
    f();
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

struct ChildUsage {
  double seconds; // user and system time
  double peak;    // peak resident bytes
};

// Runs `work` (giving an exit status) in a child process; aborts if it fails.
template <typename F>
ChildUsage inChild(F&& work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) * 1024.0};
}

// Least processor time of kRepeats runs of a program (args[0] its path), as whole processes.
double fastestProcess(const std::vector<std::string>& args);

// Runs the programs (args[0] their paths) in turn, A B C A B C ..., kRepeats
// times, as whole processes; per program the median processor time and the
// median peak resident memory. Taking turns keeps a comparison fair when the
// machine's speed drifts. A process forked from a large one inherits its
// peak in the kernel's accounting, so each program writes its own peak
// (writeOwnPeak) to `peakFile`, read after each run.
std::vector<ChildUsage> medianProcesses(const std::vector<std::vector<std::string>>& programs,
                                        const std::string& peakFile);

// Writes this process's peak resident bytes (VmHWM, its own address space
// only) to `path`.
void writeOwnPeak(const std::string& path);

// Makes a scratch directory, calls prepare(directory), runs the registered
// benchmarks and then summary() (true when every target was met), and
// removes the directory; gives the program's exit status.
int runPhotoBenchmarks(int argc, char** argv, const char* name, const std::function<bool(const std::string&)>& prepare,
                       const std::function<bool()>& summary);

} // namespace benchsupport
