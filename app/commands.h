// SPDX-License-Identifier: MIT
// What the program's commands do: for every command id its handler and
// the update of its action (enabled state, check mark, text), run for the
// main window's actions in the context of the active document and view.
#pragma once

class QAction;
class CMainFrame;
class CQuiltkitApp;
class CDibDoc;
class CDibView;

// Where a command goes: the application, the active document or view.
struct CommandContext {
  CMainFrame* frame; // the main window
  CQuiltkitApp* app; // the application object
  CDibDoc* doc;      // the active document, or null
  CDibView* view;    // the active view, or null
};

// Who handles a command; the default update enables it only when its target exists.
enum class CommandTarget { App, Document, View, None };

// Runs command `id` when its target is there.
void runCommand(const CommandContext& context, int id);
// Sets every action's enabled state, check mark and text.
void updateCommands(const CommandContext& context);

// Runs the commands the application's main window asks for and keeps its
// actions up to date, for as long as the window lives.
void connectCommands(CQuiltkitApp& app);
