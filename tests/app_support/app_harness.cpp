// SPDX-License-Identifier: MIT
// The desktop program under test.
#include "app_support/app_harness.h"

#include <QMdiArea>
#include <QSettings>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "app/main_frame.h"
#include "app/program.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"

namespace testsupport {

namespace {

QString take(std::deque<QString>& answers) {
  if (answers.empty()) return {};
  QString answer = answers.front();
  answers.pop_front();
  return answer;
}

} // namespace

AppHarness::AppHarness(const std::string& settings, const std::vector<std::string>& files) {
  char current[PATH_MAX];
  previousDirectory_ = getcwd(current, sizeof current) != nullptr ? current : "/";
  if (!settings.empty()) {
    std::ofstream(dir_.path("quiltkit.inf"), std::ios::binary) << settings;
  }
  // The program's own settings (recent files) live in this test's directory.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.path("settings")));
  EXPECT_EQ(chdir(dir_.dir.c_str()), 0);
  setVariable("XDG_RUNTIME_DIR", dir_.dir); // the instance socket stays in this test
  // The user's configuration folder, where the settings file goes without one in the start directory.
  setVariable("XDG_CONFIG_HOME", dir_.path("config"));
  // Views start at 1:1 here unless a test turns "Fit Large Images" on (or
  // removes the key, to see the default of a user who never set it).
  QSettings().setValue("fitLargeImages", false);
  app_ = std::make_unique<CQuiltkitApp>();
  realSaveDialog = app_->m_fileDialogs.save;
  realOpenDialog = app_->m_fileDialogs.open;
  app_->m_fileDialogs.open = [this](QWidget*) { return take(openAnswers); };
  app_->m_fileDialogs.save = [this](QWidget*, const QString&, const QString& proposed) {
    proposedSavePaths.push_back(proposed);
    return take(saveAnswers);
  };
  started_ = startProgram(*app_, files);
}

AppHarness::~AppHarness() {
  for (CDibDoc* doc : app_->documents()) doc->setModified(false);
  if (app_->mainFrame() != nullptr) app_->mainFrame()->mdiArea()->closeAllSubWindows();
  flushDeletes();
  app_.reset();
  flushDeletes();
  EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
  // The environment as it was: later tests must not name this test's removed folders.
  for (const auto& [name, value] : previousVariables_) {
    if (value.has_value())
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  EXPECT_TRUE(noJpegLibraryMapped());
}

void AppHarness::setVariable(const char* name, const std::string& value) {
  const char* previous = std::getenv(name);
  previousVariables_.emplace_back(name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

CMainFrame& AppHarness::frame() { return *app_->mainFrame(); }

CDibDoc* AppHarness::open(const std::string& fixture) {
  copyFixture(fixture, dir_.path(fixture));
  return app_->openFile(dir_.path(fixture));
}

CDibView* AppHarness::activeView() { return frame().activeView(); }

} // namespace testsupport
