// SPDX-License-Identifier: MIT
// Opening a 24-megapixel 4:2:0 photo into a view fitted in 1280x800
// (offscreen): from the open command to the end of the first paint, the way
// the program opens today (a first bitmap at the DCT scale that covers the
// fitted size, the full one decoded on a worker thread) against the full
// decode before the first paint, alternating in the same run. Target: at
// most 0.35 x the full decode's time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "platform/widgets/qt_plugin_guard.h"
#include "support/photo_bench.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000; // the photo, 24 megapixels
constexpr QSize kViewSize(1280, 800);        // the fitted view's viewport
constexpr double kTarget = 0.35;             // scaled first paint / full decode first
constexpr int kRuns = 5;                     // alternating runs of each path, the fastest taken

std::string gPhoto; // the test image

// Times of one open, in seconds.
struct OpenTimes {
  double thread; // processor time of the program's thread to the first paint
  double wall;   // wall time to the first paint
  double full;   // wall time until the full bitmap is shown (the same as wall without a worker)
  int scale = 1; // image pixels per pixel of the first bitmap
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Opens the photo (with a fitted view's room: the program's way; without:
// full decode first), shows it fitted and paints it once.
OpenTimes openAndPaint(bool scaledFirst) {
  OpenTimes times;
  const auto wallStart = std::chrono::steady_clock::now();
  const double threadStart = threadSeconds();
  std::shared_ptr<CDibDoc> doc = CDibDoc::create(); // deleted when its view goes
  if (!doc->openFile(gPhoto, scaledFirst ? kViewSize : QSize())) std::abort();
  times.scale = doc->paintedBitmap().scale;
  auto* view = new CDibView(doc);
  view->show();
  view->resize(view->size() - view->viewport()->size() + kViewSize);
  view->zoomToFit();
  view->viewport()->repaint();
  times.thread = threadSeconds() - threadStart;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  while (doc->isLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  view->viewport()->repaint();
  times.full = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  doc.reset();
  delete view;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return times;
}

void BM_OpenFullDecodeFirst(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(openAndPaint(false));
}
void BM_OpenScaledFirst(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(openAndPaint(true));
}
BENCHMARK(BM_OpenFullDecodeFirst)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OpenScaledFirst)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

OpenTimes fastest(const OpenTimes& a, const OpenTimes& b) {
  return {std::min(a.thread, b.thread), std::min(a.wall, b.wall), std::min(a.full, b.full), b.scale};
}

bool summary() {
  OpenTimes full{1e30, 1e30, 1e30}, scaled{1e30, 1e30, 1e30};
  for (int i = 0; i < kRuns; ++i) { // alternating, so that both see the same machine
    full = fastest(full, openAndPaint(false));
    scaled = fastest(scaled, openAndPaint(true));
  }
  const double ratio = scaled.thread / full.thread;
  std::printf("\n%-22s %12s %10s %14s\n", "path", "thread (ms)", "wall (ms)", "full shown (ms)");
  std::printf("%-22s %12.1f %10.1f %14.1f\n", "full decode first", full.thread * 1e3, full.wall * 1e3, full.full * 1e3);
  std::printf("%-22s %12.1f %10.1f %14.1f\n", ("scaled 1/" + std::to_string(scaled.scale) + " first").c_str(),
              scaled.thread * 1e3, scaled.wall * 1e3, scaled.full * 1e3);
  std::printf(
      "first paint: %.2f x the full decode's (program thread's processor time; wall %.2f), target <= %.2f: "
      "%s (fastest of %d alternating runs, %dx%d 4:2:0 in %dx%d)\n",
      ratio, scaled.wall / full.wall, kTarget, ratio <= kTarget ? "met" : "MISSED", kRuns, kWidth, kHeight,
      kViewSize.width(), kViewSize.height());
  return ratio <= kTarget;
}

} // namespace

int main(int argc, char** argv) {
  platform::guardPluginLoading();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication application(argc, argv);
  const auto prepare = [](const std::string& dir) {
    gPhoto = dir + "/photo.jpg";
    return benchsupport::makePhoto(kWidth, kHeight, "gblur=sigma=0.6", "yuvj420p", 3, gPhoto);
  };
  return benchsupport::runPhotoBenchmarks(argc, argv, "bench-gui-open", prepare, summary);
}
