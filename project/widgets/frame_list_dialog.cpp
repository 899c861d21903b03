// SPDX-License-Identifier: MIT
// The frame list dialog.
#include "project/widgets/frame_list_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "platform/widgets/qt_dialog_buttons.h"
#include "platform/widgets/qt_message_box.h"

// m_frames is a reference, so the list must outlive the dialog; every delete or turn goes straight
// into the caller's list.
CFrameListDlg::CFrameListDlg(project::FrameList& frames, QWidget* parent)
    : QDialog(parent), m_frames(frames), m_countLabel(new QLabel), m_table(new QTableWidget) {
  setWindowTitle("Project - Show Frame List");
  m_countLabel->setObjectName("count");
  m_table->setObjectName("frames");
  // Column count, captions and widths all come from project::kFrameListColumns, and fill() indexes
  // the cell texts by the same column number.
  m_table->setColumnCount(project::kFrameListColumnCount);
  QStringList captions;
  for (const project::FrameListColumn& column : project::kFrameListColumns) captions << column.caption;
  m_table->setHorizontalHeaderLabels(captions);
  for (int c = 0; c < project::kFrameListColumnCount; ++c)
    m_table->setColumnWidth(c, project::kFrameListColumns[size_t(c)].width);
  m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
  m_table->verticalHeader()->hide();
  m_table->setShowGrid(true);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Cells cannot be edited; rows change only through Delete and the two turn commands.
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QDialogButtonBox* buttons = platform::dialogButtons(this, "OK", nullptr);
  QPushButton* remove = buttons->addButton("Delete", QDialogButtonBox::ActionRole);
  connect(remove, &QPushButton::clicked, this, &CFrameListDlg::OnDeleteFrames);
  // The frames turn with their pictures: buttons, and the same in the table's context menu.
  m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Each turn command is wired twice, to a button in the box and to an action in the table's
  // context menu, so both paths run the same slot.
  const std::pair<const char*, void (CFrameListDlg::*)()> turns[] = {{"Rotate Left", &CFrameListDlg::rotateLeft},
                                                                     {"Rotate Right", &CFrameListDlg::rotateRight}};
  for (const auto& [text, slot] : turns) {
    QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
    connect(button, &QPushButton::clicked, this, slot);
    auto* action = new QAction(text, m_table);
    connect(action, &QAction::triggered, this, slot);
    m_table->addAction(action);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_countLabel);
  layout->addWidget(m_table);
  layout->addWidget(buttons);
  // fill() runs once here, after the widgets exist, and again after every change to the list.
  fill();
  resize(sizeHint().expandedTo(QSize(420, 320)));
}

void CFrameListDlg::fill() {
  m_countLabel->setText(QString::fromStdString(m_frames.countText()));
  // clearContents() deletes the items but keeps the header labels; setRowCount() then sizes the
  // table to the list, so every row is rebuilt from the list each time.
  m_table->clearContents();
  m_table->setRowCount(m_frames.count());
  for (int row = 0; row < m_frames.count(); ++row) {
    // rowTexts gives one text per column, read below by column index c.
    const auto texts = m_frames.rowTexts(row);
    for (int c = 0; c < project::kFrameListColumnCount; ++c)
      m_table->setItem(row, c, new QTableWidgetItem(QString::fromStdString(texts[size_t(c)])));
  }
}

std::vector<int> CFrameListDlg::selectedRows() const {
  // A std::set sorts the selected row numbers and drops duplicates, so the result is ascending:
  // rows 4 and 1 selected give {1, 4}.
  std::set<int> selected;
  for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) selected.insert(index.row());
  return {selected.begin(), selected.end()};
}

void CFrameListDlg::OnDeleteFrames() {
  // Only rows the user selected count: the table's current row is merely where its focus is.
  const std::vector<int> selected = selectedRows();
  // first is the lowest selected row, or -1 when nothing is selected; deleteQuestion gives no
  // question in that case, and the warning is shown instead.
  const int first = !selected.empty() ? selected.front() : -1;
  const std::optional<std::string> question = project::FrameList::deleteQuestion(int(selected.size()), first);
  if (!question) {
    platform::showMessage(
        this, {project::kNoFrameSelectedText, project::kDeleteFramesCaption, platform::MessageIcon::Warning});
    return;
  }
  // Any answer other than OK leaves the list untouched.
  if (platform::showMessage(this, {*question, project::kDeleteFramesCaption, platform::MessageIcon::Warning},
                            platform::MessageButtons::OkCancel) != platform::MessageAnswer::Ok)
    return;
  // The rows are rebuilt because the deletion changed the list's count and row texts.
  m_frames.deleteRows(first, selected);
  fill();
}

void CFrameListDlg::rotateLeft() { turnSelected(transform::TransformRot270); }

void CFrameListDlg::rotateRight() { turnSelected(transform::TransformRot90); }

// Both turn commands come here, rotateLeft with TransformRot270 and rotateRight with
// TransformRot90.
void CFrameListDlg::turnSelected(transform::Orientation step) {
  const std::vector<int> selected = selectedRows();
  if (selected.empty()) {
    platform::showMessage(
        this, {project::kNoFrameSelectedText, project::kRotateFramesCaption, platform::MessageIcon::Warning});
    return;
  }
  m_frames.turnRows(selected, step);
  fill();
  // fill() recreated every item, so the same row indices are selected again after the rebuild.
  for (int row : selected) // the turned rows stay selected, to be turned again
    m_table->selectionModel()->select(m_table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
