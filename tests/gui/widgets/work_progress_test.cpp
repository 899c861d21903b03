// SPDX-License-Identifier: MIT
// Work off the interface thread: the thread goes on with its events while
// a job runs, the progress dialog's Cancel stops it, and a Save Frame As
// cancelled so writes nothing while one left alone is written.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "gui/widgets/work_progress.h"
#include "qt_support/document_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"

namespace {

using testsupport::DocumentHarness;

constexpr auto kHangGuard = std::chrono::seconds(60); // a blocked interface thread fails the test instead of hanging it

// Clicks Cancel of the next modal dialog (the progress dialog, once it shows).
void cancelNextDialog() {
  testsupport::whenModal([](QWidget* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text().contains("Cancel")) testsupport::click(button);
  });
}

// A work that returns only once asked to stop.
void untilStopped(const std::atomic<bool>& stop) {
  while (!stop.load()) std::this_thread::yield();
}

TEST(WorkProgress, TheInterfaceThreadGoesOnWhileTheWorkRuns) {
  // The work waits for an event that only the interface thread can handle.
  std::promise<void> handled;
  std::future<void> seen = handled.get_future();
  QTimer::singleShot(0, [&handled] { handled.set_value(); });
  bool released = false;
  const bool cancelled =
      gui::runWithProgress(nullptr, "Work", "Working...", [&](const std::atomic<bool>&, const gui::WorkReport& report) {
        released = seen.wait_for(kHangGuard) == std::future_status::ready;
        report(1, 1);
      });
  EXPECT_TRUE(released);
  EXPECT_FALSE(cancelled);
}

TEST(WorkProgress, CancelStopsTheWork) {
  cancelNextDialog();
  bool stopped = false;
  const bool cancelled =
      gui::runWithProgress(nullptr, "Work", "Working...", [&](const std::atomic<bool>& stop, const gui::WorkReport&) {
        untilStopped(stop);
        stopped = true;
      });
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(cancelled);
}

// Save Frame As through its progress dialog: Cancel pressed while the
// save runs (its work waits for it) leaves the old destination and no
// other file; not cancelled, the frame is written and judged by ffmpeg.
TEST(WorkProgress, SaveFrameAsCancelledWritesNothing) {
  DocumentHarness h;
  CDibDoc* doc = h.open("ff420_100x75_q2.jpg");
  ASSERT_NE(doc, nullptr);
  auto* view = qobject_cast<CDibView*>(h.area()->currentSubWindow()->widget());
  ASSERT_NE(view, nullptr);
  testsupport::defineFrameThroughDialog(view, 64, 48, 16, 16);
  const std::string out = h.path("frame.jpg");
  const std::vector<uint8_t> previous = {'o', 'l', 'd'};
  testsupport::writeFileBytes(out, previous);
  const std::vector<std::string> before = h.dir().entries();
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "left alone");
    if (cancel) cancelNextDialog();
    const WorkRunner run = [&](const std::function<void(const std::atomic<bool>&)>& save) {
      return gui::runWithProgress(view, "Save Frame As", "Saving...",
                                  [&](const std::atomic<bool>& stop, const gui::WorkReport&) {
                                    if (cancel) untilStopped(stop); // the save starts once Cancel was pressed
                                    save(stop);
                                  });
    };
    const DocumentResult result = doc->saveFrame(out, false, run);
    EXPECT_EQ(result.done, !cancel);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(h.dir().entries(), before);
    if (cancel)
      EXPECT_EQ(testsupport::readFileBytes(out), previous);
    else
      EXPECT_EQ(testsupport::judgeWritten(out).width, 64);
  }
}

} // namespace
