// SPDX-License-Identifier: MIT
// Message boxes. Without a desktop program they are written to the standard
// error stream, one line each; the desktop program installs a handler that
// shows them as dialogs (and tests install one that records them).
#pragma once

namespace platform {

enum class MessageIcon { Information, Warning, Error };         // icon shown beside the text
enum class MessageButtons { Ok, OkCancel, YesNoCancel, YesNo }; // buttons offered (YesNo: No is the default)
enum class MessageAnswer { Ok, Cancel, Yes, No };               // the button chosen

// One message box: text, caption (empty: the program's title), icon, buttons.
struct MessageRequest {
  const char* text;
  const char* caption;
  MessageIcon icon;
  MessageButtons buttons;
};

using MessageBoxHandler = MessageAnswer (*)(const MessageRequest& request);

// Replaces the handler; null restores the standard error stream. Returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Shows `text` with `caption` (an empty caption: the program's title) and no owner window.
void messageBox(const char* text, const char* caption, MessageIcon icon);
// Asks a question; without a handler the answer is Cancel.
MessageAnswer messageBoxAsk(const char* text, const char* caption, MessageIcon icon, MessageButtons buttons);

} // namespace platform
