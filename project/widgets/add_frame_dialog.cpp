// SPDX-License-Identifier: MIT
// The Add Frame dialog.
#include "project/widgets/add_frame_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/widgets/qt_dialog_buttons.h"

namespace {

// Default captions by legend number 0..3. The constructor's loop takes its button count and each
// button id from this array, so the ids match the numbers legendText takes.
constexpr const char* kLegendTexts[] = {"No Legend", "Drop Legend 1", "Drop Legend 2", "Drop Legend 3"};

// A non-empty preference text replaces the built-in caption; an empty one keeps it.
QString caption(const std::string& preference, const char* text) {
  return preference.empty() ? QString(text) : QString::fromStdString(preference);
}

} // namespace

CAddFrameDlg::CAddFrameDlg(const project::Preferences& prefs, int dropLogo, int dropLegend, QWidget* parent)
    : QDialog(parent), m_bDropLogo(dropLogo), m_nDropLegend(dropLegend) {
  setWindowTitle("Project - Add Frame");
  auto* layout = new QVBoxLayout(this);
  m_dropLogoBox = new QCheckBox(caption(prefs.LogoText, "Drop Logo"));
  m_dropLogoBox->setObjectName("dropLogo");
  m_dropLogoBox->setChecked(dropLogo != 0);
  layout->addWidget(m_dropLogoBox);
  m_legendButtons = new QButtonGroup(this);
  for (int legend = 0; legend < int(std::size(kLegendTexts)); ++legend) {
    auto* radio = new QRadioButton(caption(project::legendText(prefs, legend), kLegendTexts[legend]));
    radio->setObjectName(QString("legend%1").arg(legend));
    // Only the button whose id equals dropLegend starts checked, so a value outside 0..3 leaves
    // all four unchecked.
    radio->setChecked(legend == dropLegend);
    m_legendButtons->addButton(radio, legend);
    layout->addWidget(radio);
  }
  QDialogButtonBox* buttons = platform::dialogButtons(this, "OK", "Abbrechen");
  layout->addWidget(buttons);
}

void CAddFrameDlg::accept() {
  m_bDropLogo = m_dropLogoBox->isChecked() ? 1 : 0;
  // checkedId() is -1 when no button in the group is checked, and std::max turns that into 0, "No
  // Legend".
  m_nDropLegend = std::max(0, m_legendButtons->checkedId());
  QDialog::accept();
}
