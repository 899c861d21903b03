// SPDX-License-Identifier: MIT
// Driving the desktop program in tests: the application started in a
// scratch directory, message boxes recorded and answered, file dialogs
// answered through their seams, modal dialogs reached by timers, and the
// check that no JPEG library was ever mapped into the process.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "support/test_files.h"

class CQuiltkitApp;
class CMainFrame;
class CDibDoc;
class CDibView;
class QWidget;
class QAbstractButton;

namespace testsupport {

// One message box the program showed.
struct ShownMessage {
  std::string text;                 // the message
  std::string caption;              // the caption ("" for the program's own)
  platform::MessageIcon icon;       // information or warning
  platform::MessageButtons buttons; // what it offered
};

// Records message boxes while it lives; questions take the queued answers
// (Cancel when none is left).
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  std::vector<ShownMessage>& shown() { return shown_; }               // boxes shown so far
  std::deque<platform::MessageAnswer>& answers() { return answers_; } // answers for the next questions
  // The texts of the boxes shown so far.
  std::vector<std::string> texts() const;

 private:
  static platform::MessageAnswer record(const platform::MessageRequest& request);

  platform::MessageBoxHandler previous_;        // handler to restore
  std::vector<ShownMessage> shown_;             // boxes shown so far
  std::deque<platform::MessageAnswer> answers_; // answers still queued
};

// The desktop program started in a fresh directory that is the current
// directory while it runs (the settings file and drop files live there).
class AppHarness {
 public:
  // Writes `settings` as quiltkit.inf first when it is not empty, then starts.
  explicit AppHarness(const std::string& settings = "", const QStringList& files = {});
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
  ScratchDir dir_;                    // the start directory
  std::string previousDirectory_;     // current directory before the start
  std::unique_ptr<CQuiltkitApp> app_; // the application object
  bool started_ = false;              // start-up succeeded
};

// Calls `act` with the next modal dialog once it is shown (from the event loop).
void whenModal(std::function<void(QWidget* dialog)> act);

// Clicks a button where its indicator or text is (a check box or radio
// button stretched by its layout does not take clicks at its middle).
void click(QAbstractButton* button);

// Deletes the objects whose deletion was asked for (closed windows, the
// documents they leave without views).
void flushDeletes();

// Grabs a widget's look into an image.
QImage grab(QWidget* widget);

// Whether any JPEG library is mapped into this process.
::testing::AssertionResult noJpegLibraryMapped();

} // namespace testsupport
