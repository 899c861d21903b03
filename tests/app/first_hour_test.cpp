// SPDX-License-Identifier: MIT
// What a new user meets first: new windows as large as their image, save
// dialogs that add ".jpg" and never propose the photo itself, the recent
// list without dead files, numbered windows, Add Frame on a pasted image,
// and the hint on arithmetic coding.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <cstdio>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "app_support/app_harness.h"
#include "qt_support/gui_harness.h"
#include "qt_support/gui_judges.h"
#include "transform/drivers.h"

namespace {

using testsupport::AppHarness;

// A grey canvas of width x height (a crop larger than a small fixture) at `name`.
std::string canvas(AppHarness& h, const std::string& name, int width, int height) {
  // Every call copies the 100x75 fixture over small.jpg and crops from it, writing with Huffman
  // coding and no markers copied; the test expects cropJpegFile to return 1 for the written crop.
  testsupport::copyFixture("ff420_100x75_q2.jpg", h.path("small.jpg"));
  const std::string path = h.path(name);
  EXPECT_EQ(transform::cropJpegFile(h.path("small.jpg").c_str(), path.c_str(), {0, 0, width, height}, "",
                                    transform::WriteOptions{.coding = transform::CodingMethod::Huffman,
                                                            .copyMode = transform::MarkerCopyMode::CopyNone}),
            1);
  return path;
}

// Matches the button by its visible text, so it returns null when no button reads exactly "OK";
// callers hand the result straight to click.
QPushButton* okButton(QWidget* dialog) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == "OK") return b;
  return nullptr;
}

// openFile is asked first and a refusal gives null; processing events afterwards lets the new
// subwindow be laid out and activated before activeView is read.
CDibView* openPath(AppHarness& h, const std::string& path) {
  if (h.app().openFile(path) == nullptr) return nullptr;
  QApplication::processEvents();
  return h.activeView();
}

// A scroll range of zero in both directions means the viewport holds the whole image at the
// current zoom, with nothing left to scroll to.
bool showsWholeImage(CDibView* view) {
  return view->horizontalScrollBar()->maximum() == 0 && view->verticalScrollBar()->maximum() == 0;
}

TEST(FirstHour, NewWindowsAreAsLargeAsTheirImageWithinTheArea) {
  AppHarness h;
  // Removing the key, rather than setting it, leaves whatever a fresh user would get even when an
  // earlier run stored a value.
  QSettings().remove("fitLargeImages"); // the default: on
  h.frame().resize(1200, 900);
  // The resize takes effect only once events run, so the area's viewport size is read after this.
  QApplication::processEvents();
  const QSize area = h.frame().mdiArea()->viewport()->size();

  // Small and medium images: shown whole at 1:1 in a window not much larger than they are.
  for (QSize image : {QSize(17, 17), QSize(320, 240), QSize(area.width() / 2, area.height() / 2)}) {
    // Each file name carries the width, so each pass opens a separate document rather than reusing
    // the previous one.
    CDibView* view =
        openPath(h, canvas(h, "c" + std::to_string(image.width()) + ".jpg", image.width(), image.height()));
    ASSERT_NE(view, nullptr);
    // The view's parent is the MDI subwindow that holds it, which is where maximized state and
    // geometry live.
    auto* window = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0) << image.width();
    EXPECT_TRUE(showsWholeImage(view)) << image.width();
    EXPECT_FALSE(window->isMaximized());
    // The 17x17 image is left out of this size check; for 320x240 the viewport may be at most
    // 324x244.
    if (image.width() >= 320) { // no larger than the image and the window's frame
      EXPECT_LE(view->viewport()->width(), image.width() + 4) << image.width();
      EXPECT_LE(view->viewport()->height(), image.height() + 4) << image.width();
    }
    // The window's geometry must lie wholly inside a rectangle at the area's origin with the
    // area's size, so no part is placed off screen.
    EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(window->geometry())) << image.width();
  }
  // Cascaded: each window right of and below the one before.
  const QList<QMdiSubWindow*> windows = h.frame().mdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 3);
  EXPECT_GT(windows[1]->x(), windows[0]->x());
  EXPECT_GT(windows[2]->y(), windows[1]->y());

  // Larger than the area with others open: the free part of the area, fitted (the default).
  CDibView* large = openPath(h, canvas(h, "large.jpg", area.width() * 2, area.height() * 2));
  ASSERT_NE(large, nullptr);
  // A zoom below 1 together with nothing to scroll shows the image was scaled down to fit the
  // window.
  EXPECT_LT(large->zoom(), 1.0);
  EXPECT_TRUE(showsWholeImage(large));
  EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(large->parentWidget())->isMaximized());
}

