// SPDX-License-Identifier: MIT
// The progress dialog of a background job.
#include "gui/widgets/work_progress.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>

#include "gui/background_job.h"

namespace gui {

namespace {

constexpr int kDialogDelayMs = 500; // work shorter than this shows no dialog

} // namespace

bool runWithProgress(QWidget* owner, const QString& title, const QString& label, const ProgressWork& work) {
  QEventLoop loop;
  QProgressDialog progress(owner);
  progress.setWindowTitle(title);
  progress.setLabelText(label);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(kDialogDelayMs);
  progress.setRange(0, 0);
  // Reports come from the worker and are queued to the interface thread. The QPointer drops any
  // report that runs after the dialog has been destroyed.
  const QPointer<QProgressDialog> shown(&progress);
  const WorkReport report = [shown](int done, int total) {
    QMetaObject::invokeMethod(
        shown.data(),
        [shown, done, total] {
          if (shown.isNull()) return;
          // The first report replaces the busy range (0, 0) with the real total.
          shown->setRange(0, total);
          shown->setValue(done);
        },
        Qt::QueuedConnection);
  };
  BackgroundJob job([&work, &report](const std::atomic<bool>& stop) { work(stop, report); },
                    [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&job] { job.requestStop(); });
  progress.setValue(0); // starts the dialog's delay
  // A job that has already ended skips the loop. wait() is still needed either way before the
  // job's state is read.
  if (!job.ended()) loop.exec();
  job.wait();
  return job.state() == BackgroundJob::State::Stopped;
}

} // namespace gui
