// SPDX-License-Identifier: MIT
// The frame list dialog.
#include "project/widgets/frame_list_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "platform/message_box.h"
#include "platform/widgets/qt_dialog_buttons.h"

CFrameListDlg::CFrameListDlg(project::FrameList& frames, QWidget* parent)
    : QDialog(parent), m_frames(frames), m_pCount(new QLabel), m_pTable(new QTableWidget) {
  setWindowTitle("Project - Show Frame List");
  m_pCount->setObjectName("count");
  m_pTable->setObjectName("frames");
  m_pTable->setColumnCount(project::kFrameListColumnCount);
  QStringList captions;
  for (const project::FrameListColumn& column : project::kFrameListColumns) captions << column.caption;
  m_pTable->setHorizontalHeaderLabels(captions);
  for (int c = 0; c < project::kFrameListColumnCount; ++c)
    m_pTable->setColumnWidth(c, project::kFrameListColumns[size_t(c)].width);
  m_pTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
  m_pTable->verticalHeader()->hide();
  m_pTable->setShowGrid(true);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QDialogButtonBox* buttons = platform::dialogButtons(this, "OK", nullptr);
  QPushButton* remove = buttons->addButton("Delete", QDialogButtonBox::ActionRole);
  connect(remove, &QPushButton::clicked, this, &CFrameListDlg::OnDeleteFrames);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pCount);
  layout->addWidget(m_pTable);
  layout->addWidget(buttons);
  fill();
  resize(sizeHint().expandedTo(QSize(420, 320)));
}

void CFrameListDlg::fill() {
  m_pCount->setText(QString::fromStdString(m_frames.countText()));
  m_pTable->clearContents();
  m_pTable->setRowCount(m_frames.count());
  for (int row = 0; row < m_frames.count(); ++row) {
    const auto texts = m_frames.rowTexts(row);
    for (int c = 0; c < project::kFrameListColumnCount; ++c)
      m_pTable->setItem(row, c, new QTableWidgetItem(QString::fromStdString(texts[size_t(c)])));
  }
}

void CFrameListDlg::OnDeleteFrames() {
  std::set<int> selected;
  for (const QModelIndex& index : m_pTable->selectionModel()->selectedRows()) selected.insert(index.row());
  // Only rows the user selected count: the table's current row is merely where its focus is.
  const int first = !selected.empty() ? *selected.begin() : -1;
  const std::optional<std::string> question = project::FrameList::deleteQuestion(int(selected.size()), first);
  if (!question) {
    platform::messageBox(project::kNoFrameSelectedText, project::kDeleteFramesCaption, platform::MessageIcon::Warning);
    return;
  }
  if (platform::messageBoxAsk(question->c_str(), project::kDeleteFramesCaption, platform::MessageIcon::Warning,
                              platform::MessageButtons::OkCancel) != platform::MessageAnswer::Ok)
    return;
  m_frames.deleteRows(first, std::vector<int>(selected.begin(), selected.end()));
  fill();
}
