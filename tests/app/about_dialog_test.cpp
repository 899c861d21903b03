// SPDX-License-Identifier: MIT
// The About box: the version and the licence.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/about_dialog.h"

namespace {

TEST(AboutDialog, NamesTheVersionAndTheLicence) {
  CAboutDlg dialog;
  const auto* text = dialog.findChild<QLabel*>("aboutText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains("Version " QK_VERSION)) << text->text().toStdString();
  EXPECT_TRUE(text->text().contains("MIT License")) << text->text().toStdString();
}

} // namespace
