// SPDX-License-Identifier: MIT
// Main of the test programs that drive widgets: a QApplication on the
// offscreen platform (unless another is asked for), settings kept apart from
// the user's, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/widgets/qt_plugin_guard.h"

int main(int argc, char** argv) {
  platform::guardPluginLoading(); // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication application(argc, argv);
  QApplication::setOrganizationName("QuiltkitTest");
  QApplication::setApplicationName("QuiltkitTest");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
