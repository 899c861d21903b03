// SPDX-License-Identifier: MIT
// The Redactions dialog.
#include "gui/widgets/redactions_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "gui/redaction_edits.h"
#include "gui/widgets/dib_doc.h"
#include "platform/widgets/qt_dialog_buttons.h"

namespace {

constexpr const char* kTitle = "Redactions";
constexpr const char* kExplanation =
    "Saved frames and projects fill these regions flat grey, on the block grid,\n"
    "wherever they cover them. Redact Frame adds the frame; Undo takes a change back.";
constexpr const char* kNone = "No redactions";
constexpr int kListMinWidth = 320; // pixels: room for a region and its offsets

} // namespace

// The dialog shares ownership of the document, so the document stays alive while the dialog is
// open.
CRedactionsDlg::CRedactionsDlg(std::shared_ptr<CDibDoc> document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)) {
  setWindowTitle(QString("%1 - %2").arg(kTitle, m_document->title()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(kExplanation));
  m_list = new QListWidget;
  m_list->setObjectName("redactionList");
  m_list->setMinimumWidth(kListMinWidth);
  layout->addWidget(m_list);
  QDialogButtonBox* buttons = platform::dialogButtons(this, platform::DialogButtons::Ok);
  m_remove = buttons->addButton("&Remove", QDialogButtonBox::ActionRole);
  m_removeAll = buttons->addButton("Remove &All", QDialogButtonBox::ActionRole);
  m_remove->setObjectName("remove");
  m_removeAll->setObjectName("removeAll");
  // With auto-default off, pressing Return while Remove or Remove All has focus does not remove
  // redactions.
  m_remove->setAutoDefault(false);
  m_removeAll->setAutoDefault(false);
  connect(m_remove, &QPushButton::clicked, this, &CRedactionsDlg::removeSelected);
  connect(m_removeAll, &QPushButton::clicked, this, &CRedactionsDlg::removeAll);
  layout->addWidget(buttons);
  // Removals do not touch the list themselves. The document's change signal refills it, whether
  // the change came from here or elsewhere.
  connect(m_document.get(), &CDibDoc::redactionsChanged, this, &CRedactionsDlg::showRedactions);
  showRedactions();
}

void CRedactionsDlg::removeSelected() {
  // A current row of -1, meaning nothing selected, removes nothing.
  if (m_list->currentRow() >= 0) m_document->removeRedaction(m_list->currentRow());
}

void CRedactionsDlg::removeAll() { m_document->removeAllRedactions(); }

void CRedactionsDlg::showRedactions() {
  // The row is read before clear() resets it. The clamp then keeps the same index, or the last row
  // when the end was removed: with 3 rows and row 2 removed, clamp(2, 0, 1) gives 1. A previous -1
  // becomes 0.
  const int current = m_list->currentRow();
  m_list->clear();
  const std::vector<std::string> rows = gui::redactionRows(m_document->redactions(), m_document->frame());
  for (const std::string& row : rows) m_list->addItem(QString::fromStdString(row));
  const int count = int(rows.size());
  if (count == 0) {
    auto* none = new QListWidgetItem(kNone, m_list);
    none->setFlags(Qt::NoItemFlags); // a note, not a row to remove
  } else {
    m_list->setCurrentRow(std::clamp(current, 0, count - 1));
  }
  // With the list empty, both buttons are disabled, so the "No redactions" note can never be
  // removed.
  m_remove->setEnabled(count > 0);
  m_removeAll->setEnabled(count > 0);
}
