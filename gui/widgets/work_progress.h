// SPDX-License-Identifier: MIT
// Showing a background job (gui/background_job.h): the work runs on its
// worker while the interface thread goes on with its events, and a modal
// progress dialog, shown once the work takes long, offers Cancel.
#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace gui {

// Tells the dialog how far the work is (`done` of `total`); callable from the worker.
using WorkReport = std::function<void(int done, int total)>;
using ProgressWork = std::function<void(const std::atomic<bool>& stop, const WorkReport& report)>;

// Runs `work` off the interface thread and returns when it has returned;
// a progress dialog over `owner` titled `title`, saying `label`, appears
// after a moment and its Cancel asks the work to stop. Whether Cancel was
// pressed before the work returned (the work's own result tells what it did).
bool runWithProgress(QWidget* owner, const QString& title, const QString& label, const ProgressWork& work);

} // namespace gui
