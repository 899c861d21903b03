// SPDX-License-Identifier: MIT
// The program's commands as the user meets them, in one table: for every
// command id its menu text (with mnemonic), shortcuts, status bar prompt,
// tool tip, icon and check mark. The main window builds one QAction per
// entry; what a command does is commands.cpp's.
#pragma once

#include <span>

struct Command {
  int id;                // command id (command_ids.h)
  const char* text;      // menu text with its "&" mnemonic, without the shortcut
  const char* shortcuts; // key sequences separated by "; ", or null
  const char* prompt;    // status bar prompt, or null
  const char* toolTip;   // tool tip, or null (then the text without "&" and dots)
  const char* icon;      // toolbar icon resource, or null
  bool checkable;        // shows a check mark
};

// Every command of the program.
std::span<const Command> commandTable();
