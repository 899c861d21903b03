// SPDX-License-Identifier: MIT
// Repainting a fitted 24-megapixel image while a new frame is dragged across
// it, on the offscreen platform: the time per repaint, and the first paint
// at the fitted zoom (which makes the scaled image once).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStandardPaths>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "platform/widgets/qt_plugin_guard.h"

namespace {

constexpr int kWidth = 6000; // the photo, 24 megapixels
constexpr int kHeight = 4000;
constexpr QSize kViewSize(1280, 800); // the view's viewport
constexpr int kDragSteps = 200;       // mouse positions of one drag

std::string gPhoto;         // the test image
CDibView* gView = nullptr;  // its fitted view
double gRepaintSeconds = 0; // wall time of every timed repaint
long gRepaints = 0;         // how many

void sendMouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, gView->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(gView->viewport(), &event);
}

// One drag of a new frame across the view, each step repainted at once.
void BM_FittedRepaintWhileDragging(benchmark::State& state) {
  const QPointF start(100, 80);
  for (auto _ : state) {
    sendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= kDragSteps; ++i) {
      sendMouse(QEvent::MouseMove, start + QPointF(i * 5, i * 3), Qt::LeftButton);
      const auto begin = std::chrono::steady_clock::now();
      gView->viewport()->repaint();
      gRepaintSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      ++gRepaints;
    }
    sendMouse(QEvent::MouseButtonRelease, start + QPointF(kDragSteps * 5, kDragSteps * 3), Qt::NoButton);
    gView->viewport()->repaint();
  }
}
BENCHMARK(BM_FittedRepaintWhileDragging)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  platform::guardPluginLoading();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  char dir[] = "/tmp/qk-bench-repaint-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  gPhoto = std::string(dir) + "/photo.jpg";
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
      std::to_string(kHeight) + " -frames:v 1 -vf noise=alls=12:allf=u,gblur=sigma=0.6 -pix_fmt yuvj420p -q:v 3 '" +
      gPhoto + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench_gui_repaint: ffmpeg could not make the test image\n");
    return 1;
  }
  QApplication application(argc, argv);
  {
    std::shared_ptr<CDibDoc> doc = CDibDoc::create(); // deleted when its view goes
    if (!doc->openFile(gPhoto)) return 1;
    CDibView view(std::move(doc));
    gView = &view;
    view.show();
    view.resize(view.size() - view.viewport()->size() + kViewSize);
    QApplication::processEvents();
    gView->zoomToFit();
    const auto begin = std::chrono::steady_clock::now();
    gView->viewport()->repaint();
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - begin;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "fitted zoom %.3f: first paint (makes the scaled image) %.1f ms; repaint while dragging %.2f ms "
        "(%ld repaints, %dx%d viewport)\n",
        gView->zoom(), first.count(), gRepaintSeconds * 1e3 / double(gRepaints), gRepaints, kViewSize.width(),
        kViewSize.height());
  }
  std::error_code ignored; // a left-over temporary directory is no failure of the benchmark
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
