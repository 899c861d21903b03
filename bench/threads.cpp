// SPDX-License-Identifier: MIT
// The command line on 14.7-megapixel (5120x2880) photo-like images made by
// ffmpeg, with one thread and with two, against stb_image's decode
// (`stb_to_ppm`) as whole processes: decode, decode at 1/8, a progressive
// 4:4:4 decode, crop with standard and with optimized tables, rotate 90.
// Every form runs in turn with the yardstick, 9 rounds; the figures are
// medians of the per-round ratios, wall time and processor time apart
// (the thread gain shows in wall time, the rest in both), and the median
// peak memory. Targets (two threads, wall time): decode <= 0.6, 1/8 <= 0.2,
// progressive 4:4:4 <= 0.8, crop <= 0.35 and <= 0.5, rotate 90 <= 0.5.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 5120, kHeight = 2880;
constexpr int kRounds = 9;

struct Usage {
  double wall;      // seconds
  double processor; // user and system seconds
  double peak;      // peak resident bytes
};

// Runs a program (args[0] its path) as a whole process.
Usage run(const std::vector<std::string>& args) {
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_threads: %s failed\n", args[1].c_str());
    std::exit(1);
  }
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9,
          seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) * 1024.0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Work {
  const char* name;              // what is measured
  std::vector<std::string> args; // the command line after the program, {in} for the input
  const char* input;             // which image
  double target;                 // two threads, wall time, over stb_image's decode of the same image
};

std::string gDir;

std::vector<std::string> commandOf(const Work& work, int threads) {
  std::vector<std::string> args = {QK_CLI};
  for (const std::string& a : work.args) args.push_back(a == "{in}" ? gDir + "/" + work.input : a);
  args.insert(args.end(), {"--threads", std::to_string(threads)});
  return args;
}

bool summary() {
  const Work works[] = {
      {"decode", {"decode", "{in}", gDir + "/out.ppm"}, "photo420.jpg", 0.6},
      {"decode --scale 1/8", {"decode", "{in}", gDir + "/out.ppm", "--scale", "1/8"}, "photo420.jpg", 0.2},
      {"decode, progressive 4:4:4", {"decode", "{in}", gDir + "/out.ppm"}, "progressive444.jpg", 0.8},
      {"crop, standard tables",
       {"crop", "{in}", gDir + "/out.jpg", "5120x2880+0+0", "--coding", "huffman"},
       "photo420.jpg",
       0.35},
      {"crop, optimized tables",
       {"crop", "{in}", gDir + "/out.jpg", "5120x2880+0+0", "--coding", "optimized"},
       "photo420.jpg",
       0.5},
      {"rotate 90", {"rotate", "{in}", gDir + "/out.jpg", "90"}, "photo420.jpg", 0.5},
  };
  bool met = true;
  std::printf("\n%-28s %8s %8s %8s %8s %9s %7s\n", "work / stb_image", "wall 1", "cpu 1", "wall 2", "cpu 2", "peak MiB",
              "verdict");
  for (const Work& work : works) {
    std::vector<double> ratios[4], peaks;
    for (int round = 0; round < kRounds; ++round) {
      const Usage stb = run({STB_TO_PPM, gDir + "/" + work.input, gDir + "/stb.ppm"});
      const Usage one = run(commandOf(work, 1));
      const Usage two = run(commandOf(work, 2));
      ratios[0].push_back(one.wall / stb.wall);
      ratios[1].push_back(one.processor / stb.processor);
      ratios[2].push_back(two.wall / stb.wall);
      ratios[3].push_back(two.processor / stb.processor);
      peaks.push_back(two.peak);
    }
    const bool ok = median(ratios[2]) <= work.target;
    met = met && ok;
    std::printf("%-28s %8.3f %8.3f %8.3f %8.3f %9.1f %7s\n", work.name, median(ratios[0]), median(ratios[1]),
                median(ratios[2]), median(ratios[3]), median(peaks) / (1 << 20), ok ? "met" : "MISSED");
  }
  std::printf("medians of %d rounds; targets on the two-thread wall time\n", kRounds);
  return met;
}

} // namespace

int main(int argc, char** argv) {
  const auto prepare = [](const std::string& dir) {
    gDir = dir;
    const std::string progressive = dir + "/progressive444.jpg", plain444 = dir + "/photo444.jpg";
    return benchsupport::makePhoto(kWidth, kHeight, "", "yuvj420p", 2, dir + "/photo420.jpg") &&
           benchsupport::makePhoto(kWidth, kHeight, "", "yuvj444p", 2, plain444) &&
           std::system(
               (std::string(QK_CLI) + " transcode '" + plain444 + "' '" + progressive + "' --progressive").c_str()) ==
               0;
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-threads", prepare, summary);
}
