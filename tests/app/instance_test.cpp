// SPDX-License-Identifier: MIT
// A later start hands its files to the running program; the messages the
// channel takes; --version and --help without a display.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>

#include <sys/stat.h>

#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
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

// The environment of a start on this process's display (offscreen, should
// the hand-over fail), with the runtime directory of the running program.
QProcessEnvironment sameDisplay(const std::string& runtimeDirectory) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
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

TEST(Instance, OpenRequestsAreListsOfExistingFilesResolvedAgainstTheSendersDirectory) {
  testsupport::ScratchDir dir;
  testsupport::writeFileBytes(dir.path("a.jpg"), {1});
  ASSERT_EQ(mkdir(dir.path("sub").c_str(), 0700), 0);
  const std::string a = dir.path("a.jpg");
  const QStringList justA{QString::fromStdString(a)};
  EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(app::openRequest("/", {a}))), justA);
  EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(app::openRequest(dir.dir, {"a.jpg"}))), justA);
  EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(app::openRequest(dir.dir + "/sub", {"../a.jpg"}))), justA);
  const struct {
    std::string message;
    bool taken;
  } cases[] = {
      {app::openRequest("/", {a, a}), true},
      {app::openRequest(dir.dir, {}), false},                 // no file
      {app::openRequest("relative", {a}), false},             // the directory must be absolute
      {app::openRequest("/", {"a.jpg"}), false},              // relative to a directory that lacks it
      {app::openRequest("/", {dir.path("none.jpg")}), false}, // missing
      {app::openRequest("/", {dir.dir}), false},              // a directory
      {"quiltkit-open 2\n/\n" + a + "\n\n", false},           // another kind of message
      {"quiltkit-open 1\n/\n" + a + "\n", false},             // not ended
      {"rm -rf /\n\n", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::parseOpenRequest(QByteArray::fromStdString(c.message)).has_value(), c.taken) << c.message;
}

TEST(Instance, TheSocketIsNamedAfterTheDisplay) {
  const struct {
    const char* wayland;
    const char* x11;
    const char* name;
  } cases[] = {
      {nullptr, nullptr, "quiltkit-instance"},
      {"", "", "quiltkit-instance"},
      {nullptr, ":0", "quiltkit-instance-_0"},
      {nullptr, ":1", "quiltkit-instance-_1"},
      {"", "remote.host:10.0", "quiltkit-instance-remote.host_10.0"},
      {"wayland-0", ":0", "quiltkit-instance-wayland-0"},    // Wayland's display first
      {nullptr, "../../x/y", "quiltkit-instance-.._.._x_y"}, // never a path of its own
  };
  for (const auto& c : cases) EXPECT_EQ(app::instanceSocketName(c.wayland, c.x11), c.name) << c.name;
}

TEST(Instance, ALaterStartHandsItsFileToTheRunningProgram) {
  AppHarness h; // listens in its own runtime directory
  testsupport::copyFixture("gray_17x17.jpg", h.path("handed.jpg"));
  QProcess second;
  second.setProcessEnvironment(sameDisplay(h.dir().dir));
  EXPECT_EQ(runProgram(second, {QString::fromStdString(h.path("handed.jpg"))}), 0);
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle(), "handed.jpg");
}

TEST(Instance, ARelativePathIsResolvedInTheSendersDirectory) {
  AppHarness h;
  ASSERT_EQ(mkdir(h.path("elsewhere").c_str(), 0700), 0);
  testsupport::copyFixture("gray_17x17.jpg", h.path("elsewhere/relative.jpg"));
  QProcess second;
  second.setProcessEnvironment(sameDisplay(h.dir().dir));
  second.setWorkingDirectory(QString::fromStdString(h.path("elsewhere")));
  EXPECT_EQ(runProgram(second, {"relative.jpg"}), 0);
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 1);
  auto* view = qobject_cast<CDibView*>(windows[0]->widget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->document()->filePath().toStdString(), h.path("elsewhere/relative.jpg"));
}

TEST(Instance, VersionHelpAndNoDisplay) {
  testsupport::ScratchDir dir;
  QProcess process;
  process.setProcessEnvironment(noDisplay(dir.dir));
  QString output;
  EXPECT_EQ(runProgram(process, {"--version"}, &output), 0);
  EXPECT_EQ(output.section('\n', 0, 0).toStdString(), "quiltkit " QK_VERSION);
  EXPECT_TRUE(output.contains("\nLicense MIT")) << output.toStdString();
  EXPECT_EQ(runProgram(process, {"--help"}, &output), 0);
  EXPECT_TRUE(output.contains("usage: quiltkit [FILE...]"));
  EXPECT_EQ(runProgram(process, {"--bogus"}, &output), 2);
  // Nothing runs to take the file and there is no display: a clear message.
  testsupport::copyFixture("gray_17x17.jpg", dir.path("a.jpg"));
  EXPECT_EQ(runProgram(process, {QString::fromStdString(dir.path("a.jpg"))}, &output), 1);
  EXPECT_TRUE(output.contains("xvfb-run")) << output.toStdString();
  EXPECT_FALSE(output.contains("scripts/")) << output.toStdString(); // an installed program knows no source tree
}

} // namespace
