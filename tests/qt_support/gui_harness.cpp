// SPDX-License-Identifier: MIT
// The desktop program under test.
#include "qt_support/gui_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"

namespace testsupport {

namespace {

MessageRecorder* recorder = nullptr; // the recorder in charge
constexpr int kModalPollMs = 20;     // how often whenModal looks for the dialog
constexpr int kModalPolls = 250;     // how many times before it gives up

QString take(std::deque<QString>& answers) {
  if (answers.empty()) return {};
  QString answer = answers.front();
  answers.pop_front();
  return answer;
}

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

MessageRecorder::MessageRecorder() : previous_(platform::setMessageBoxHandler(record)) { recorder = this; }

MessageRecorder::~MessageRecorder() {
  platform::setMessageBoxHandler(previous_);
  recorder = nullptr;
}

platform::MessageAnswer MessageRecorder::record(const platform::MessageRequest& request) {
  recorder->shown_.push_back(
      {request.text, request.caption != nullptr ? request.caption : "", request.icon, request.buttons});
  if (request.buttons == platform::MessageButtons::Ok) return platform::MessageAnswer::Ok;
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

AppHarness::AppHarness(const std::string& settings, const QStringList& files) {
  char current[PATH_MAX];
  previousDirectory_ = getcwd(current, sizeof current) != nullptr ? current : "/";
  if (!settings.empty()) {
    std::ofstream(dir_.path("quiltkit.inf"), std::ios::binary) << settings;
  }
  // The program's own settings (recent files) live in this test's directory.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.path("settings")));
  EXPECT_EQ(chdir(dir_.dir.c_str()), 0);
  setenv("XDG_RUNTIME_DIR", dir_.dir.c_str(), 1); // the instance socket stays in this test
  // The user's configuration folder, where the settings file goes without one in the start directory.
  setenv("XDG_CONFIG_HOME", dir_.path("config").c_str(), 1);
  // Views start at 1:1 here unless a test turns "Fit Large Images" on (or
  // removes the key, to see the default of a user who never set it).
  QSettings().setValue("fitLargeImages", false);
  app_ = std::make_unique<CQuiltkitApp>();
  realSaveDialog = app_->m_fileDialogs.save;
  realOpenDialog = app_->m_fileDialogs.open;
  app_->m_fileDialogs.open = [this](QWidget*) { return take(openAnswers); };
  app_->m_fileDialogs.save = [this](QWidget*, const QString&, const QString&) { return take(saveAnswers); };
  started_ = app_->start(files);
}

AppHarness::~AppHarness() {
  for (CDibDoc* doc : app_->documents()) doc->setModified(false);
  if (app_->mainFrame() != nullptr) app_->mainFrame()->mdiArea()->closeAllSubWindows();
  flushDeletes();
  app_.reset();
  flushDeletes();
  EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
  EXPECT_TRUE(noJpegLibraryMapped());
}

CMainFrame& AppHarness::frame() { return *app_->mainFrame(); }

CDibDoc* AppHarness::open(const std::string& fixture) {
  copyFixture(fixture, dir_.path(fixture));
  return app_->openFile(QString::fromStdString(dir_.path(fixture)));
}

CDibView* AppHarness::activeView() { return frame().activeView(); }

void whenModal(std::function<void(QWidget* dialog)> act) {
  QTimer::singleShot(0, [act] { pollModal(act, kModalPolls); });
}

void click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  constexpr int kInset = 4; // pixels in from the left edge: on the indicator
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(kInset, button->height() / 2));
}

void flushDeletes() {
  constexpr int kRounds = 3; // a window, its view, then its document
  for (int i = 0; i < kRounds; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage grab(QWidget* widget) { return widget->grab().toImage(); }

::testing::AssertionResult noJpegLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("jpeg") != std::string::npos || line.find("qjpeg") != std::string::npos)
      return ::testing::AssertionFailure() << "mapped: " << line;
  return ::testing::AssertionSuccess();
}

} // namespace testsupport
