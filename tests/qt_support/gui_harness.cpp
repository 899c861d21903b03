// SPDX-License-Identifier: MIT
// Driving widgets under test.
#include "qt_support/gui_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace testsupport {

namespace {

// Set by the MessageRecorder constructor and cleared by its destructor; the static handler
// `record` reaches the recorder only through this pointer, so boxes go to the most recently
// constructed recorder.
MessageRecorder* recorder = nullptr; // the recorder in charge
constexpr int kModalPollMs = 20;     // how often whenModal looks for the dialog
// With 20 ms between looks, 250 looks give up after about five seconds.
constexpr int kModalPolls = 250;     // how many times before it gives up

// A look that finds no modal widget schedules the next one with one poll fewer, so the event loop
// keeps running between looks and can open the dialog. When no polls are left, the test records a
// failure instead of waiting forever.
void pollModal(std::function<void(QWidget*)> act, int pollsLeft) {
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    act(dialog);
  } else if (pollsLeft > 0) {
    QTimer::singleShot(kModalPollMs, [act, pollsLeft] { pollModal(act, pollsLeft - 1); });
  } else {
    ADD_FAILURE() << "no modal dialog was shown";
  }
}

} // namespace

// The handler in place before is kept so that the destructor can put it back.
MessageRecorder::MessageRecorder() : previous_(platform::setMessageBoxHandler(record)) { recorder = this; }

MessageRecorder::~MessageRecorder() {
  platform::setMessageBoxHandler(previous_);
  recorder = nullptr;
}

// Every box is logged before it is answered. A box offering only Ok gets Ok and leaves the queue
// alone. Questions take queued answers front first.
platform::MessageAnswer MessageRecorder::record(QWidget* owner, const platform::Message& message,
                                                platform::MessageButtons buttons) {
  recorder->shown_.push_back({message.text, message.caption, message.icon, buttons, owner});
  if (buttons == platform::MessageButtons::Ok) return platform::MessageAnswer::Ok;
  if (recorder->answers_.empty()) return platform::MessageAnswer::Cancel;
  const platform::MessageAnswer answer = recorder->answers_.front();
  recorder->answers_.pop_front();
  return answer;
}

std::vector<std::string> MessageRecorder::texts() const {
  std::vector<std::string> result;
  for (const ShownMessage& m : shown_) result.push_back(m.text);
  return result;
}

void whenModal(std::function<void(QWidget* dialog)> act) {
  // The zero-delay timer puts off the first look until the event loop runs, which happens after
  // the caller has started the code that opens the dialog and blocks in it.
  QTimer::singleShot(0, [act] { pollModal(act, kModalPolls); });
}

void click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  constexpr int kInset = 4; // pixels in from the left edge: on the indicator
  // Half the height puts the click on the button's vertical middle.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(kInset, button->height() / 2));
}

void flushDeletes() {
  constexpr int kRounds = 3; // a window, its view, then its document
  // Repeated because a deletion delivered in one round can post the deletion of the next object in
  // the chain.
  for (int i = 0; i < kRounds; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage grab(QWidget* widget) { return widget->grab().toImage(); }

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The QBuffer writes the encoded file into `bytes`, which outlives the buffer and is returned.
  image.save(&buffer, "PNG");
  return bytes;
}

::testing::AssertionResult noJpegLibraryMapped() {
  // Each line of the process's memory map names one mapping. The first line mentioning jpeg fails
  // the check, and that line is quoted in the message.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("jpeg") != std::string::npos || line.find("qjpeg") != std::string::npos)
      return ::testing::AssertionFailure() << "mapped: " << line;
  return ::testing::AssertionSuccess();
}

} // namespace testsupport
