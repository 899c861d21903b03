// SPDX-License-Identifier: MIT
// The command table: texts, shortcuts, prompts, tool tips, icons, handlers
// and update functions of every command.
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

namespace {

using Target = CommandTarget;

constexpr const char* kNoBorder = "No uniform border found"; // Trim Borders left the whole image
constexpr const char* kAddFramePasted = "Add Frame: not for a pasted image, which has no JPEG file on disk";

// A menu text from the preferences replaces the item's own text when it is not empty.
void setTextOr(QAction* action, const std::string& preference, const char* text) {
  action->setText(preference.empty() ? QString::fromUtf8(text) : QString::fromStdString(preference));
}

void updateLegend(const CommandContext& c, QAction* a, int legend, const char* text) {
  if (c.doc == nullptr) return;
  a->setChecked(c.doc->m_nDropLegend == legend);
  setTextOr(a, project::legendMenu(*c.app, legend), text);
}

// Handlers and update functions, one line each.
void fileNew(const CommandContext& c) { c.app->fileNew(); }
void fileOpen(const CommandContext& c) { c.app->fileOpen(); }
void fileClose(const CommandContext& c) { c.doc->close(); }
void saveCopyAs(const CommandContext& c) { c.app->saveFrameAs(c.doc); }
void saveFrameQuickly(const CommandContext& c) { c.app->saveFrameQuickly(c.doc); }
void nextPhoto(const CommandContext& c) { c.app->showNeighbourPhoto(c.view, 1); }
void previousPhoto(const CommandContext& c) { c.app->showNeighbourPhoto(c.view, -1); }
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
void editPaste(const CommandContext& c) { c.view->paste(); }
void moveFrame(const CommandContext& c) { c.view->moveFrame(); }
void defineFrame(const CommandContext& c) { c.view->defineFrame(); }
void saveFrame(const CommandContext& c) { c.app->saveFrameAs(c.doc); }
void toggleToolBar(const CommandContext& c) { c.frame->toolBar()->setVisible(!c.frame->toolBar()->isVisible()); }
void toggleStatusBar(const CommandContext& c) { c.frame->statusBar()->setVisible(!c.frame->statusBar()->isVisible()); }
void windowNew(const CommandContext& c) { c.app->newWindow(c.doc); }
void cascade(const CommandContext& c) { c.frame->mdiArea()->cascadeSubWindows(); }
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
  if (!c.view->trimBorders()) c.frame->statusBar()->showMessage(kNoBorder);
}
void applyExif(const CommandContext& c) { c.app->setApplyExifOrientation(!c.app->applyExifOrientation()); }

// Turns what the document shows; the active view hands its carried-over frame on.
void turn(const CommandContext& c, transform::Orientation step, gui::EditKind kind) {
  c.doc->turn(step, kind);
  if (c.view != nullptr) c.view->activate();
}
void rotateLeft(const CommandContext& c) { turn(c, transform::TransformRot270, gui::EditKind::RotateLeft); }
void rotateRight(const CommandContext& c) { turn(c, transform::TransformRot90, gui::EditKind::RotateRight); }
void rotate180(const CommandContext& c) { turn(c, transform::TransformRot180, gui::EditKind::Rotate180); }
void flipHorizontal(const CommandContext& c) { turn(c, transform::TransformFlipH, gui::EditKind::FlipHorizontal); }
void flipVertical(const CommandContext& c) { turn(c, transform::TransformFlipV, gui::EditKind::FlipVertical); }
void resetOrientation(const CommandContext& c) {
  turn(c, transform::inverseOrientation(c.doc->orientation()), gui::EditKind::ResetOrientation);
}
// Undo and Redo take back or do again a step of the document; the active view shows its frame.
void editUndo(const CommandContext& c) {
  c.doc->undo();
  if (c.view != nullptr) c.view->activate();
}
void editRedo(const CommandContext& c) {
  c.doc->redo();
  if (c.view != nullptr) c.view->activate();
}
void updateUndo(const CommandContext& c, QAction* a) {
  a->setEnabled(c.doc != nullptr && c.doc->history().canUndo());
  a->setText(QString::fromStdString(c.doc != nullptr ? c.doc->history().undoText() : "Undo").prepend('&'));
}
void updateRedo(const CommandContext& c, QAction* a) {
  a->setEnabled(c.doc != nullptr && c.doc->history().canRedo());
  a->setText(QString::fromStdString(c.doc != nullptr ? c.doc->history().redoText() : "Redo").prepend('&'));
}

