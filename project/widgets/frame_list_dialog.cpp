// SPDX-License-Identifier: MIT
// The frame list dialog.
#include "project/widgets/frame_list_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "platform/message_box.h"
#include "platform/widgets/qt_dialog_buttons.h"

namespace {

constexpr int kLeastHeight = 320; // the dialog's least height, pixels

} // namespace

CFrameListDlg::CFrameListDlg(project::FrameList& frames, QWidget* parent)
    : QDialog(parent), m_frames(frames), m_pCount(new QLabel), m_pTable(new QTableWidget) {
  setWindowTitle("Project - Show Frame List");
  m_pCount->setObjectName("count");
  m_pTable->setObjectName("frames");
  m_pTable->setColumnCount(project::kFrameListColumnCount);
  QStringList captions;
  for (const project::FrameListColumn& column : project::kFrameListColumns) captions << column.caption;
  m_pTable->setHorizontalHeaderLabels(captions);
  m_pTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
  m_pTable->horizontalHeader()->setStretchLastSection(true);
  m_pTable->verticalHeader()->hide();
  m_pTable->setShowGrid(true);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QDialogButtonBox* buttons = platform::dialogButtons(this, platform::DialogButtons::Ok);
  m_pDelete = buttons->addButton("Delete", QDialogButtonBox::ActionRole);
  m_pDelete->setObjectName("delete");
  connect(m_pDelete, &QPushButton::clicked, this, &CFrameListDlg::OnDeleteFrames);
  connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFrameListDlg::updateDelete);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pCount);
  layout->addWidget(m_pTable);
  layout->addWidget(buttons);
  setSizeGripEnabled(true);
  fill();
  // Wide enough for every column whole, within the screen.
  const int tableWidth = m_pTable->horizontalHeader()->length() + 2 * m_pTable->frameWidth() +
                         m_pTable->verticalScrollBar()->sizeHint().width();
  const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
  QSize size = sizeHint().expandedTo(QSize(tableWidth + margins, kLeastHeight));
  if (const QScreen* screen = this->screen()) size = size.boundedTo(screen->availableGeometry().size());
  resize(size);
}

void CFrameListDlg::updateDelete() { m_pDelete->setEnabled(!m_pTable->selectionModel()->selectedRows().isEmpty()); }

void CFrameListDlg::fill() {
  m_pCount->setText(QString::fromStdString(m_frames.countText()));
  m_pTable->clearContents();
  m_pTable->setRowCount(m_frames.count());
  for (int row = 0; row < m_frames.count(); ++row) {
    const auto texts = m_frames.rowTexts(row);
    for (int c = 0; c < project::kFrameListColumnCount; ++c)
      m_pTable->setItem(row, c, new QTableWidgetItem(QString::fromStdString(texts[size_t(c)])));
  }
  m_pTable->resizeColumnsToContents(); // each column's texts whole
  for (int c = 0; c < project::kFrameListColumnCount; ++c)
    m_pTable->setColumnWidth(c, std::max(m_pTable->columnWidth(c), project::kFrameListColumns[size_t(c)].width));
  m_pTable->clearSelection();
  updateDelete();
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
