// SPDX-License-Identifier: MIT
// The wait cursor, shown for the life of a WaitCursor object.
#pragma once

namespace platform {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace platform