void checkFitLargeImages(const CommandContext& c, QAction* a) { a->setChecked(c.app->fitLargeImages()); }
void checkSnapInward(const CommandContext& c, QAction* a) { a->setChecked(c.app->snapFrameInward()); }
void checkApplyExif(const CommandContext& c, QAction* a) { a->setChecked(c.app->applyExifOrientation()); }
void enableTurn(const CommandContext& c, QAction* a) { a->setEnabled(c.doc != nullptr && c.doc->canTurn()); }
void checkBlockGrid(const CommandContext& c, QAction* a) { a->setChecked(c.app->m_bBlockGrid != 0); }
void checkEndpointSnap(const CommandContext& c, QAction* a) { a->setChecked(c.app->m_bEndpointSnap != 0); }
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
void enableAddFrame(const CommandContext& c, QAction* a) {
  const bool pasted = c.doc != nullptr && c.doc->isModified(); // its bitmap is not the file on disk
  a->setEnabled(c.doc != nullptr && !pasted);
  a->setStatusTip(pasted ? kAddFramePasted : "Add Frame");
}
void enableCopy(const CommandContext& c, QAction* a) { a->setEnabled(c.doc != nullptr && c.doc->hasBitmap()); }
void enablePaste(const CommandContext& c, QAction* a) { a->setEnabled(c.view != nullptr && CDibView::canPaste()); }

