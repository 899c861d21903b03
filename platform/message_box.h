// Message boxes. Until the desktop program exists they are written to the
// standard error stream, one line each.
#pragma once

namespace platform {

enum class MessageIcon { Information, Warning }; // icon shown beside the text

// Shows `text` with `caption` (an empty caption: the program's name) and no owner window.
void messageBox(const char* text, const char* caption, MessageIcon icon);

} // namespace platform
