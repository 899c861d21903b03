// Message boxes written to the standard error stream.
#include "platform/message_box.h"

#include <cstdio>

namespace platform {

void messageBox(const char* text, const char* caption, MessageIcon icon) {
  const char* kind = icon == MessageIcon::Warning ? "warning" : "info";
  std::fprintf(stderr, "%s (%s): %s\n", caption != nullptr && *caption != '\0' ? caption : "Quiltkit", kind, text);
}

} // namespace platform
