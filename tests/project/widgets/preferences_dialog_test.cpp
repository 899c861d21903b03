// SPDX-License-Identifier: MIT
// The Preferences dialog driven through its widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

#include <functional>

#include "project/settings_file.h"
#include "project/widgets/preferences_dialog.h"
#include "qt_support/gui_harness.h"
#include "support/test_files.h"

namespace {

// The five numbers as "coding copy logo legend define".
std::string five(const project::Preferences& a) {
  return std::to_string(a.OptimizeCoding) + " " + std::to_string(a.CopyOption) + " " + std::to_string(a.DropLogo) +
         " " + std::to_string(a.DropLegend) + " " + std::to_string(a.DefineFrame);
}

template <typename T>
T* child(QWidget* dialog, const char* name) {
  T* widget = dialog->findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

QPushButton* button(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// The preferences of a settings file in a scratch directory, and message boxes recorded.
struct Settings {
  explicit Settings(const std::string& text = "") {
    if (!text.empty()) testsupport::writeFileBytes(path(), std::vector<uint8_t>(text.begin(), text.end()));
    project::ReadSettingsFile(path(), prefs);
  }
  std::string path() const { return dir.path("quiltkit.inf"); }

  testsupport::ScratchDir dir;           // where the settings file lives
  project::Preferences prefs;            // what the program holds
  testsupport::MessageRecorder messages; // the boxes shown
};

// Runs the dialog on the preferences with `act`; after OK the program takes
// the two presets the dialog keeps apart (as OnPreferences does).
void withPreferences(Settings& s, std::function<void(QWidget*)> act) {
  CPreferencesDlg dialog(s.prefs, s.path());
  testsupport::whenModal(act);
  if (dialog.exec() != QDialog::Accepted) return;
  s.prefs.DropLogo = dialog.m_bDropLogo;
  s.prefs.DefineFrame = dialog.m_bDefineFrame;
}

constexpr const char* kSettings =
    "OptimizeCoding = 1\r\nCopyOption = 0\r\nDropLogo = 1\r\nDropLegend = 3\r\nDefineFrame = 1\r\nFileComment = \r\n"
    "LogoText = Company logo\r\nLogoMenu = \r\nLogoInfo = \r\nLogoFileBase = drop\\logo\r\nLegend0Text = \r\n"
    "Legend0Menu = \r\nLegend0Info = \r\nLegend1Text = Map legend\r\n";

TEST(PreferencesDialog, OkWithoutChangesKeepsAllFive) {
  Settings h(kSettings);
  const std::string before = five(h.prefs);
  withPreferences(h, [](QWidget* d) { testsupport::click(button(d, "OK")); });
  EXPECT_EQ(five(h.prefs), before);
  EXPECT_EQ(before, "1 0 1 3 1");
}

TEST(PreferencesDialog, CaptionsComeFromTheTextPreferences) {
  Settings h(kSettings);
  withPreferences(h, [](QWidget* d) {
    EXPECT_EQ(child<QCheckBox>(d, "dropLogo")->text(), "Company logo");
    EXPECT_EQ(child<QRadioButton>(d, "legend0")->text(), "No Legend");
    EXPECT_EQ(child<QRadioButton>(d, "legend1")->text(), "Map legend");
    EXPECT_TRUE(child<QRadioButton>(d, "coding1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "legend3")->isChecked());
    testsupport::click(button(d, "Cancel"));
  });
}

TEST(PreferencesDialog, UncheckingDropLogoWithOkChangesTheRunOnly) {
  Settings h(kSettings);
  withPreferences(h, [](QWidget* d) {
    testsupport::click(child<QCheckBox>(d, "dropLogo"));
    testsupport::click(child<QRadioButton>(d, "copy2"));
    testsupport::click(button(d, "OK"));
  });
  EXPECT_EQ(five(h.prefs), "1 2 0 3 1");
  EXPECT_EQ(testsupport::readFileBytes(h.path()),
            std::vector<uint8_t>(kSettings, kSettings + std::strlen(kSettings))); // nothing written
}

TEST(PreferencesDialog, SaveThenCancelKeepsTheSavedValuesAndWritesTheFile) {
  Settings h;
  withPreferences(h, [](QWidget* d) {
    testsupport::click(child<QRadioButton>(d, "coding0"));
    testsupport::click(child<QRadioButton>(d, "legend2"));
    testsupport::click(child<QCheckBox>(d, "defineFrame"));
    testsupport::click(button(d, "&Save"));
    testsupport::click(button(d, "Cancel"));
  });
  EXPECT_EQ(five(h.prefs), "0 2 0 2 1");
  const std::vector<uint8_t> file = testsupport::readFileBytes(h.path());
  const std::string text(file.begin(), file.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26);
  EXPECT_EQ(text.substr(0, 20), "OptimizeCoding = 0\r\n");
  EXPECT_NE(text.find("DropLegend = 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("LogoFileBase = drop/logo\r\n"), std::string::npos);
  EXPECT_NE(text.find("StripLocation = 0\r\n"), std::string::npos); // the last line, after the texts
}

// A settings file that cannot be written (here a directory stands in its
// place) gives a message in Save; the dialog stays usable.
TEST(PreferencesDialog, SaveThatFailsSaysWhy) {
  Settings h;
  ASSERT_EQ(mkdir(h.path().c_str(), 0755), 0);
  const std::vector<std::string> before = h.dir.entries();
  withPreferences(h, [](QWidget* d) {
    testsupport::click(button(d, "&Save"));
    testsupport::click(button(d, "Cancel"));
  });
  const std::vector<std::string> texts = h.messages.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("The settings cannot be saved to "), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("quiltkit.inf: Is a directory. The file was left as it was."), std::string::npos) << texts[0];
  EXPECT_EQ(h.dir.entries(), before) << "no temporary file left";
}

TEST(PreferencesDialog, LoadShowsTheFileAtOnce) {
  Settings h;
  std::string settings = kSettings;
  settings.replace(settings.find("CopyOption = 0"), 14, "CopyOption = 1");
  testsupport::writeFileBytes(h.path(), std::vector<uint8_t>(settings.begin(), settings.end()));
  withPreferences(h, [](QWidget* d) {
    EXPECT_TRUE(child<QRadioButton>(d, "copy2")->isChecked()); // the start-up values
    testsupport::click(button(d, "&Load"));
    EXPECT_TRUE(child<QRadioButton>(d, "copy1")->isChecked()); // "Comments" only
    EXPECT_FALSE(child<QRadioButton>(d, "copy0")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "copy2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "dropLogo")->isChecked());
    EXPECT_EQ(child<QCheckBox>(d, "dropLogo")->text(), "Drop Logo"); // captions are not renewed
    testsupport::click(button(d, "Cancel"));
  });
  EXPECT_EQ(five(h.prefs), "1 1 1 3 1"); // Load acted at once; Cancel undoes nothing
}

} // namespace
