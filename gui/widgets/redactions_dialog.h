// SPDX-License-Identifier: MIT
// The Redactions dialog: the regions of a photo that its saved frames carry
// filled, as the views show them, with Remove and Remove All (steps to undo).
#pragma once

#include <QDialog>

#include <memory>

class CDibDoc;
class QListWidget;
class QPushButton;

class CRedactionsDlg : public QDialog {
  Q_OBJECT

 public:
  // The list of `document`, kept current while the dialog shows.
  explicit CRedactionsDlg(std::shared_ptr<CDibDoc> document, QWidget* parent = nullptr);

  // "Remove": the selected row (the current one) goes; "Remove All": every row.
  void removeSelected();
  void removeAll();

 private:
  // Fills the list from the document, keeping the current row where it can.
  void showRedactions();

  std::shared_ptr<CDibDoc> m_document; // the photo whose redactions are listed
  QListWidget* m_list;                 // one row per redaction, in the order added
  QPushButton* m_remove;               // "&Remove"
  QPushButton* m_removeAll;            // "Remove &All"
};
