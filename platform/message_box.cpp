// SPDX-License-Identifier: MIT
// Message boxes: the installed handler, or the standard error stream.
#include "platform/message_box.h"

#include <cstdio>

namespace platform {

namespace {

// The default handler writes one line, "caption (kind): text", using the program's name when the
// caption is null or empty. With no one to press a button, a box offering only OK answers Ok and
// every other box answers Cancel.
MessageAnswer writeToStandardError(const MessageRequest& request) {
  const char* kind = request.icon == MessageIcon::Error     ? "error"
                     : request.icon == MessageIcon::Warning ? "warning"
                                                            : "info";
  const bool captioned = request.caption != nullptr && *request.caption != '\0';
  std::fprintf(stderr, "%s (%s): %s\n", captioned ? request.caption : "Quiltkit", kind, request.text);
  return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

// Every box goes through this pointer; setMessageBoxHandler never leaves it null, so the calls
// below do not check it.
MessageBoxHandler handler = writeToStandardError; // shows every message box

} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler newHandler) {
  MessageBoxHandler previous = handler;
  handler = newHandler != nullptr ? newHandler : writeToStandardError;
  return previous;
}

// The handler's answer is dropped, because an OK-only box has nothing to decide.
void messageBox(const char* text, const char* caption, MessageIcon icon) {
  handler({text, caption, icon, MessageButtons::Ok});
}

MessageAnswer messageBoxAsk(const char* text, const char* caption, MessageIcon icon, MessageButtons buttons) {
  return handler({text, caption, icon, buttons});
}

} // namespace platform