TEST(FirstHour, AnImageLargerThanTheAreaStartsMaximizedWhenItIsTheOnlyWindow) {
  AppHarness h;
  QSettings().remove("fitLargeImages"); // the default: on
  h.frame().resize(1000, 700);
  QApplication::processEvents();
  const QSize area = h.frame().mdiArea()->viewport()->size();
  // 400 and 300 pixels beyond the area make sure it cannot be shown at 1:1.
  CDibView* view = openPath(h, canvas(h, "large.jpg", area.width() + 400, area.height() + 300));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(view->parentWidget())->isMaximized());
  EXPECT_LT(view->zoom(), 1.0);
  EXPECT_TRUE(showsWholeImage(view));
}

// Runs Save Frame As through the program's own dialog, typing `typed` as
// the name; returns the name the dialog proposed.
QString saveFrameTyping(AppHarness& h, const QString& typed) {
  // The save hook is replaced by the harness's real dialog so the program's own QFileDialog
  // appears and the callback below can read and fill it.
  h.app().m_fileDialogs.save = h.realSaveDialog;
  QString proposed;
  // Registered before runCommand, because the command blocks inside the modal dialog until this
  // callback answers it.
  testsupport::whenModal([&](QWidget* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->nameFilters().contains("All Files (*)"));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Read before setText, so it holds the name the program proposed and not the typed one.
    proposed = name->text();
    name->setText(typed);
    QTest::keyClick(name, Qt::Key_Return);
  });
  h.frame().runCommand(ID_FILE_SAVE_COPY_AS);
  return proposed;
}

TEST(FirstHour, SaveFrameAsProposesAFreshNameAndAddsTheExtension) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_100x75_q2.jpg"), nullptr);
  testsupport::defineFrameThroughDialog(h.activeView(), 64, 48, 16, 16);
  // The proposal is the source's base name plus the frame's 64x48 size; the typed "crop1" has no
  // extension.
  EXPECT_EQ(saveFrameTyping(h, "crop1"), "ff420_100x75_q2_64x48.jpg");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(h.path("crop1.jpg"))));
  // No file under the bare name, so the extension was added to the typed name rather than a file
  // being written as typed.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(h.path("crop1"))));
  EXPECT_EQ(testsupport::judgeWritten(h.path("crop1.jpg")).width, 64);
  // The proposed name exists now: the next proposal is numbered.
  testsupport::copyFixture("gray_17x17.jpg", h.path("ff420_100x75_q2_64x48.jpg"));
  // With the plain proposal taken, "-2" goes between the base name and the extension.
  EXPECT_EQ(saveFrameTyping(h, "crop2.jpg"), "ff420_100x75_q2_64x48-2.jpg");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(h.path("crop2.jpg"))));
}

TEST(FirstHour, SaveProjectAsAddsTheExtension) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_100x75_q2.jpg"), nullptr);
  // The Add Frame dialog is accepted as it stands, so exactly one frame is in the list before the
  // project is saved.
  testsupport::whenModal([](QWidget* d) { testsupport::click(okButton(d)); }); // Add Frame
  h.frame().runCommand(ID_ADD_FRAME);
  ASSERT_EQ(h.app().m_frameList.count(), 1);
  h.app().m_fileDialogs.save = h.realSaveDialog;
  // The layout dialog comes first and its OK brings up the save dialog, so the inner callback is
  // registered before that click.
  testsupport::whenModal([&h](QWidget* layout) {
    testsupport::whenModal([&h](QWidget* d) {
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // A full path without an extension, to show the extension is added here too.
      name->setText(QString::fromStdString(h.path("project")));
      QTest::keyClick(name, Qt::Key_Return);
    });
    testsupport::click(okButton(layout)); // the layout dialog
  });
  h.frame().runCommand(ID_SAVE_PROJECT);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(h.path("project.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(h.path("project"))));
}

TEST(FirstHour, TheOpenDialogOffersJpegFilesOfEveryExtensionAndLetterCase) {
  AppHarness h;
  // Three extensions besides jpg and mixed letter case; notes.txt is the one file the filter must
  // leave out.
  const char* jpegs[] = {"a.jpg", "B.JPG", "c.Jpeg", "d.jpe", "e.JFIF"};
  for (const char* name : jpegs) testsupport::copyFixture("gray_17x17.jpg", h.path(name));
  testsupport::writeFileBytes(h.path("notes.txt"), {'x'});
  h.app().m_fileDialogs.open = h.realOpenDialog;
  QStringList offered;
  testsupport::whenModal([&](QWidget* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    // The listing of the scratch directory fills in asynchronously, so the wait below allows up to
    // 5 seconds for at least five rows.
    dialog->setDirectory(QString::fromStdString(h.dir().dir));
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(view->rootIndex()) >= 5, true, 5000);
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      const QModelIndex index = model->index(row, 0, view->rootIndex());
      const QString name = index.data().toString();
      const bool folder = QFileInfo(QString::fromStdString(h.path(name.toStdString()))).isDir();
      // A row counts only if it is a file and enabled, which holds whether filtered files are
      // hidden or shown greyed out.
      if (!folder && (model->flags(index) & Qt::ItemIsEnabled)) offered << name;
    }
    // Rejecting the dialog opens nothing, so runCommand returns with no document.
    dialog->reject();
  });
  h.frame().runCommand(ID_FILE_OPEN);
  offered.sort();
  // The sort is by character code, so the uppercase B.JPG comes before a.jpg.
  EXPECT_EQ(offered, (QStringList{"B.JPG", "a.jpg", "c.Jpeg", "d.jpe", "e.JFIF"}));
}

