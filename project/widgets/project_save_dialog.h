// SPDX-License-Identifier: MIT
// The Save Project dialog: the grid's columns, rows and spacings and the
// comment written into the joined file.
#pragma once

#include <QDialog>

#include "project/join_layout.h"

class QLineEdit;

class CProjectSaveDlg : public QDialog {
  Q_OBJECT

 public:
  // Shows `layout`; OK stores the edits back into it (Cancel changes
  // nothing). `fileComment`, when not empty, names what the comment is for.
  CProjectSaveDlg(project::JoinLayout& layout, const std::string& fileComment, QWidget* parent = nullptr);

  void accept() override;

 private:
  project::JoinLayout& m_layout; // the application's layout values
  QLineEdit* m_columnsEdit;      // columns of the grid
  QLineEdit* m_rowsEdit;         // rows of the grid
  QLineEdit* m_spacingHEdit;     // horizontal space between cells, pixels
  QLineEdit* m_spacingVEdit;     // vertical space between cells, pixels
  QLineEdit* m_commentEdit;      // the comment written into the project image
};