const Command kCommands[] = {
    // id, text, shortcuts, prompt, tool tip, icon, checkable, target, handler, update
    {ID_FILE_NEW, "&New", "Ctrl+N", "Create a new document", "New", nullptr, false, Target::App, fileNew, nullptr},
    {ID_FILE_OPEN, "&Open...", "Ctrl+O", "Open an existing document", "Open", "open", false, Target::App, fileOpen,
     nullptr},
    {ID_FILE_CLOSE, "&Close", nullptr, "Close the active document", "Close", nullptr, false, Target::Document,
     fileClose, nullptr},
    {ID_FILE_SAVE_COPY_AS, "&Save Frame As...", "Ctrl+S", "Save active frame as new document", "Save Frame",
     "save-frame", false, Target::Document, saveCopyAs, nullptr},
    {ID_FILE_SAVE_FRAME, "Save &Frame", "Ctrl+Shift+S", "Save active frame under the proposed name, without a dialog",
     "Save Frame", nullptr, false, Target::Document, saveFrameQuickly, nullptr},
    {ID_PREFERENCES, "Pr&eferences...", nullptr, "Select Preferences", nullptr, nullptr, false, Target::App,
     preferences, nullptr},
    {ID_FILE_PRINT, "&Print...", "Ctrl+P", "Print the active document", "Print", "print", false, Target::View, print,
     nullptr},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", nullptr, "Display full pages", "Print Preview", nullptr, false,
     Target::View, printPreview, nullptr},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", nullptr, "Change the printer and printing options", "Print Setup", nullptr,
     false, Target::App, printSetup, nullptr},
    {ID_APP_EXIT, "E&xit", nullptr, "Quit the application; prompts to save documents", "Exit", nullptr, false,
     Target::App, appExit, nullptr},
    {ID_ADD_FRAME, "&Add Frame", nullptr, "Add Frame", "Add Frame", nullptr, false, Target::App, addFrame,
     enableAddFrame},
    {ID_SHOW_FRAME_LIST, "Show Frame &List", nullptr, "Show Frame List", "Show Frame List", nullptr, false, Target::App,
     showFrameList, nullptr},
    {ID_SAVE_PROJECT, "&Save Project As...", nullptr, "Save Project", "Save Project", nullptr, false, Target::App,
     saveProject, nullptr},
    {ID_DROP_LOGO, "Drop &Logo", nullptr, "Drop Logo", "Drop Logo", nullptr, true, Target::Document, dropLogo,
     checkDropLogo},
    {ID_NO_LEGEND, "&No Legend", nullptr, nullptr, nullptr, nullptr, true, Target::Document, noLegend, checkNoLegend},
    {ID_DROP_LEGEND1, "Drop Legend &1", nullptr, nullptr, nullptr, nullptr, true, Target::Document, legend1,
     checkLegend1},
    {ID_DROP_LEGEND2, "Drop Legend &2", nullptr, nullptr, nullptr, nullptr, true, Target::Document, legend2,
     checkLegend2},
    {ID_DROP_LEGEND3, "Drop Legend &3", nullptr, nullptr, nullptr, nullptr, true, Target::Document, legend3,
     checkLegend3},
    {ID_ENDPOINT_SNAP, "&Endpoint Snap", nullptr, "While dragging the frame snap the endpoint on the block grid",
     "Endpoint Snap", "endpoint-snap", true, Target::App, endpointSnap, checkEndpointSnap},
    {ID_EDIT_UNDO, "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last change of the frame or orientation", "Undo",
     nullptr, false, Target::Document, editUndo, updateUndo},
    {ID_EDIT_REDO, "&Redo", "Ctrl+Shift+Z; Ctrl+Y", "Redo the change last undone", "Redo", nullptr, false,
     Target::Document, editRedo, updateRedo},
    {ID_EDIT_CUT, "Cu&t", "Ctrl+X; Shift+Del", nullptr, nullptr, nullptr, false, Target::None, nullptr, nullptr},
    {ID_EDIT_COPY, "&Copy", "Ctrl+C; Ctrl+Ins", "Copy the image and put it on the Clipboard", "Copy", nullptr, false,
     Target::View, editCopy, enableCopy},
    {ID_EDIT_PASTE, "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", "Paste", nullptr, false, Target::View,
     editPaste, enablePaste},
    {ID_VIEW_TOOLBAR, "&Toolbar", nullptr, "Show or hide the toolbar", "Toggle ToolBar", nullptr, true, Target::App,
     toggleToolBar, checkToolBar},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, "Show or hide the status bar", "Toggle StatusBar", nullptr, true,
     Target::App, toggleStatusBar, checkStatusBar},
    {ID_BLOCK_GRID, "&Block Grid", nullptr, "Show or hide the block grid", "Block Grid", "block-grid", true,
     Target::App, blockGrid, checkBlockGrid},
    {ID_ZOOM_IN, "Zoom &In", "Ctrl++; Ctrl+=", "Show the image larger", "Zoom In", "zoom-in", false, Target::View,
     zoomIn, nullptr},
    {ID_ZOOM_OUT, "Zoom &Out", "Ctrl+-", "Show the image smaller", "Zoom Out", "zoom-out", false, Target::View, zoomOut,
     nullptr},
    {ID_ZOOM_ACTUAL, "&Actual Size", "Ctrl+0", "Show the image one screen pixel per image pixel", "Actual Size",
     "zoom-actual", false, Target::View, zoomActual, nullptr},
    {ID_ZOOM_FIT, "&Fit in Window", "Ctrl+F", "Show the whole image in its window", "Fit in Window", "zoom-fit", false,
     Target::View, zoomFit, nullptr},
    {ID_FIT_LARGE_IMAGES, "Fit &Large Images", nullptr, "Open images larger than their window fitted into it",
     "Fit Large Images", nullptr, true, Target::App, fitLargeImages, checkFitLargeImages},
    {ID_APPLY_EXIF_ORIENTATION, "Apply Exif Orientation", nullptr,
     "Show opened photos upright, as their Exif orientation tag says", "Apply Exif Orientation", nullptr, true,
     Target::App, applyExif, checkApplyExif},
    {ID_ROTATE_LEFT, "Rotate &Left", "Ctrl+L", "Turn the image a quarter counterclockwise", "Rotate Left",
     "rotate-left", false, Target::Document, rotateLeft, enableTurn},
    {ID_ROTATE_RIGHT, "Rotate &Right", "Ctrl+R", "Turn the image a quarter clockwise", "Rotate Right", "rotate-right",
     false, Target::Document, rotateRight, enableTurn},
    {ID_ROTATE_180, "Rotate 18&0", nullptr, "Turn the image upside down", "Rotate 180", nullptr, false,
     Target::Document, rotate180, enableTurn},
    {ID_FLIP_HORIZONTAL, "Flip &Horizontal", nullptr, "Mirror the image left to right", "Flip Horizontal", nullptr,
     false, Target::Document, flipHorizontal, enableTurn},
    {ID_FLIP_VERTICAL, "Flip &Vertical", nullptr, "Mirror the image top to bottom", "Flip Vertical", nullptr, false,
     Target::Document, flipVertical, enableTurn},
    {ID_RESET_ORIENTATION, "Reset &Orientation", nullptr, "Show the image as it is stored in its file",
     "Reset Orientation", nullptr, false, Target::Document, resetOrientation, enableTurn},
    {ID_TRIM_BORDERS, "&Trim Borders", "Ctrl+T", "Set the frame to the picture inside uniform borders", "Trim Borders",
     nullptr, false, Target::View, trimBorders, enableTurn},
    {ID_NEXT_PHOTO, "Ne&xt Photo", "PgDown; Space", "Show the next photo of the folder in this window", "Next Photo",
     nullptr, false, Target::View, nextPhoto, nullptr},
    {ID_PREVIOUS_PHOTO, "Pre&vious Photo", "PgUp; Backspace", "Show the photo before this one in its folder",
     "Previous Photo", nullptr, false, Target::View, previousPhoto, nullptr},
    {ID_KEEP_FRAME, "&Keep Frame", nullptr, "Next Photo and Previous Photo keep the frame (and its ratio)",
     "Keep Frame", nullptr, true, Target::App, keepFrame, checkKeepFrame},
    {ID_SNAP_INWARD, "Snap Frame &Inward", nullptr,
     "Move the frame's left and top edges up to the next block line instead of down", "Snap Frame Inward", nullptr,
     true, Target::App, snapInward, checkSnapInward},
    {ID_WINDOW_NEW, "&New Window", nullptr, "Open another window for the active document", "New Window", nullptr, false,
     Target::Document, windowNew, nullptr},
    {ID_WINDOW_CASCADE, "&Cascade", nullptr, "Arrange windows so they overlap", "Cascade Windows", nullptr, false,
     Target::App, cascade, nullptr},
    {ID_WINDOW_TILE, "&Tile", nullptr, "Arrange windows as non-overlapping tiles", "Tile Windows", nullptr, false,
     Target::App, tile, nullptr},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", nullptr, "Arrange icons at the bottom of the window", "Arrange Icons",
     nullptr, false, Target::App, arrange, nullptr},
    {ID_NEXT_PANE, "Next Window", "F6", "Switch to the next window", "Next Window", nullptr, false, Target::App,
     nextPane, nullptr},
    {ID_PREV_PANE, "Previous Window", "Shift+F6", "Switch back to the previous window", "Previous Window", nullptr,
     false, Target::App, previousPane, nullptr},
    {ID_APP_ABOUT, "&About Quiltkit...", nullptr, "Display program information, version number and copyright",
     "About Quiltkit", "about", false, Target::App, appAbout, nullptr},
    {ID_MOVE_FRAME, "&Move Frame", nullptr, "Move Frame with Mouse", nullptr, nullptr, false, Target::View, moveFrame,
     nullptr},
    {ID_DEFINE_FRAME, "&Define Frame", "Ctrl+D", "Define Frame Coordinates", nullptr, nullptr, false, Target::View,
     defineFrame, nullptr},
    {ID_SAVE_FRAME, "&Save Frame As...", nullptr, "Save active frame as new document", nullptr, nullptr, false,
     Target::Document, saveFrame, nullptr},
};

} // namespace

std::span<const Command> commandTable() { return kCommands; }
