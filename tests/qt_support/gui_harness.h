// SPDX-License-Identifier: MIT
// Driving widgets in tests: message boxes recorded and answered, modal
// dialogs reached by timers, clicks, pending deletions, and the check that
// no JPEG library was ever mapped into the process.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/qt_message_box.h"
#include "support/test_files.h"

class QWidget;
class QAbstractButton;

namespace testsupport {

// One message box the program showed.
struct ShownMessage {
  std::string text;                 // the message
  std::string caption;              // the caption ("" for the program's own)
  platform::MessageIcon icon;       // information or warning
  platform::MessageButtons buttons; // what it offered
  QWidget* owner;                   // the window it was shown over (null: none)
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
  static platform::MessageAnswer record(QWidget* owner, const platform::Message& message,
                                        platform::MessageButtons buttons);

  platform::MessageBoxHandler previous_;        // handler to restore
  std::vector<ShownMessage> shown_;             // boxes shown so far
  std::deque<platform::MessageAnswer> answers_; // answers still queued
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

// `image` as the bytes of a PNG file (what a paste of a picture offers).
QByteArray pngOf(const QImage& image);

// Whether any JPEG library is mapped into this process.
::testing::AssertionResult noJpegLibraryMapped();

} // namespace testsupport
