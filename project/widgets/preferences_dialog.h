// SPDX-License-Identifier: MIT
// The Preferences dialog: coding method, marker copy option, the presets
// for new documents and whether saved files keep their location; Save and Load act on the settings file at once.
#pragma once

#include <QDialog>

#include <string>

#include "project/settings_file.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QSpinBox;

class CPreferencesDlg : public QDialog {
  Q_OBJECT

 public:
  // Starts with the values of `prefs`; OK, Save and Load write into them.
  CPreferencesDlg(project::Preferences& prefs, std::string settingsPath, QWidget* parent = nullptr);

  void accept() override;
  // The JPEG quality of frames of pasted images (kept apart from the
  // settings file, by the program).
  void setPasteQuality(int quality);
  int pasteQuality() const;
  void OnSaveSettings();
  void OnLoadSettings();

  int m_bDropLogo;    // "Drop Logo" check box
  int m_bDefineFrame; // "Define Frame" check box
  int m_nCoding;      // entropy coding method 0..2
  int m_nCopyOption;  // marker copy option 0..2
  int m_nDropLegend;  // legend preset 0..3

 private:
  // Checks the radio buttons of the three numbers and the two check boxes.
  void showValues();
  // Reads the three radio groups and the location box into the preferences.
  void readChoices();

  project::Preferences& m_prefs; // the application's preferences
  std::string m_settingsPath;    // the settings file
  QButtonGroup* m_codingButtons; // "Huffman default", "Huffman optimized", "Arithmetic"
  QButtonGroup* m_copyButtons;   // "None", "Comments", "All"
  QButtonGroup* m_legendButtons; // "No Legend", "Drop Legend 1" .. "Drop Legend 3"
  QCheckBox* m_dropLogoBox;      // "Drop Logo"
  QCheckBox* m_defineFrameBox;   // "Define Frame"
  QSpinBox* m_pasteQualityBox;   // "JPEG quality" of pasted images' frames
  QCheckBox* m_stripLocationBox; // "Remove location (GPS) from saved files"
};
