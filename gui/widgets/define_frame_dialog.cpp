// SPDX-License-Identifier: MIT
// The Define Frame dialog.
#include "gui/widgets/define_frame_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/qt_dialog_buttons.h"

namespace {

// These captions and object names are in the same order as the texts from defineFrameEditTexts and
// as m_edits: width, height, X-offset, Y-offset.
constexpr const char* kLabels[] = {"Width:", "Height:", "X-Offset:", "Y-Offset:"}; // edit captions
constexpr const char* kNames[] = {"width", "height", "xOffset", "yOffset"};        // object names of the edits

} // namespace

CDefineFrameDlg::CDefineFrameDlg(gui::DefineFrameValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
  setWindowTitle("Define Frame Parameters");
  auto* group = new QGroupBox(" Frame Parameters ");
  // The form becomes the group's layout. Adding the group to the dialog's layout makes the dialog
  // the owner of the group and its edits.
  auto* form = new QFormLayout(group);
  const std::array<std::string, 4> texts = gui::defineFrameEditTexts(values);
  for (size_t i = 0; i < m_edits.size(); ++i) {
    m_edits[i] = new QLineEdit(QString::fromStdString(texts[i]));
    m_edits[i]->setObjectName(kNames[i]);
    form->addRow(kLabels[i], m_edits[i]);
  }
  QDialogButtonBox* buttons = platform::dialogButtons(this, platform::DialogButtons::OkCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

void CDefineFrameDlg::accept() {
  // The dialog closes first, then the edits are read. They stay valid because accepting only hides
  // the dialog. readDefineFrameEdits turns the four texts into values.
  QDialog::accept();
  std::array<std::string, 4> texts;
  for (size_t i = 0; i < m_edits.size(); ++i) texts[i] = m_edits[i]->text().toStdString();
  gui::readDefineFrameEdits(texts, m_values);
}
