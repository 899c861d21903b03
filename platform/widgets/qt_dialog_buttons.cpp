// SPDX-License-Identifier: MIT
// The button row of the program's dialogs.
#include "platform/widgets/qt_dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace platform {

QDialogButtonBox* dialogButtons(QDialog* dialog, const char* ok, const char* cancel) {
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(ok, QDialogButtonBox::AcceptRole)->setDefault(true);
  if (cancel != nullptr) buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

} // namespace platform
