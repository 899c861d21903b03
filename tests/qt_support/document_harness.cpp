// SPDX-License-Identifier: MIT
// Documents and views shown in a plain MDI area, with the options the
// program would hand them.
#include "qt_support/document_harness.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <unistd.h>

#include <climits>
#include <fstream>

#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/document_prompts.h"
#include "platform/widgets/qt_message_box.h"
#include "project/drop_paths.h"
#include "project/settings_file.h"

namespace testsupport {

// Saves the working directory and moves into the scratch directory, so relative paths opened by
// documents resolve there. A settings file is written and read only when text is given; otherwise
// the defaults feed the options.
DocumentHarness::DocumentHarness(const std::string& settings) : area_(std::make_unique<QMdiArea>()) {
  char current[PATH_MAX];
  // When getcwd fails, "/" is restored at the end instead.
  previousDirectory_ = getcwd(current, sizeof current) != nullptr ? current : "/";
  EXPECT_EQ(chdir(dir_.dir.c_str()), 0);
  project::Preferences prefs;
  if (!settings.empty()) {
    std::ofstream(dir_.path("quiltkit.inf"), std::ios::binary) << settings;
    project::ReadSettingsFile(dir_.path("quiltkit.inf"), prefs);
  }
  options.write = project::writeOptions(prefs);
  options.DropLogo = prefs.DropLogo;
  options.DropLegend = prefs.DropLegend;
  options.DefineFrame = prefs.DefineFrame;
  // The drop paths come from the scratch directory and the preferences read above.
  options.m_szDropPath = project::makeDropPaths(project::startDirectory(dir_.dir), prefs);
  area_->resize(1000, 800);
  area_->show();
}

DocumentHarness::~DocumentHarness() {
  // Marking each document unmodified lets the windows close without a save question.
  for (QMdiSubWindow* sub : area_->subWindowList())
    if (auto* view = qobject_cast<CDibView*>(sub->widget())) view->document()->setModified(false);
  area_->closeAllSubWindows();
  area_.reset();
  // Deletions deferred while the windows closed are run before the working directory is restored.
  flushDeletes();
  EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
}

CDibDoc* DocumentHarness::open(const std::string& fixture) {
  // The fixture is copied into the scratch directory, so the document works on a copy.
  copyFixture(fixture, dir_.path(fixture));
  return openFile(dir_.path(fixture));
}

CDibDoc* DocumentHarness::openFile(const std::string& path, QSize fitRoom) {
  const std::shared_ptr<CDibDoc> doc = CDibDoc::create(options);
  // When the open fails, its result is shown over the area and no view is made.
  if (!gui::showResult(area_.get(), doc->openFile(path, fitRoom))) return nullptr;
  // Load failures reported after the open are shown as message boxes over the area.
  QObject::connect(doc.get(), &CDibDoc::loadFailed, area_.get(),
                   [this](const platform::Message& message) { platform::showMessage(area_.get(), message); });
  newWindow(doc.get());
  return doc.get();
}

CDibView* DocumentHarness::newWindow(CDibDoc* doc) {
  // The view gets a shared pointer to the document, which keeps it alive after the local `doc` in
  // openFile ends.
  auto* view = new CDibView(doc->shared_from_this());
  // The last frame and zoom texts are kept for tests to check.
  QObject::connect(view, &CDibView::frameTextChanged, [this](const QString& text) { frameText_ = text; });
  QObject::connect(view, &CDibView::zoomChanged, [this](const QString& text) { zoomText_ = text; });
  QMdiSubWindow* sub = area_->addSubWindow(view);
  // Closing a window deletes it, which the destructor relies on when it closes them all.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->resize(640, 480);
  sub->show();
  area_->setActiveSubWindow(sub);
  view->activate();
  return view;
}

} // namespace testsupport
