// SPDX-License-Identifier: MIT
// The command table: texts, shortcuts, prompts, tool tips, icons and check
// marks of every command.
#include "app/command_table.h"

#include "app/command_ids.h"

namespace {

// Each row's fields are in the order of the Command struct. Shortcut strings list several key
// sequences separated by "; ", e.g. "Ctrl++; Ctrl+=" for Zoom In. A null tool tip falls back to
// the text without "&" and dots, so "Pr&eferences..." becomes "Preferences". ID_FILE_SAVE_COPY_AS
// and the context menu's ID_SAVE_FRAME share the text "&Save Frame As...", but only the first has
// a shortcut and icon. The four legend rows are checkable; commands.cpp checks only the one whose
// number matches the document's legend.
const Command kCommands[] = {
    // id, text, shortcuts, prompt, tool tip, icon, checkable
    {ID_FILE_NEW, "&New", "Ctrl+N", "Create a new document", "New", nullptr, false},
    {ID_FILE_OPEN, "&Open...", "Ctrl+O", "Open an existing document", "Open", "open", false},
    {ID_FILE_CLOSE, "&Close", nullptr, "Close the active document", "Close", nullptr, false},
    {ID_FILE_SAVE_COPY_AS, "&Save Frame As...", "Ctrl+S", "Save active frame as new document", "Save Frame",
     "save-frame", false},
    {ID_PREFERENCES, "Pr&eferences...", nullptr, "Select Preferences", nullptr, nullptr, false},
    {ID_FILE_PRINT, "&Print...", "Ctrl+P", "Print the active document", "Print", "print", false},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", nullptr, "Display full pages", "Print Preview", nullptr, false},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", nullptr, "Change the printer and printing options", "Print Setup", nullptr,
     false},
    {ID_APP_EXIT, "E&xit", nullptr, "Quit the application; prompts to save documents", "Exit", nullptr, false},
    {ID_ADD_FRAME, "&Add Frame", nullptr, "Add Frame", "Add Frame", nullptr, false},
    {ID_SHOW_FRAME_LIST, "Show Frame &List", nullptr, "Show Frame List", "Show Frame List", nullptr, false},
    {ID_SAVE_PROJECT, "&Save Project As...", nullptr, "Save Project", "Save Project", nullptr, false},
    {ID_DROP_LOGO, "Drop &Logo", nullptr, "Drop Logo", "Drop Logo", nullptr, true},
    {ID_NO_LEGEND, "&No Legend", nullptr, nullptr, nullptr, nullptr, true},
    {ID_DROP_LEGEND1, "Drop Legend &1", nullptr, nullptr, nullptr, nullptr, true},
    {ID_DROP_LEGEND2, "Drop Legend &2", nullptr, nullptr, nullptr, nullptr, true},
    {ID_DROP_LEGEND3, "Drop Legend &3", nullptr, nullptr, nullptr, nullptr, true},
    {ID_ENDPOINT_SNAP, "&Endpoint Snap", nullptr, "While dragging the frame snap the endpoint on the block grid",
     "Endpoint Snap", "endpoint-snap", true},
    {ID_EDIT_UNDO, "&Undo", "Ctrl+Z; Alt+Backspace", "Undo the last action", "Undo", nullptr, false},
    {ID_EDIT_COPY, "&Copy", "Ctrl+C; Ctrl+Ins", "Copy the image and put it on the Clipboard", "Copy", nullptr, false},
    {ID_EDIT_PASTE, "&Paste", "Ctrl+V; Shift+Ins", "Insert Clipboard contents", "Paste", nullptr, false},
    {ID_VIEW_TOOLBAR, "&Toolbar", nullptr, "Show or hide the toolbar", "Toggle ToolBar", nullptr, true},
    {ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, "Show or hide the status bar", "Toggle StatusBar", nullptr, true},
    {ID_BLOCK_GRID, "&Block Grid", nullptr, "Show or hide the block grid", "Block Grid", "block-grid", true},
    {ID_ZOOM_IN, "Zoom &In", "Ctrl++; Ctrl+=", "Show the image larger", "Zoom In", "zoom-in", false},
    {ID_ZOOM_OUT, "Zoom &Out", "Ctrl+-", "Show the image smaller", "Zoom Out", "zoom-out", false},
    {ID_ZOOM_ACTUAL, "&Actual Size", "Ctrl+0", "Show the image one screen pixel per image pixel", "Actual Size",
     "zoom-actual", false},
    {ID_ZOOM_FIT, "&Fit in Window", "Ctrl+F", "Show the whole image in its window", "Fit in Window", "zoom-fit", false},
    {ID_FIT_LARGE_IMAGES, "Fit &Large Images", nullptr, "Open images larger than their window fitted into it",
     "Fit Large Images", nullptr, true},
    {ID_APPLY_EXIF_ORIENTATION, "Apply Exif Orientation", nullptr,
     "Show opened photos upright, as their Exif orientation tag says", "Apply Exif Orientation", nullptr, true},
    {ID_ROTATE_LEFT, "Rotate &Left", "Ctrl+L", "Turn the image a quarter counterclockwise", "Rotate Left",
     "rotate-left", false},
    {ID_ROTATE_RIGHT, "Rotate &Right", "Ctrl+R", "Turn the image a quarter clockwise", "Rotate Right", "rotate-right",
     false},
    {ID_ROTATE_180, "Rotate 18&0", nullptr, "Turn the image upside down", "Rotate 180", nullptr, false},
    {ID_FLIP_HORIZONTAL, "Flip &Horizontal", nullptr, "Mirror the image left to right", "Flip Horizontal", nullptr,
     false},
    {ID_FLIP_VERTICAL, "Flip &Vertical", nullptr, "Mirror the image top to bottom", "Flip Vertical", nullptr, false},
    {ID_RESET_ORIENTATION, "Reset &Orientation", nullptr, "Show the image as it is stored in its file",
     "Reset Orientation", nullptr, false},
    {ID_TRIM_BORDERS, "&Trim Borders", "Ctrl+T", "Set the frame to the picture inside uniform borders", "Trim Borders",
     nullptr, false},
    {ID_SNAP_INWARD, "Snap Frame &Inward", nullptr,
     "Move the frame's left and top edges up to the next block line instead of down", "Snap Frame Inward", nullptr,
     true},
    {ID_WINDOW_NEW, "&New Window", nullptr, "Open another window for the active document", "New Window", nullptr,
     false},
    {ID_WINDOW_CASCADE, "&Cascade", nullptr, "Arrange windows so they overlap", "Cascade Windows", nullptr, false},
    {ID_WINDOW_TILE, "&Tile", nullptr, "Arrange windows as non-overlapping tiles", "Tile Windows", nullptr, false},
    {ID_TABBED_VIEW, "Ta&bbed View", nullptr, "Show the photos as tabs, each filling the window", "Tabbed View",
     nullptr, true},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", nullptr, "Arrange icons at the bottom of the window", "Arrange Icons",
     nullptr, false},
    {ID_NEXT_PANE, "Next Window", "F6", "Switch to the next window", "Next Window", nullptr, false},
    {ID_PREV_PANE, "Previous Window", "Shift+F6", "Switch back to the previous window", "Previous Window", nullptr,
     false},
    {ID_APP_ABOUT, "&About Quiltkit...", nullptr, "Display program information, version number and copyright",
     "About Quiltkit", "about", false},
    {ID_MOVE_FRAME, "&Move Frame", nullptr, "Move Frame with Mouse", nullptr, nullptr, false},
    {ID_DEFINE_FRAME, "&Define Frame", nullptr, "Define Frame Coordinates", nullptr, nullptr, false},
    {ID_SAVE_FRAME, "&Save Frame As...", nullptr, "Save active frame as new document", nullptr, nullptr, false},
};

} // namespace

// The span covers the whole static array, its length deduced from it, and stays valid for the
// whole run of the program.
std::span<const Command> commandTable() { return kCommands; }
