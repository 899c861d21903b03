// SPDX-License-Identifier: MIT
// The About box: icon, product and version, authorship, what the program
// does, its licence, and what it is built on.
#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/icons.h"
#include "platform/widgets/qt_dialog_buttons.h"

namespace {

constexpr int kIconSize = 48; // pixels of the program's icon in the box

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Quiltkit");
  auto* icon = new QLabel;
  icon->setPixmap(applicationIcon().pixmap(kIconSize, kIconSize));
  auto* text = new QLabel(QString("<b>Quiltkit Version %1</b><br>"
                                  "Copyright (C) 2026 the Quiltkit developers<br><br>"
                                  "Crops and joins JPEG files losslessly, block by block,<br>"
                                  "with the development code of its own JPEG codec (ITU-T T.81).<br><br>"
                                  "Free software under the MIT License: you may use, copy,<br>"
                                  "change and share it; there is no warranty.<br><br>"
                                  "Built on Qt %2.")
                              .arg(QK_VERSION, qVersion()));
  text->setObjectName("aboutText");
  QDialogButtonBox* buttons = platform::dialogButtons(this, "OK", nullptr);
  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  layout->addWidget(text, 0, 1);
  layout->addWidget(buttons, 1, 0, 1, 2);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
