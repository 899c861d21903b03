// SPDX-License-Identifier: MIT
// The questions and messages around a document's actions.
#include "gui/widgets/document_prompts.h"

#include <QProgressDialog>
#include <QString>

#include "gui/widgets/work_progress.h"
#include "platform/widgets/qt_message_box.h"

namespace gui {

namespace {

constexpr const char* kCannotSave = "Cannot save image"; // the damaged frame was not written
constexpr const char* kReloadQuestion = "\n\nReload it from the disk?";
constexpr const char* kDamagedQuestion = "%1 is damaged: %2\n\nWrite the frame anyway, with the damaged blocks grey?";
constexpr const char* kSaveChanges = "Save changes to %1?";
constexpr const char* kClosePasted = "%1 was pasted and no frame of it is saved. Close it anyway?";
constexpr const char* kLeaveFrame = "The frame of %1 is not saved. Show the next photo anyway?";
constexpr const char* kOpening = "Opening %1..."; // the progress dialog of a long decode
constexpr const char* kOpeningTitle = "Open";
constexpr const char* kSaving = "Saving the frame of %1..."; // the progress dialog of a long save
constexpr const char* kSavingTitle = "Save Frame As";
constexpr int kOpeningDialogDelayMs = 500; // a decode shorter than this shows no dialog

// A warning that asks.
platform::Message question(const QString& text) { return {text.toStdString(), "", platform::MessageIcon::Warning}; }

} // namespace

// Every message in the result is shown before the flag is returned, so a caller can use the return
// value in a condition after the user has already seen any failure.
bool showResult(QWidget* owner, const DocumentResult& result) {
  platform::showMessages(owner, result.messages);
  return result.done;
}

// This runs the open synchronously. The dialog appears only if the document signals that a decode
// began, and it is reset as soon as the decode ends.
bool openWithProgress(QWidget* owner, CDibDoc* doc, const std::string& path, QSize fitRoom) {
  QProgressDialog progress(owner);
  progress.setWindowTitle(kOpeningTitle);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(kOpeningDialogDelayMs);
  // A range of 0 to 0 makes the dialog show a busy indicator, because a decode reports no step
  // counts.
  progress.setRange(0, 0);
  progress.reset(); // shown only when a decode starts
  // The lambda holds `progress` by reference. That is valid because this connection is dropped
  // right after openFile returns, before the dialog leaves scope.
  const auto started = QObject::connect(doc, &CDibDoc::openingStarted, &progress, [&progress](const QString& name) {
    progress.setLabelText(QString(kOpening).arg(name));
    progress.setValue(0); // starts the delay of the dialog
  });
  const auto ended = QObject::connect(doc, &CDibDoc::openingEnded, &progress, &QProgressDialog::reset);
  QObject::connect(&progress, &QProgressDialog::canceled, doc, &CDibDoc::cancelOpening);
  const DocumentResult result = doc->openFile(path, fitRoom);
  // Both document connections are dropped before the result's messages are shown, so later signals
  // from the document no longer reach this dialog.
  QObject::disconnect(started);
  QObject::disconnect(ended);
  return showResult(owner, result);
}

// fileState fills `text` and reports one of three outcomes. Same passes. Unreadable shows the text
// and fails. Any other state asks whether to reload.
bool confirmFileStillShown(QWidget* owner, CDibDoc* doc) {
  std::string text;
  const project::FileState state = doc->fileState(&text);
  if (state == project::FileState::Same) return true;
  if (state == project::FileState::Unreadable) {
    platform::showMessage(owner, {text, "", platform::MessageIcon::Warning});
    return false;
  }
  // The answer changes only whether a reload happens. Either way the function returns false, so
  // the caller's action does not go on against the old image.
  if (platform::showMessage(owner, question(QString::fromStdString(text + kReloadQuestion)),
                            platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes)
    openWithProgress(owner, doc, doc->path());
  return false;
}

bool confirmDespiteDamage(QWidget* owner, CDibDoc* doc) {
  // An intact document passes without a box. A damaged one names its title as %1 and the damage as
  // %2 in the question.
  if (!doc->isDamaged()) return true;
  return platform::showMessage(owner, question(QString(kDamagedQuestion).arg(doc->title(), doc->damage())),
                               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

bool saveFrameTo(QWidget* owner, CDibDoc* doc, const std::string& destination) {
  // A pasted document has no file on disk, so its file check is skipped.
  if (!doc->isPasted() && !confirmFileStillShown(owner, doc)) return false;
  // A damaged pasted image is never asked about: acceptDamaged stays true and saveFrame gets it as
  // it is.
  const bool acceptDamaged = doc->isDamaged();
  if (acceptDamaged && !doc->isPasted() && !confirmDespiteDamage(owner, doc)) {
    platform::showMessage(owner, {kCannotSave, "", platform::MessageIcon::Information});
    return false;
  }
  // This adapts saveFrame's stop-only work to ProgressWork by dropping the report. `work` is
  // captured by reference, which is valid because runWithProgress returns only after the work has
  // returned.
  const WorkRunner run = [owner, doc](const std::function<void(const std::atomic<bool>&)>& work) {
    return runWithProgress(owner, kSavingTitle, QString(kSaving).arg(doc->title()),
                           [&work](const std::atomic<bool>& stop, const WorkReport&) { work(stop); });
  };
  return showResult(owner, doc->saveFrame(destination, acceptDamaged, run));
}

bool maybeSave(QWidget* owner, CDibDoc* doc) {
  // An unmodified document closes without any question.
  if (!doc->isModified()) return true;
  if (doc->isPasted()) // no file to save into: closing loses the pasted image
    return platform::showMessage(owner, question(QString(kClosePasted).arg(doc->title())),
                                 platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
  switch (platform::showMessage(owner, question(QString(kSaveChanges).arg(doc->title())),
                                platform::MessageButtons::YesNoCancel)) {
    // Yes saves over the document's own path through saveFrameTo. That includes the
    // changed-on-disk check and the damage question, and a refusal there keeps the document open.
    case platform::MessageAnswer::Yes: return saveFrameTo(owner, doc, doc->path());
    case platform::MessageAnswer::No: return true;
    // Cancel, or dismissing the box, keeps the document open.
    default: return false;
  }
}

bool mayLeaveFrame(QWidget* owner, CDibDoc* doc) {
  // No question is asked unless the document reports an unsaved frame.
  if (!doc->hasUnsavedFrame()) return true;
  return platform::showMessage(owner, question(QString(kLeaveFrame).arg(doc->title())),
                               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

} // namespace gui
