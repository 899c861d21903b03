// SPDX-License-Identifier: MIT
// What a window asks and tells the user about a document before and after
// an action on it: a file that changed on disk, damaged input, unsaved
// changes, and the failures the document reports. Every box is owned by
// the window whose action it is.
#pragma once

#include <string>

#include "gui/widgets/dib_doc.h"

class QWidget;

namespace gui {

// Shows the result's messages over `owner`; whether the action was done.
bool showResult(QWidget* owner, const DocumentResult& result);

// Opens `path` (the file system's name) into `doc`: a long decode shows a
// modal progress dialog over `owner` whose Cancel stops it; failures shown.
// Whether the file was opened.
bool openWithProgress(QWidget* owner, CDibDoc* doc, const std::string& path, QSize fitRoom = {});

// Whether the file on disk still is the one the document shows. When it
// changed, the user is told and may reload it; when it is gone or
// unreadable, told why. False means: cut nothing from it now.
bool confirmFileStillShown(QWidget* owner, CDibDoc* doc);

// For a damaged file: names the damage and asks whether to write anyway,
// with the damaged blocks grey (No is the default). True for an intact file.
bool confirmDespiteDamage(QWidget* owner, CDibDoc* doc);

// Save Frame As onto `destination` (the file system's name): the file
// still shown and its damage accepted first; failures shown.
bool saveFrameTo(QWidget* owner, CDibDoc* doc, const std::string& destination);

// Asks whether to save a modified document, or whether to close a pasted
// image none of whose frames was saved; false when the user cancels.
bool maybeSave(QWidget* owner, CDibDoc* doc);

// Before another photo replaces the document's: asks whether to leave a
// frame changed since the photo was opened or its frame last saved; false
// when the user stays.
bool mayLeaveFrame(QWidget* owner, CDibDoc* doc);

} // namespace gui
