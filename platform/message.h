// SPDX-License-Identifier: MIT
// What the program tells the user, free of any window system: the layers
// below the windows report a failure or a question as a Message, and the
// window that owns the action shows it (platform/widgets/qt_message_box.h).
#pragma once

#include <string>

namespace platform {

enum class MessageIcon { Information, Warning, Error };         // icon shown beside the text
enum class MessageButtons { Ok, OkCancel, YesNoCancel, YesNo }; // buttons offered (YesNo: No is the default)
enum class MessageAnswer { Ok, Cancel, Yes, No };               // the button chosen

// One message for the user.
struct Message {
  std::string text;                            // what is said
  std::string caption;                         // the box's caption; empty: the program's title
  MessageIcon icon = MessageIcon::Information; // the icon beside the text
};

} // namespace platform
