// SPDX-License-Identifier: MIT
// The desktop program under test: the application started in a scratch
// directory, message boxes recorded and answered, file dialogs answered
// through their seams.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qt_support/gui_harness.h"
#include "support/test_files.h"

class CQuiltkitApp;
class CMainFrame;
class CDibDoc;
class CDibView;
class QWidget;

namespace testsupport {

// The desktop program started in a fresh directory that is the current
// directory while it runs (the settings file and drop files live there).
class AppHarness {
 public:
  // Writes `settings` as quiltkit.inf first when it is not empty, then starts.
  explicit AppHarness(const std::string& settings = "", const std::vector<std::string>& files = {});
  ~AppHarness();

  CQuiltkitApp& app() { return *app_; }
  CMainFrame& frame();
  const ScratchDir& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_.path(name); }
  bool started() const { return started_; }

  // Copies a fixture into the directory and opens it; null when it fails.
  CDibDoc* open(const std::string& fixture);
  CDibView* activeView();
  // Paths the next Save dialogs answer ("" = cancelled).
  std::deque<QString> saveAnswers;
  // The paths the Save dialogs were opened with (what the program proposed), in order.
  std::vector<QString> proposedSavePaths;
  // The program's own file dialogs, which the harness replaces by the answers.
  std::function<QString(QWidget*, const QString&, const QString&)> realSaveDialog;
  std::function<QString(QWidget*)> realOpenDialog;
  std::deque<QString> openAnswers;
  MessageRecorder messages;

 private:
  // Sets an environment variable for the test, keeping its earlier value.
  void setVariable(const char* name, const std::string& value);

  ScratchDir dir_;                    // the start directory
  std::string previousDirectory_;     // current directory before the start
  std::unique_ptr<CQuiltkitApp> app_; // the application object
  bool started_ = false;              // start-up succeeded
  std::vector<std::pair<std::string, std::optional<std::string>>> previousVariables_; // set variables, earlier values
};

} // namespace testsupport
