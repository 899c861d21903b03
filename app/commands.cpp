// SPDX-License-Identifier: MIT
// What the commands do: a handler and an update function by command id, and
// running them for the main window.
#include "app/commands.h"

#include <QAction>
#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/dib_view.h"
#include "gui/widgets/redactions_dialog.h"

namespace {

using Target = CommandTarget;

constexpr const char* kNoBorder = "No uniform border found"; // Trim Borders left the whole image
// Set as Add Frame's status tip while the active document is pasted. Otherwise enableAddFrame puts
// back the plain "Add Frame".
constexpr const char* kAddFramePasted = "Add Frame: not for a pasted image, which has no JPEG file on disk";

// A menu text from the preferences replaces the item's own text when it is not empty.
void setTextOr(QAction* action, const std::string& preference, const char* text) {
  // The preference text is used as it stands, so any "&" mnemonic has to be part of it. With an
  // empty LogoMenu the item reads "Drop &Logo".
  action->setText(preference.empty() ? QString::fromUtf8(text) : QString::fromStdString(preference));
}

// With no document the check mark and text are left as they were; updateCommands has already
// disabled the action, since legends are Document commands. Legend numbers 0 to 3 check exactly
// one of the four items, and any other value checks none.
void updateLegend(const CommandContext& c, QAction* a, int legend, const char* text) {
  if (c.doc == nullptr) return;
  a->setChecked(c.doc->m_nDropLegend == legend);
  setTextOr(a, project::legendMenu(*c.app, legend), text);
}

// Handlers and update functions, one line each.
void fileNew(const CommandContext& c) { c.app->fileNew(); }
void fileOpen(const CommandContext& c) { c.app->fileOpen(); }
void fileClose(const CommandContext& c) { c.frame->closeDocument(c.doc); }
void saveCopyAs(const CommandContext& c) { c.app->saveFrameAs(c.doc); }
void saveFrameQuickly(const CommandContext& c) { c.app->saveFrameQuickly(c.doc); }
// The second argument is the direction: +1 for the next photo, -1 for the previous one.
void nextPhoto(const CommandContext& c) { c.app->showNeighbourPhoto(c.view, 1); }
void previousPhoto(const CommandContext& c) { c.app->showNeighbourPhoto(c.view, -1); }
// Toggles by reading the current setting and writing back its opposite; checkKeepFrame shows the
// same value.
void keepFrame(const CommandContext& c) { c.app->setKeepFrame(!c.app->keepFrame()); }
void checkKeepFrame(const CommandContext& c, QAction* a) { a->setChecked(c.app->keepFrame()); }
void printSetup(const CommandContext& c) { c.app->printSetup(); }
void print(const CommandContext& c) { c.view->print(c.app->printer()); }
void printPreview(const CommandContext& c) { c.view->printPreview(c.app->printer()); }
void appExit(const CommandContext& c) { c.frame->close(); }
void appAbout(const CommandContext& c) { c.app->about(); }
void preferences(const CommandContext& c) { c.app->OnPreferences(); }
void addFrame(const CommandContext& c) { c.app->OnAddFrame(); }
void showFrameList(const CommandContext& c) { c.app->OnShowFrameList(); }
void saveProject(const CommandContext& c) { c.app->OnSaveProject(); }
void blockGrid(const CommandContext& c) { c.app->toggleBlockGrid(); }
void endpointSnap(const CommandContext& c) { c.app->toggleEndpointSnap(); }
void dropLogo(const CommandContext& c) { c.doc->toggleDropLogo(); }
void noLegend(const CommandContext& c) { c.doc->setDropLegend(0); }
void legend1(const CommandContext& c) { c.doc->setDropLegend(1); }
void legend2(const CommandContext& c) { c.doc->setDropLegend(2); }
void legend3(const CommandContext& c) { c.doc->setDropLegend(3); }
void editCopy(const CommandContext& c) { c.view->copy(); }
void editPaste(const CommandContext& c) { c.app->pasteImage(); }
void moveFrame(const CommandContext& c) { c.view->moveFrame(); }
void defineFrame(const CommandContext& c) { c.view->defineFrame(); }
void saveFrame(const CommandContext& c) { c.app->saveFrameAs(c.doc); }
// Shows a hidden toolbar and hides a visible one. The check mark is read with isHidden, which is
// false for a toolbar not hidden explicitly even while its window is not yet shown.
void toggleToolBar(const CommandContext& c) { c.frame->toolBar()->setVisible(!c.frame->toolBar()->isVisible()); }
void toggleStatusBar(const CommandContext& c) { c.frame->statusBar()->setVisible(!c.frame->statusBar()->isVisible()); }
void windowNew(const CommandContext& c) { c.app->newWindow(c.doc); }
void cascade(const CommandContext& c) { c.frame->mdiArea()->cascadeSubWindows(); }
// The fit-large-images preference goes along so the views can be fitted as the layout changes.
void tabbedView(const CommandContext& c) { c.frame->setTabbedView(!c.frame->isTabbedView(), c.app->fitLargeImages()); }
void tile(const CommandContext& c) { c.frame->mdiArea()->tileSubWindows(); }
void arrange(const CommandContext& c) { c.frame->arrangeIcons(); }
void nextPane(const CommandContext& c) { c.frame->mdiArea()->activateNextSubWindow(); }
void previousPane(const CommandContext& c) { c.frame->mdiArea()->activatePreviousSubWindow(); }

void zoomIn(const CommandContext& c) { c.view->zoomIn(); }
void zoomOut(const CommandContext& c) { c.view->zoomOut(); }
void zoomActual(const CommandContext& c) { c.view->zoomActual(); }
void zoomFit(const CommandContext& c) { c.view->zoomToFit(); }
void fitLargeImages(const CommandContext& c) { c.app->setFitLargeImages(!c.app->fitLargeImages()); }
void snapInward(const CommandContext& c) { c.app->setSnapFrameInward(!c.app->snapFrameInward()); }
void trimBorders(const CommandContext& c) {
  // Success gives no message. Only a false result, meaning no uniform border, puts the note in the
  // status bar.
  if (!c.view->trimBorders()) c.frame->statusBar()->showMessage(kNoBorder);
}
void redactFrame(const CommandContext& c) { c.view->redactFrame(); }
void showRedactions(const CommandContext& c) {
  // A modal dialog on the stack with the main window as parent. exec blocks until it is closed.
  CRedactionsDlg dialog(c.view->sharedDocument(), c.frame);
  dialog.exec();
}
void applyExif(const CommandContext& c) { c.app->setApplyExifOrientation(!c.app->applyExifOrientation()); }

// Turns what the document shows; the active view hands its carried-over frame on.
void turn(const CommandContext& c, transform::Orientation step, gui::EditKind kind) {
  // A Document command can run with no active view; the document then turns by itself, without the
  // EditKind. With a view, the view turns and is activated again afterwards.
  if (c.view == nullptr) {
    c.doc->turn(step);
    return;
  }
  c.view->turn(step, kind);
  c.view->activate();
}
// A quarter turn counterclockwise is a 270° clockwise transform, and Rotate Right uses the 90°
// one.
void rotateLeft(const CommandContext& c) { turn(c, transform::TransformRot270, gui::EditKind::RotateLeft); }
void rotateRight(const CommandContext& c) { turn(c, transform::TransformRot90, gui::EditKind::RotateRight); }
void rotate180(const CommandContext& c) { turn(c, transform::TransformRot180, gui::EditKind::Rotate180); }
void flipHorizontal(const CommandContext& c) { turn(c, transform::TransformFlipH, gui::EditKind::FlipHorizontal); }
void flipVertical(const CommandContext& c) { turn(c, transform::TransformFlipV, gui::EditKind::FlipVertical); }
void resetOrientation(const CommandContext& c) {
  // The step is the inverseOrientation of the document's orientation, read before the turn, and it
  // is applied as a single ResetOrientation edit.
  turn(c, transform::inverseOrientation(c.doc->orientation()), gui::EditKind::ResetOrientation);
}
// Undo and Redo take back or do again a step of the document; the active view shows its frame.
void editUndo(const CommandContext& c) {
  // Undo acts on the document; activating the view afterwards makes it show the restored frame.
  c.doc->undo();
  if (c.view != nullptr) c.view->activate();
}
void editRedo(const CommandContext& c) {
  c.doc->redo();
  if (c.view != nullptr) c.view->activate();
}
// Replaces the default enable with the history's own test. For example, an undoText of "Undo Trim"
// shows as "&Undo Trim" with U as mnemonic, and with no document the item reads "&Undo", disabled.
void updateUndo(const CommandContext& c, QAction* a) {
  a->setEnabled(c.doc != nullptr && c.doc->history().canUndo());
  a->setText(QString::fromStdString(c.doc != nullptr ? c.doc->history().undoText() : "Undo").prepend('&'));
}
void updateRedo(const CommandContext& c, QAction* a) {
  a->setEnabled(c.doc != nullptr && c.doc->history().canRedo());
  a->setText(QString::fromStdString(c.doc != nullptr ? c.doc->history().redoText() : "Redo").prepend('&'));
}

void checkFitLargeImages(const CommandContext& c, QAction* a) { a->setChecked(c.app->fitLargeImages()); }
void checkTabbedView(const CommandContext& c, QAction* a) { a->setChecked(c.frame->isTabbedView()); }
// Save Project is an App command and would otherwise always be enabled; here it needs at least one
// entry in the frame list.
void enableSaveProject(const CommandContext& c, QAction* a) { a->setEnabled(c.app->m_frameList.count() > 0); }
void checkSnapInward(const CommandContext& c, QAction* a) { a->setChecked(c.app->snapFrameInward()); }
void checkApplyExif(const CommandContext& c, QAction* a) { a->setChecked(c.app->applyExifOrientation()); }
// Overrides the default enable, which needs only a document: the document must also report that it
// can turn.
void enableTurn(const CommandContext& c, QAction* a) { a->setEnabled(c.doc != nullptr && c.doc->canTurn()); }
void enableTrimBorders(const CommandContext& c, QAction* a) { a->setEnabled(c.doc != nullptr && c.doc->hasBitmap()); }
void checkBlockGrid(const CommandContext& c, QAction* a) { a->setChecked(c.app->m_bBlockGrid != 0); }
void checkEndpointSnap(const CommandContext& c, QAction* a) { a->setChecked(c.app->m_bEndpointSnap != 0); }
// Checks with isHidden, as toggleToolBar's note explains, so the mark does not drop while the main
// window is not yet shown.
void checkToolBar(const CommandContext& c, QAction* a) { a->setChecked(!c.frame->toolBar()->isHidden()); }
void checkStatusBar(const CommandContext& c, QAction* a) { a->setChecked(!c.frame->statusBar()->isHidden()); }
void checkDropLogo(const CommandContext& c, QAction* a) {
  if (c.doc == nullptr) return;
  a->setChecked(c.doc->m_bDropLogo != 0);
  setTextOr(a, c.app->LogoMenu, "Drop &Logo");
}
void checkNoLegend(const CommandContext& c, QAction* a) { updateLegend(c, a, 0, "&No Legend"); }
void checkLegend1(const CommandContext& c, QAction* a) { updateLegend(c, a, 1, "Drop Legend &1"); }
void checkLegend2(const CommandContext& c, QAction* a) { updateLegend(c, a, 2, "Drop Legend &2"); }
void checkLegend3(const CommandContext& c, QAction* a) { updateLegend(c, a, 3, "Drop Legend &3"); }
// Add Frame is an App command, which the default update always enables. This update disables it
// with no document, or with a pasted one, and puts the reason in the status tip.
void enableAddFrame(const CommandContext& c, QAction* a) {
  const bool pasted = c.doc != nullptr && c.doc->isPasted(); // it has no file on disk
  a->setEnabled(c.doc != nullptr && !pasted);
  a->setStatusTip(pasted ? kAddFramePasted : "Add Frame");
}
// Shared by Redact Frame and Redactions: both need a decoded bitmap and a document that is not
// pasted.
void enableRedact(const CommandContext& c, QAction* a) {
  a->setEnabled(c.doc != nullptr && c.doc->hasBitmap() && !c.doc->isPasted()); // a redaction is cut from the file
}
void enableCopy(const CommandContext& c, QAction* a) { a->setEnabled(c.doc != nullptr && c.doc->hasBitmap()); }
// Ignores the context. Whether Paste is enabled depends only on the static check.
void enablePaste(const CommandContext&, QAction* a) { a->setEnabled(CDibView::canPaste()); }

using CommandHandler = void (*)(const CommandContext& context);
using CommandUpdate = void (*)(const CommandContext& context, QAction* action);

// What a command does.
struct CommandHandling {
  int id;               // command id (command_ids.h)
  CommandTarget target; // who handles it
  // With a null handler, updateCommands disables the action and runCommand does nothing.
  CommandHandler run;   // the handler, or null for a command nothing handles
  CommandUpdate update; // extra update (check mark, text), or null
};

// Searched in order by id. runCommand stops at the first entry with a handler, and updateCommands
// visits every entry, skipping ids with no action. Each update function runs after the default
// enable, so it can override it.
const CommandHandling kHandling[] = {
    // id, target, handler, update
    {ID_FILE_NEW, Target::App, fileNew, nullptr},
    {ID_FILE_OPEN, Target::App, fileOpen, nullptr},
    {ID_FILE_CLOSE, Target::Document, fileClose, nullptr},
    {ID_FILE_SAVE_COPY_AS, Target::Document, saveCopyAs, nullptr},
    {ID_FILE_SAVE_FRAME, Target::Document, saveFrameQuickly, nullptr},
    {ID_PREFERENCES, Target::App, preferences, nullptr},
    {ID_FILE_PRINT, Target::View, print, nullptr},
    {ID_FILE_PRINT_PREVIEW, Target::View, printPreview, nullptr},
    {ID_FILE_PRINT_SETUP, Target::App, printSetup, nullptr},
    {ID_APP_EXIT, Target::App, appExit, nullptr},
    {ID_ADD_FRAME, Target::App, addFrame, enableAddFrame},
    {ID_SHOW_FRAME_LIST, Target::App, showFrameList, nullptr},
    {ID_SAVE_PROJECT, Target::App, saveProject, enableSaveProject},
    {ID_DROP_LOGO, Target::Document, dropLogo, checkDropLogo},
    {ID_NO_LEGEND, Target::Document, noLegend, checkNoLegend},
    {ID_DROP_LEGEND1, Target::Document, legend1, checkLegend1},
    {ID_DROP_LEGEND2, Target::Document, legend2, checkLegend2},
    {ID_DROP_LEGEND3, Target::Document, legend3, checkLegend3},
    {ID_ENDPOINT_SNAP, Target::App, endpointSnap, checkEndpointSnap},
    {ID_EDIT_UNDO, Target::Document, editUndo, updateUndo},
    {ID_EDIT_REDO, Target::Document, editRedo, updateRedo},
    {ID_EDIT_COPY, Target::View, editCopy, enableCopy},
    {ID_EDIT_PASTE, Target::App, editPaste, enablePaste},
    {ID_VIEW_TOOLBAR, Target::App, toggleToolBar, checkToolBar},
    {ID_VIEW_STATUS_BAR, Target::App, toggleStatusBar, checkStatusBar},
    {ID_BLOCK_GRID, Target::App, blockGrid, checkBlockGrid},
    {ID_ZOOM_IN, Target::View, zoomIn, nullptr},
    {ID_ZOOM_OUT, Target::View, zoomOut, nullptr},
    {ID_ZOOM_ACTUAL, Target::View, zoomActual, nullptr},
    {ID_ZOOM_FIT, Target::View, zoomFit, nullptr},
    {ID_FIT_LARGE_IMAGES, Target::App, fitLargeImages, checkFitLargeImages},
    {ID_APPLY_EXIF_ORIENTATION, Target::App, applyExif, checkApplyExif},
    {ID_ROTATE_LEFT, Target::Document, rotateLeft, enableTurn},
    {ID_ROTATE_RIGHT, Target::Document, rotateRight, enableTurn},
    {ID_ROTATE_180, Target::Document, rotate180, enableTurn},
    {ID_FLIP_HORIZONTAL, Target::Document, flipHorizontal, enableTurn},
    {ID_FLIP_VERTICAL, Target::Document, flipVertical, enableTurn},
    {ID_RESET_ORIENTATION, Target::Document, resetOrientation, enableTurn},
    {ID_TRIM_BORDERS, Target::View, trimBorders, enableTrimBorders},
    {ID_REDACT_FRAME, Target::View, redactFrame, enableRedact},
    {ID_REDACTIONS, Target::View, showRedactions, enableRedact},
    {ID_NEXT_PHOTO, Target::View, nextPhoto, nullptr},
    {ID_PREVIOUS_PHOTO, Target::View, previousPhoto, nullptr},
    {ID_KEEP_FRAME, Target::App, keepFrame, checkKeepFrame},
    {ID_SNAP_INWARD, Target::App, snapInward, checkSnapInward},
    {ID_WINDOW_NEW, Target::Document, windowNew, nullptr},
    {ID_WINDOW_CASCADE, Target::App, cascade, nullptr},
    {ID_WINDOW_TILE, Target::App, tile, nullptr},
    {ID_TABBED_VIEW, Target::App, tabbedView, checkTabbedView},
    {ID_WINDOW_ARRANGE, Target::App, arrange, nullptr},
    {ID_NEXT_PANE, Target::App, nextPane, nullptr},
    {ID_PREV_PANE, Target::App, previousPane, nullptr},
    {ID_APP_ABOUT, Target::App, appAbout, nullptr},
    {ID_MOVE_FRAME, Target::View, moveFrame, nullptr},
    {ID_DEFINE_FRAME, Target::View, defineFrame, nullptr},
    {ID_SAVE_FRAME, Target::Document, saveFrame, nullptr},
};

// The context of the main window as it stands.
CommandContext contextOf(CQuiltkitApp& app) {
  // Built fresh for every signal, so the document and view are the ones active at that moment.
  CMainFrame* frame = app.mainFrame();
  return {frame, &app, frame->activeDocument(), frame->activeView()};
}

} // namespace

