// SPDX-License-Identifier: MIT
// The frame list dialog: the project's frames in a table, Delete, and
// Rotate Left and Right (buttons, and the table's context menu).
#pragma once

#include <QDialog>

#include <vector>

#include "project/frame_list.h"

class QLabel;
class QTableWidget;

class CFrameListDlg : public QDialog {
  Q_OBJECT

 public:
  CFrameListDlg(project::FrameList& frames, QWidget* parent = nullptr);

  // Deletes the selected rows (or the focused one) after asking.
  void OnDeleteFrames();
  // Turns the frames of the selected rows a quarter counterclockwise or clockwise.
  void rotateLeft();
  void rotateRight();

 private:
  // Turns the selected rows' frames by `step`; says so when none is selected.
  void turnSelected(transform::Orientation step);
  // The rows the user selected, in order (the table's current row alone does not count).
  std::vector<int> selectedRows() const;
  // Fills the count text and the rows from the list.
  void fill();

  project::FrameList& m_frames; // the application's frame list
  QLabel* m_countLabel;         // "%d Frames in List"
  QTableWidget* m_table;        // one row per frame
};
