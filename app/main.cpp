// SPDX-License-Identifier: MIT
// quiltkit: the desktop program.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/program.h"
#include "app/quiltkit_app.h"
#include "platform/widgets/qt_plugin_guard.h"

namespace {

constexpr int kUsageError = 2; // exit status of a bad command line

// Whether Qt has somewhere to show windows.
bool haveDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
  return false;
}

} // namespace

int main(int argc, char** argv) {
  platform::guardPluginLoading();
  const app::CommandLine line = app::parseCommandLine(argc, argv);
  switch (line.action) {
    case app::CommandLine::Action::Help: std::fputs(app::usageText().c_str(), stdout); return 0;
    case app::CommandLine::Action::Version:
      std::printf(
          "quiltkit %s\n"
          "Copyright (C) 2026 the Quiltkit developers\n"
          "License MIT: you may use, copy, change and share it; there is no warranty.\n",
          QK_VERSION);
      return 0;
    case app::CommandLine::Action::UsageError:
      std::fprintf(stderr, "quiltkit: %s\n%s", line.error.c_str(), app::usageText().c_str());
      return kUsageError;
    case app::CommandLine::Action::Run: break;
  }
  // Files go to a running instance only when some were named, so a bare start always opens its own
  // window; a false return (no server, no reply, or "ignored") falls through and this process
  // opens them itself.
  if (!line.files.empty() && app::handFilesToRunningInstance(line.files)) return 0;
  std::vector<std::string> files;
  // The handoff above sends the names as given, with this process's directory; here they are made
  // absolute and normalized without touching the disk, e.g. "a/../b.jpg" run from /home/u becomes
  // "/home/u/b.jpg".
  for (const std::string& file : line.files) files.push_back(std::filesystem::absolute(file).lexically_normal());
  // Checked before QApplication is built; any of the three variables being non-empty counts,
  // including a chosen Qt platform.
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "quiltkit: no display to show windows on. Run it on a desktop, or without one\n"
                 "under a virtual display: xvfb-run %s [FILE...]\n",
                 argv[0]);
    return 1;
  }

  QApplication application(argc, argv);
  QApplication::setOrganizationName("Quiltkit");
  QApplication::setApplicationName("Quiltkit");
  QApplication::setApplicationVersion(QK_VERSION);
  QApplication::setDesktopFileName(QK_APP_ID); // the desktop entry's name, for window managers on Wayland
  CQuiltkitApp theApp;
  // On failure the event loop never starts.
  if (!startProgram(theApp, files)) return 1;
  return application.exec();
}
