// SPDX-License-Identifier: MIT
// The Add Frame dialog: the drop options a frame takes into the project.
#pragma once

#include <QDialog>

#include "project/settings_file.h"

class QButtonGroup;
class QCheckBox;

class CAddFrameDlg : public QDialog {
  Q_OBJECT

 public:
  // Captions from the preferences' texts; shows the two values.
  CAddFrameDlg(const project::Preferences& prefs, int dropLogo, int dropLegend, QWidget* parent = nullptr);

  void accept() override;

  int m_bDropLogo;   // "Drop Logo"
  int m_nDropLegend; // "No Legend", "Drop Legend 1" .. "Drop Legend 3"

 private:
  QCheckBox* m_dropLogoBox;      // "Drop Logo" (or the preference's text)
  QButtonGroup* m_legendButtons; // radio buttons 109 to 112
};
