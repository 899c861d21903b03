// SPDX-License-Identifier: MIT
// Numeric command ids: every menu item, toolbar button and accelerator is
// one of these, and so are the ids of the string resources they carry.
#pragma once

enum CommandId : int {
  // Application commands.
  ID_FILE_NEW = 57600,           // empty document (Ctrl+N, no menu item)
  ID_FILE_OPEN = 57601,          // "&Open..."
  ID_FILE_CLOSE = 57602,         // "&Close"
  ID_FILE_PRINT_SETUP = 57606,   // "P&rint Setup..."
  ID_FILE_PRINT = 57607,         // "&Print..."
  ID_FILE_PRINT_PREVIEW = 57609, // "Print Pre&view"
  ID_FILE_SAVE_COPY_AS = 57611,  // "&Save Frame As..."
  ID_FILE_SAVE_FRAME = 57612,    // "Save &Frame": the proposed name, no dialog
  ID_FILE_MRU_FILE1 = 57616,     // first recent file
  ID_EDIT_COPY = 57634,          // copy the bitmap (no menu item)
  ID_EDIT_PASTE = 57637,         // paste a bitmap (no menu item)
  ID_EDIT_UNDO = 57643,          // "&Undo", naming the step it takes back
  ID_EDIT_REDO = 57644,          // "&Redo", naming the step it does again
  ID_WINDOW_NEW = 57648,         // "&New Window"
  ID_WINDOW_ARRANGE = 57649,     // "&Arrange Icons"
  ID_WINDOW_CASCADE = 57650,     // "&Cascade"
  ID_WINDOW_TILE = 57651,        // "&Tile"
  ID_APP_ABOUT = 57664,          // "&About Quiltkit..."
  ID_APP_EXIT = 57665,           // "E&xit"
  ID_NEXT_PANE = 57680,          // next window (F6)
  ID_PREV_PANE = 57681,          // previous window (Shift+F6)
  ID_VIEW_TOOLBAR = 59392,       // "&Toolbar"
  ID_VIEW_STATUS_BAR = 59393,    // "&Status Bar"

  // The program's own commands.
  ID_MOVE_FRAME = 32773,             // "&Move Frame" (view context menu)
  ID_DEFINE_FRAME = 32774,           // "&Define Frame" (view context menu)
  ID_SAVE_FRAME = 32775,             // "&Save Frame As..." (view context menu)
  ID_PREFERENCES = 32777,            // "Pr&eferences..."
  ID_DROP_LOGO = 32779,              // "Drop &Logo"
  ID_DROP_LEGEND1 = 32780,           // "Drop Legend &1"
  ID_DROP_LEGEND2 = 32781,           // "Drop Legend &2"
  ID_DROP_LEGEND3 = 32782,           // "Drop Legend &3"
  ID_NO_LEGEND = 32783,              // "&No Legend"
  ID_ADD_FRAME = 32784,              // "&Add Frame"
  ID_SHOW_FRAME_LIST = 32785,        // "Show Frame &List"
  ID_SAVE_PROJECT = 32786,           // "&Save Project As..."
  ID_ENDPOINT_SNAP = 32787,          // "&Endpoint Snap"
  ID_BLOCK_GRID = 32788,             // "&Block Grid"
  ID_ZOOM_IN = 32790,                // "Zoom &In"
  ID_ZOOM_OUT = 32791,               // "Zoom &Out"
  ID_ZOOM_ACTUAL = 32792,            // "&Actual Size"
  ID_ZOOM_FIT = 32793,               // "&Fit in Window"
  ID_FIT_LARGE_IMAGES = 32794,       // "Fit &Large Images" (a preference)
  ID_ROTATE_LEFT = 32795,            // "Rotate &Left"
  ID_ROTATE_RIGHT = 32796,           // "Rotate &Right"
  ID_ROTATE_180 = 32797,             // "Rotate 18&0"
  ID_FLIP_HORIZONTAL = 32798,        // "Flip &Horizontal"
  ID_FLIP_VERTICAL = 32799,          // "Flip &Vertical"
  ID_RESET_ORIENTATION = 32800,      // "Reset &Orientation"
  ID_APPLY_EXIF_ORIENTATION = 32801, // "Apply Exif Orientation" (a preference)
  ID_TRIM_BORDERS = 32802,           // "&Trim Borders"
  ID_SNAP_INWARD = 32803,            // "Snap Frame &Inward" (a preference)
  ID_NEXT_PHOTO = 32805,             // "Ne&xt Photo"
  ID_PREVIOUS_PHOTO = 32806,         // "Pre&vious Photo"
  ID_KEEP_FRAME = 32807,             // "&Keep Frame" (a preference)
  ID_REDACT_FRAME = 32808,           // "Re&dact Frame"
  ID_REDACTIONS = 32809,             // "Redactions..."
  ID_FRAME_RATIO = 32804,            // the "Frame &Ratio" submenu and the toolbar's drop-down of its choices
  ID_TABBED_VIEW = 32830,            // "Ta&bbed View" (a preference)
};
