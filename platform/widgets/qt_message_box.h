// SPDX-License-Identifier: MIT
// Message boxes as Qt dialogs.
#pragma once

namespace platform {

// Makes every message box of the program a modal QMessageBox without owner.
void installQtMessageBoxes();

} // namespace platform
