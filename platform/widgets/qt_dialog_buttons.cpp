// SPDX-License-Identifier: MIT
// The button row of the program's dialogs.
#include "platform/widgets/qt_dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace platform {

// Cancel is offered only for OkCancel; any other choice gives OK alone. The box is created with no
// parent. Making OK the default lets Enter accept, and the accepted and rejected signals end the
// dialog with accept or reject.
QDialogButtonBox* dialogButtons(QDialog* dialog, DialogButtons choice) {
  auto* buttons =
      new QDialogButtonBox(choice == DialogButtons::OkCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                             : QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

} // namespace platform
