// SPDX-License-Identifier: MIT
// Message boxes: modal QMessageBox dialogs owned by the window whose action
// they speak for. Tests record and answer them through the handler.
#pragma once

#include <vector>

#include "platform/message.h"

class QWidget;

namespace platform {

// Shows `message` over `owner` (null: no owner) with `buttons`; returns the answer chosen.
MessageAnswer showMessage(QWidget* owner, const Message& message, MessageButtons buttons = MessageButtons::Ok);

// Shows each message in turn, each with an OK button.
void showMessages(QWidget* owner, const std::vector<Message>& messages);

// How message boxes are shown; the default shows QMessageBox dialogs.
using MessageBoxHandler = MessageAnswer (*)(QWidget* owner, const Message& message, MessageButtons buttons);

// Replaces the handler (null restores the dialogs); returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
