// SPDX-License-Identifier: MIT
// The frame list dialog: the project's frames in a table, and Delete.
#pragma once

#include <QDialog>

#include "project/frame_list.h"

class QLabel;
class QPushButton;
class QTableWidget;

class CFrameListDlg : public QDialog {
  Q_OBJECT

 public:
  CFrameListDlg(project::FrameList& frames, QWidget* parent = nullptr);

  // Deletes the selected rows after asking.
  void OnDeleteFrames();

 private:
  // Fills the count text and the rows from the list, none selected.
  void fill();
  // Delete is enabled while a row is selected.
  void updateDelete();

  project::FrameList& m_frames;     // the application's frame list
  QLabel* m_pCount;                 // "%d Frames in List"
  QTableWidget* m_pTable;           // one row per frame
  QPushButton* m_pDelete = nullptr; // "Delete": the selected rows
};
