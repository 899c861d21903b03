// SPDX-License-Identifier: MIT
// The Define Frame dialog: width, height and offsets of the frame, typed.
#pragma once

#include <QDialog>

#include <array>

#include "gui/define_frame.h"

class QLineEdit;

class CDefineFrameDlg : public QDialog {
  Q_OBJECT

 public:
  // Shows `values`; OK stores the edits back into them.
  CDefineFrameDlg(gui::DefineFrameValues& values, QWidget* parent = nullptr);

  void accept() override;

 private:
  gui::DefineFrameValues& m_values;    // the application's Define Frame values
  std::array<QLineEdit*, 4> m_edits{}; // width, height, X-offset, Y-offset
};
