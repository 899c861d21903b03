// A later start hands its files to the running program; the messages the
// channel takes; --version and --help without a display.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>

#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "qt_support/gui_harness.h"

namespace {

using testsupport::AppHarness;

// The environment of a start without any display.
QProcessEnvironment noDisplay(const std::string& runtimeDirectory) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDirectory));
  return env;
}

// Runs the program to its end while this process keeps handling events.
int runProgram(QProcess& process, const QStringList& args, QString* output = nullptr) {
  QSignalSpy finished(&process, &QProcess::finished);
  process.start(QK_APP_PATH, args);
  if (!finished.wait(20000)) return -1;
  if (output != nullptr) *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
  return process.exitCode();
}

TEST(Instance, OpenRequestsAreListsOfExistingAbsoluteFiles) {
  testsupport::ScratchDir dir;
  testsupport::writeFileBytes(dir.path("a.jpg"), {1});
  const std::string a = dir.path("a.jpg");
  EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(app::openRequest({a}))),
            QStringList{QString::fromStdString(a)});
  const struct {
    std::string message;
    bool taken;
  } cases[] = {
      {app::openRequest({a, a}), true},
      {app::openRequest({}), false},                  // no file
      {app::openRequest({"a.jpg"}), false},           // relative
      {app::openRequest({dir.path("none.jpg")}), false}, // missing
      {app::openRequest({dir.dir}), false},             // a directory
      {"quiltkit-open 2\n" + a + "\n\n", false},        // another kind of message
      {"quiltkit-open 1\n" + a + "\n", false},          // not ended
      {"rm -rf /\n\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(c.message)).has_value(), c.taken) << c.message;
}

TEST(Instance, ALaterStartHandsItsFileToTheRunningProgram) {
  AppHarness h; // listens in its own runtime directory
  testsupport::copyFixture("gray_17x17.jpg", h.path("handed.jpg"));
  QProcess second;
  second.setProcessEnvironment(noDisplay(h.dir().dir));
  EXPECT_EQ(runProgram(second, {QString::fromStdString(h.path("handed.jpg"))}), 0);
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle(), "handed.jpg");
}

TEST(Instance, VersionHelpAndNoDisplay) {
  testsupport::ScratchDir dir;
  QProcess process;
  process.setProcessEnvironment(noDisplay(dir.dir));
  QString output;
  EXPECT_EQ(runProgram(process, {"--version"}, &output), 0);
  EXPECT_EQ(output.trimmed().toStdString(), "quiltkit " QK_VERSION);
  EXPECT_EQ(runProgram(process, {"--help"}, &output), 0);
  EXPECT_TRUE(output.contains("usage: quiltkit [FILE...]"));
  EXPECT_EQ(runProgram(process, {"--bogus"}, &output), 2);
  // Nothing runs to take the file and there is no display: a clear message.
  testsupport::copyFixture("gray_17x17.jpg", dir.path("a.jpg"));
  EXPECT_EQ(runProgram(process, {QString::fromStdString(dir.path("a.jpg"))}, &output), 1);
  EXPECT_TRUE(output.contains("xvfb-run")) << output.toStdString();
}

} // namespace
