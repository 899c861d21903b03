// SPDX-License-Identifier: MIT
// The Save Project dialog.
#include "project/widgets/project_save_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text_number.h"
#include "platform/widgets/qt_dialog_buttons.h"

namespace {

// Any characters past the first 127 of an edit are ignored when its number is read.
constexpr int kNumberLength = 127;  // characters an edit's number is read from
constexpr int kCommentLength = 255; // characters of the comment kept

// The object name lets the edit be found by name among the dialog's children.
QLineEdit* numberEdit(int value, const char* name) {
  auto* edit = new QLineEdit(QString::number(value));
  edit->setObjectName(name);
  return edit;
}

// Only the edit's first kNumberLength characters reach platform::textToInt.
int number(const QLineEdit* edit) { return platform::textToInt(edit->text().left(kNumberLength).toStdString()); }

} // namespace

// Each edit starts from the caller's `layout`, which is kept by reference so that accept() writes
// back into the same values. The comment edit shows `layout.comment`; `fileComment` only goes into
// the group box title.
CProjectSaveDlg::CProjectSaveDlg(project::JoinLayout& layout, const std::string& fileComment, QWidget* parent)
    : QDialog(parent),
      m_layout(layout),
      m_columnsEdit(numberEdit(layout.columns, "columns")),
      m_rowsEdit(numberEdit(layout.rows, "rows")),
      m_spacingHEdit(numberEdit(layout.spacingH, "spacingH")),
      m_spacingVEdit(numberEdit(layout.spacingV, "spacingV")),
      m_commentEdit(new QLineEdit(QString::fromStdString(layout.comment))) {
  setWindowTitle("Project - Save");
  m_commentEdit->setObjectName("comment");
  auto* size = new QGroupBox(" Define Size ");
  auto* grid = new QGridLayout(size);
  grid->addWidget(new QLabel("Columns"), 0, 0);
  grid->addWidget(new QLabel("Rows"), 0, 2);
  grid->addWidget(m_columnsEdit, 1, 0);
  grid->addWidget(new QLabel("x"), 1, 1, Qt::AlignCenter);
  grid->addWidget(m_rowsEdit, 1, 2);
  grid->addWidget(new QLabel("Spacing"), 2, 0, 1, 3);
  grid->addWidget(new QLabel("Horizontal"), 3, 0);
  grid->addWidget(new QLabel("Vertical"), 3, 2);
  grid->addWidget(m_spacingHEdit, 4, 0);
  grid->addWidget(m_spacingVEdit, 4, 2);
  // With an empty `fileComment` the title is " File Comment "; with "a.jpg" it becomes " File
  // Comment (a.jpg) ".
  auto* comment =
      new QGroupBox(fileComment.empty() ? QString(" File Comment ")
                                        : QString(" File Comment (%1) ").arg(QString::fromStdString(fileComment)));
  comment->setObjectName("commentBox");
  (new QVBoxLayout(comment))->addWidget(m_commentEdit);
  QDialogButtonBox* buttons = platform::dialogButtons(this, "OK", "Abbrechen");
  auto* layoutBox = new QVBoxLayout(this);
  layoutBox->addWidget(size);
  layoutBox->addWidget(comment);
  layoutBox->addWidget(buttons);
}

// QDialog::accept() runs first and the edits are read afterwards. This works because the dialog
// and its edits are not destroyed by accepting. Cancel goes through reject(), so it leaves
// `m_layout` as it was.
void CProjectSaveDlg::accept() {
  QDialog::accept();
  m_layout.columns = number(m_columnsEdit);
  m_layout.rows = number(m_rowsEdit);
  m_layout.spacingH = number(m_spacingHEdit);
  m_layout.spacingV = number(m_spacingVEdit);
  // The comment is cut to 255 characters, so a 300-character entry keeps its first 255.
  m_layout.comment = m_commentEdit->text().left(kCommentLength).toStdString();
}