// An unknown id, or an entry whose target is missing, does nothing and reports nothing.
// CommandTarget::None is never reachable here.
void runCommand(const CommandContext& c, int id) {
  for (const CommandHandling& command : kHandling) {
    if (command.id != id || command.run == nullptr) continue;
    // For example, Rotate Left with no active document is not run at all, and Copy with a document
    // but no active view is not run either.
    const bool reachable = command.target == CommandTarget::App ||
                           (command.target == CommandTarget::Document && c.doc) ||
                           (command.target == CommandTarget::View && c.view);
    if (reachable) command.run(c);
    return;
  }
}

void updateCommands(const CommandContext& c) {
  for (const CommandHandling& command : kHandling) {
    QAction* a = c.frame->action(command.id);
    if (a == nullptr) continue;
    // The default enable: a handler is needed, plus a document for Document commands and a view
    // for View commands.
    bool enabled = command.run != nullptr;
    if (command.target == CommandTarget::Document) enabled = enabled && c.doc != nullptr;
    if (command.target == CommandTarget::View) enabled = enabled && c.view != nullptr;
    a->setEnabled(enabled);
    // Runs after setEnabled, so enable functions such as enableTurn have the last word.
    if (command.update != nullptr) command.update(c, a);
  }
}

void connectCommands(CQuiltkitApp& app) {
  CMainFrame* frame = app.mainFrame();
  // The lambdas keep a reference to app, so app must outlive the main window. Using frame as the
  // connection context removes both connections when the frame is destroyed.
  QObject::connect(frame, &CMainFrame::commandTriggered, frame, [&app](int id) { runCommand(contextOf(app), id); });
  QObject::connect(frame, &CMainFrame::commandsStale, frame, [&app] { updateCommands(contextOf(app)); });
  // Gives every action its state at once, before the first commandsStale signal.
  updateCommands(contextOf(app));
}
