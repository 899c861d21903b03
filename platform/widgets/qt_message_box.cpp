// SPDX-License-Identifier: MIT
// Message boxes shown as QMessageBox dialogs.
#include "platform/widgets/qt_message_box.h"

#include <QMessageBox>

#include "platform/message_box.h"

namespace platform {

namespace {

constexpr const char* kApplicationTitle = "Quiltkit"; // caption of boxes without one

QMessageBox::Icon iconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    default: return QMessageBox::Information;
  }
}

MessageAnswer showQtMessageBox(const MessageRequest& request) {
  QMessageBox box(iconOf(request.icon),
                  request.caption != nullptr && *request.caption != '\0' ? QString::fromUtf8(request.caption)
                                                                         : QString(kApplicationTitle),
                  QString::fromUtf8(request.text));
  switch (request.buttons) {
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
  switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Cancel;
  }
}

} // namespace

void installQtMessageBoxes() { setMessageBoxHandler(showQtMessageBox); }

} // namespace platform
