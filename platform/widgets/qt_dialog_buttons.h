// SPDX-License-Identifier: MIT
// The button row of the program's dialogs.
#pragma once

class QDialog;
class QDialogButtonBox;

namespace platform {

// What a dialog's button row offers.
enum class DialogButtons {
  Ok,       // OK alone, accepting
  OkCancel, // OK (accepting) and Cancel (rejecting)
};

// A button row wired to `dialog`, OK its default button. The buttons are
// Qt's standard ones, whose texts are those of the program's language
// (no translation of Qt's own is installed: English, as the menus are).
// More buttons can be added to it.
QDialogButtonBox* dialogButtons(QDialog* dialog, DialogButtons buttons);

} // namespace platform
