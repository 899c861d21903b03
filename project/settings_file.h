// SPDX-License-Identifier: MIT
// The preferences and their settings file "quiltkit.inf": 26 lines
// "Key = value" in a fixed order, five numbers, twenty texts and one more
// number (StripLocation, added last so that files without it, and readers
// that stop after the texts, read as before).
#pragma once

#include <string>
#include <string_view>

#include "transform/write_options.h"

namespace project {

constexpr size_t kShortTextSize = 64; // bytes of a short text field, terminating zero included
constexpr size_t kLongTextSize = 128; // bytes of a long text field, terminating zero included

// The persisted settings, with the values the program starts with.
struct Preferences {
  int OptimizeCoding = 1;  // coding method of written files: 0 Huffman, 1 optimized Huffman, 2 arithmetic
  int CopyOption = 2;      // markers carried over: 0 none, 1 comments, 2 comments and APPn
  int DropLogo = 0;        // preset of a new document's drop-logo option
  int DropLegend = 0;      // preset of a new document's legend, 0 none, 1..3
  int DefineFrame = 0;     // preset: new views start with a defined frame
  std::string FileComment; // hint in the project dialog's comment caption
  std::string LogoText;    // caption in place of "Drop Logo" in dialogs
  std::string LogoMenu;    // menu text in place of "Drop &Logo"
  std::string LogoInfo;    // kept and written back only
  std::string LogoFileBase = "drop/logo";       // logo drop files, below the settings file's folder
  std::string Legend0Text;                      // caption in place of "No Legend"
  std::string Legend0Menu;                      // menu text in place of "&No Legend"
  std::string Legend0Info;                      // kept and written back only
  std::string Legend1Text;                      // caption in place of "Drop Legend 1"
  std::string Legend1Menu;                      // menu text in place of "Drop Legend &1"
  std::string Legend1Info;                      // kept and written back only
  std::string Legend1FileBase = "drop/legend1"; // legend 1 drop files, the same way
  std::string Legend2Text;                      // caption in place of "Drop Legend 2"
  std::string Legend2Menu;                      // menu text in place of "Drop Legend &2"
  std::string Legend2Info;                      // kept and written back only
  std::string Legend2FileBase = "drop/legend2"; // legend 2 drop files
  std::string Legend3Text;                      // caption in place of "Drop Legend 3"
  std::string Legend3Menu;                      // menu text in place of "Drop Legend &3"
  std::string Legend3Info;                      // kept and written back only
  std::string Legend3FileBase = "drop/legend3"; // legend 3 drop files
  int StripLocation = 0;                        // 1: saved files leave out GPS and XMP place properties

  bool operator==(const Preferences&) const = default;
};

// Texts by legend number; a number outside the range gives an empty text.
const std::string& legendText(const Preferences& prefs, int n);     // n 0..3: dialog caption
const std::string& legendMenu(const Preferences& prefs, int n);     // n 0..3: menu item text
const std::string& legendFileBase(const Preferences& prefs, int n); // n 1..3: drop file base
// Drop file base by drop path index: 0 the logo, 1..3 the legends.
const std::string& dropFileBase(const Preferences& prefs, int index);

// How the program writes files by these preferences: their coding method
// and marker copy mode (a number outside 0..2 reads as the field's initial
// value), location removed when StripLocation is 1, the rest as
// WriteOptions has it.
transform::WriteOptions writeOptions(const Preferences& prefs);

// Reads the file into `prefs`. A missing file, or a line that does not
// match, leaves the fields as they were; numbers outside their range become
// their fallback; texts are cut to their field size less one byte; in the
// drop file bases a backslash (of a file written on Windows) is read as "/".
void ReadSettingsFile(const std::string& path, Preferences& prefs);
// Writes all 26 lines to a new file beside `path`, flushed and renamed over
// it, making its folder first when it is missing; 1 when written, 0
// otherwise (errno set; the old file stays whole).
int WriteSettingsFile(const std::string& path, const Preferences& prefs);
// What the user is told when WriteSettingsFile failed with `error`.
std::string settingsNotSavedText(const std::string& path, int error);

// The same on file contents in memory (line ends CR LF or LF).
void readSettings(std::string_view content, Preferences& prefs);
std::string formatSettings(const Preferences& prefs);

} // namespace project