TEST(FirstHour, ARecentFileThatNoLongerOpensLeavesTheList) {
  AppHarness h;
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  ASSERT_EQ(h.frame().recentFiles().size(), 2);
  // All windows are closed and their deletions flushed before the file is removed, so no open
  // document still holds it.
  h.frame().mdiArea()->closeAllSubWindows();
  testsupport::flushDeletes();
  ASSERT_EQ(std::remove(h.path("gray_17x17.jpg").c_str()), 0);
  h.frame().updateCommands();
  QAction* entry = nullptr; // the recent-file entry of the deleted file
  // The first menu of the no-document state is File; recent entries carry the file's full path in
  // their data.
  for (QAction* a : h.frame().menus(false).front()->actions())
    if (a->data().toString().endsWith("gray_17x17.jpg")) entry = a;
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  // The failed open gives exactly one message, and only the dead path leaves the list; the other
  // file stays.
  EXPECT_EQ(h.messages.texts(), std::vector<std::string>{"Cannot load image"});
  EXPECT_EQ(h.frame().recentFiles(), QStringList{QString::fromStdString(h.path("ff420_17x17_q5.jpg"))});
}

TEST(FirstHour, WindowsOfOneDocumentAreNumbered) {
  AppHarness h;
  ASSERT_NE(h.open("gray_17x17.jpg"), nullptr);
  QMdiArea* area = h.frame().mdiArea();
  // With a single window the title is the plain file name, without a number.
  EXPECT_EQ(area->subWindowList()[0]->windowTitle(), "gray_17x17.jpg");
  h.frame().runCommand(ID_WINDOW_NEW);
  QApplication::processEvents();
  QStringList titles;
  for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) titles << w->windowTitle();
  EXPECT_EQ(titles, (QStringList{"gray_17x17.jpg:1", "gray_17x17.jpg:2"}));
  // The new window becomes active, so the main window's title names it with its number.
  EXPECT_TRUE(h.frame().windowTitle().endsWith("gray_17x17.jpg:2"));
  // The Window menu lists them with their numbers.
  emit h.frame().windowMenu()->aboutToShow();
  QStringList entries;
  for (QAction* a : h.frame().windowMenu()->actions())
    if (a->property("windowEntry").toBool() && !a->isSeparator()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{"&1 gray_17x17.jpg:1", "&2 gray_17x17.jpg:2"}));
  // One window left: its plain name again.
  area->subWindowList(QMdiArea::CreationOrder)[1]->close();
  testsupport::flushDeletes();
  QApplication::processEvents(); // the captions follow once the window is gone
  EXPECT_EQ(area->subWindowList()[0]->windowTitle(), "gray_17x17.jpg");
}

TEST(FirstHour, AddFrameIsDisabledForAPastedImageAndSaysWhy) {
  AppHarness h;
  ASSERT_NE(h.open("ff420_17x17_q5.jpg"), nullptr);
  h.frame().updateCommands();
  EXPECT_TRUE(h.frame().action(ID_ADD_FRAME)->isEnabled());
  // Copy then Paste replaces the image with the clipboard's, which marks the document modified.
  h.frame().runCommand(ID_EDIT_COPY);
  h.frame().runCommand(ID_EDIT_PASTE);
  ASSERT_TRUE(h.frame().activeDocument()->isModified());
  h.frame().updateCommands();
  QAction* add = h.frame().action(ID_ADD_FRAME);
  EXPECT_FALSE(add->isEnabled());
  EXPECT_TRUE(add->statusTip().contains("pasted")) << add->statusTip().toStdString();
  // Calling the handler directly bypasses the disabled action; it must still leave the frame list
  // empty.
  h.app().OnAddFrame(); // even when reached another way
  EXPECT_EQ(h.app().m_frameList.count(), 0);
}

TEST(FirstHour, ThePreferencesExplainWhatArithmeticCodingCosts) {
  AppHarness h;
  testsupport::whenModal([](QWidget* d) {
    // Found by object name, so a change of the button's text is caught by the check that follows.
    auto* arithmetic = d->findChild<QRadioButton*>("coding2");
    ASSERT_NE(arithmetic, nullptr);
    EXPECT_EQ(arithmetic->text(), "Arithmetic");
    EXPECT_TRUE(arithmetic->toolTip().contains("viewers")) << arithmetic->toolTip().toStdString();
    // Escape dismisses the dialog, which lets runCommand return.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  h.frame().runCommand(ID_PREFERENCES);
}

} // namespace
