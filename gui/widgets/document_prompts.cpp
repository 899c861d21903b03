// SPDX-License-Identifier: MIT
// The questions and messages around a document's actions.
#include "gui/widgets/document_prompts.h"

#include <QString>

#include "platform/widgets/qt_message_box.h"

namespace gui {

namespace {

constexpr const char* kCannotSave = "Cannot save image"; // the damaged frame was not written
constexpr const char* kReloadQuestion = "\n\nReload it from the disk?";
constexpr const char* kDamagedQuestion = "%1 is damaged: %2\n\nWrite the frame anyway, with the damaged blocks grey?";
constexpr const char* kSaveChanges = "Save changes to %1?";

// A warning that asks.
platform::Message question(const QString& text) {
  return {text.toStdString(), "", platform::MessageIcon::Warning};
}

} // namespace

bool showResult(QWidget* owner, const DocumentResult& result) {
  platform::showMessages(owner, result.messages);
  return result.done;
}

bool confirmFileStillShown(QWidget* owner, CDibDoc* doc) {
  std::string text;
  const project::FileState state = doc->fileState(&text);
  if (state == project::FileState::Same) return true;
  if (state == project::FileState::Unreadable) {
    platform::showMessage(owner, {text, "", platform::MessageIcon::Warning});
    return false;
  }
  if (platform::showMessage(owner, question(QString::fromStdString(text + kReloadQuestion)),
                            platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes)
    showResult(owner, doc->openFile(doc->path()));
  return false;
}

bool confirmDespiteDamage(QWidget* owner, CDibDoc* doc) {
  if (!doc->isDamaged()) return true;
  return platform::showMessage(owner, question(QString(kDamagedQuestion).arg(doc->title(), doc->damage())),
                               platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}

bool saveFrameTo(QWidget* owner, CDibDoc* doc, const std::string& destination) {
  if (!doc->isModified() && !confirmFileStillShown(owner, doc)) return false;
  const bool acceptDamaged = doc->isDamaged();
  if (acceptDamaged && !doc->isModified() && !confirmDespiteDamage(owner, doc)) {
    platform::showMessage(owner, {kCannotSave, "", platform::MessageIcon::Information});
    return false;
  }
  return showResult(owner, doc->saveFrame(destination, acceptDamaged));
}

bool maybeSave(QWidget* owner, CDibDoc* doc) {
  if (!doc->isModified()) return true;
  switch (platform::showMessage(owner, question(QString(kSaveChanges).arg(doc->title())),
                                platform::MessageButtons::YesNoCancel)) {
    case platform::MessageAnswer::Yes: return saveFrameTo(owner, doc, doc->path());
    case platform::MessageAnswer::No: return true;
    default: return false;
  }
}

} // namespace gui
