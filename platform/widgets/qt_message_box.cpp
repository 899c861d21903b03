// SPDX-License-Identifier: MIT
// Message boxes shown as QMessageBox dialogs.
#include "platform/widgets/qt_message_box.h"

#include <QMessageBox>

namespace platform {

namespace {

// Used whenever a Message's caption is empty.
constexpr const char* kApplicationTitle = "Quiltkit Application"; // caption of boxes without one

// An Error icon maps to Critical and Warning to Warning; any other icon is shown as Information.
// Only the YesNo box sets a default button (No); the others leave the choice to Qt.
MessageAnswer showQtMessageBox(QWidget* owner, const Message& message, MessageButtons buttons) {
  const QMessageBox::Icon icon = message.icon == MessageIcon::Error     ? QMessageBox::Critical
                                 : message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                        : QMessageBox::Information;
  QMessageBox box(icon, message.caption.empty() ? QString(kApplicationTitle) : QString::fromStdString(message.caption),
                  QString::fromStdString(message.text), QMessageBox::NoButton, owner);
  switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // exec returns the standard button pressed; any other result, such as Cancel or the box being
  // closed another way, is read as Cancel.
  switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Cancel;
  }
}

// All boxes go through this pointer; setMessageBoxHandler never leaves it null, so showMessage
// calls it without a check.
MessageBoxHandler handler = showQtMessageBox; // shows every message box

} // namespace

MessageAnswer showMessage(QWidget* owner, const Message& message, MessageButtons buttons) {
  return handler(owner, message, buttons);
}

// Each message is shown in turn, and because exec blocks, the next one appears only after the
// previous box closes; the answers are dropped.
void showMessages(QWidget* owner, const std::vector<Message>& messages) {
  for (const Message& message : messages) showMessage(owner, message);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler newHandler) {
  MessageBoxHandler previous = handler;
  // A null handler brings back the Qt dialog, and the previous handler is returned so a caller can
  // restore it later.
  handler = newHandler != nullptr ? newHandler : showQtMessageBox;
  return previous;
}

} // namespace platform
