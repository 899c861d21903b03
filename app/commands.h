// SPDX-License-Identifier: MIT
// The program's commands, in one table: for every command id its menu text
// (with mnemonic), shortcuts, status bar prompt, tool tip, icon, handler and
// update function. The main window builds one QAction per entry.
#pragma once

#include <span>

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

using CommandHandler = void (*)(const CommandContext& context);
using CommandUpdate = void (*)(const CommandContext& context, QAction* action);

struct Command {
  int id;                // command id (command_ids.h)
  const char* text;      // menu text with its "&" mnemonic, without the shortcut
  const char* shortcuts; // key sequences separated by "; ", or null
  const char* prompt;    // status bar prompt, or null
  const char* toolTip;   // tool tip, or null (then the text without "&" and dots)
  const char* icon;      // toolbar icon resource, or null
  bool checkable;        // shows a check mark
  CommandTarget target;  // who handles it
  CommandHandler run;    // the handler, or null for a command nothing handles
  CommandUpdate update;  // extra update (check mark, text), or null
};

// Every command of the program.
std::span<const Command> commandTable();
