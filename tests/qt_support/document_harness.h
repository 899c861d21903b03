// SPDX-License-Identifier: MIT
// A document and its views in tests without the program: a scratch
// directory that is current while the harness lives (drop files below it),
// message boxes recorded (the harness's area owns the document's), and the
// options the program would hand down.
#pragma once

#include <QSize>
#include <QString>

#include <memory>
#include <string>

#include "gui/document_options.h"
#include "qt_support/gui_harness.h"
#include "support/test_files.h"

class QMdiArea;
class CDibDoc;
class CDibView;

namespace testsupport {

class DocumentHarness {
 public:
  // Reads `settings` (the settings file's text) into the options when it is not empty.
  explicit DocumentHarness(const std::string& settings = "");
  ~DocumentHarness();

  std::string path(const std::string& name) const { return dir_.path(name); }
  const ScratchDir& dir() const { return dir_; }

  // Copies a fixture into the directory and opens it with one view; null
  // (after the document's message) when it cannot be opened.
  CDibDoc* open(const std::string& fixture);
  // Opens a file (the file system's name) with one view; null when it
  // cannot. With `fitRoom`, as for a view fitted into that many device pixels.
  CDibDoc* openFile(const std::string& path, QSize fitRoom = {});
  // A further window of the document, shown and active.
  CDibView* newWindow(CDibDoc* doc);
  // The area the views are shown in.
  QMdiArea* area() const { return area_.get(); }
  // The frame and zoom texts last told by a view of this harness.
  const QString& frameText() const { return frameText_; }
  const QString& zoomText() const { return zoomText_; }

  gui::DocumentOptions options; // handed to every document opened from now on
  MessageRecorder messages;     // the message boxes shown

 private:
  ScratchDir dir_;                 // the start directory
  std::string previousDirectory_;  // current directory before the harness
  std::unique_ptr<QMdiArea> area_; // where the views are shown
  QString frameText_;              // the last frameTextChanged
  QString zoomText_;               // the last zoomChanged
};

} // namespace testsupport
