// SPDX-License-Identifier: MIT
// Main of the test programs that drive widgets: a QApplication on the
// offscreen platform (unless another is asked for), settings kept apart from
// the user's, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/widgets/qt_plugin_guard.h"

namespace {

// A runtime folder of this run's own when the environment names none: the
// toolkit would otherwise make one in the temporary folder and leave it there.
// Empty when the environment names one.
std::string makeRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return {};
  const char* temporary = std::getenv("TMPDIR");
  std::string folder =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/qk_test_runtime_XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {}; // made private to this user, as the toolkit wants
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

} // namespace

int main(int argc, char** argv) {
  platform::guardPluginLoading(); // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string runtimeFolder = makeRuntimeFolder();
  int result = 0;
  {
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName("QuiltkitTest");
    QApplication::setApplicationName("QuiltkitTest");
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  if (!runtimeFolder.empty()) std::filesystem::remove_all(runtimeFolder, ignored);
  return result;
}
