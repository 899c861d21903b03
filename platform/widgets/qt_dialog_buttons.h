// SPDX-License-Identifier: MIT
// The button row of the program's dialogs.
#pragma once

class QDialog;
class QDialogButtonBox;

namespace platform {

// A button row wired to `dialog`: `ok` (the default button, accepting) and,
// when not null, `cancel` (rejecting). More buttons can be added to it.
QDialogButtonBox* dialogButtons(QDialog* dialog, const char* ok, const char* cancel);

} // namespace platform
