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
  QLineEdit* m_pColumns;         // edit 105
  QLineEdit* m_pRows;            // edit 106
  QLineEdit* m_pSpacingH;        // edit 108
  QLineEdit* m_pSpacingV;        // edit 130
  QLineEdit* m_pComment;         // edit 107
};
