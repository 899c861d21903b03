// SPDX-License-Identifier: MIT
// Reading and writing the settings file. The reader follows the file's
// original reading rules exactly: the numbers by a formatted scan that stops
// where matching fails, the texts one line read at a time, each key expected
// at its own position.
#include "project/settings_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "transform/pending_output.h"

namespace project {

namespace {

constexpr std::string_view kLineEnd = "\r\n";     // the line end the writer uses
constexpr std::string_view kKeySeparator = " = "; // between key and value
constexpr size_t kMaxLineRead = 255;              // characters one line read takes at most

// Lines 1 to 5.
struct NumberLine {
  const char* key;         // exact key text
  int Preferences::*field; // the number
  int low, high;           // its range
  int fallback;            // value put in place of one outside the range
};

// Lines 6 to 25.
struct TextLine {
  const char* key;                 // exact key text
  std::string Preferences::*field; // the text
  size_t size;                     // field size, terminating zero included
};

using P = Preferences;

constexpr NumberLine kNumberLines[] = {
    {"OptimizeCoding", &P::OptimizeCoding, 0, 2, 0},
    {"CopyOption", &P::CopyOption, 0, 2, 2},
    {"DropLogo", &P::DropLogo, 0, 1, 0},
    {"DropLegend", &P::DropLegend, 0, 3, 0},
    {"DefineFrame", &P::DefineFrame, 0, 1, 0},
};

constexpr TextLine kTextLines[] = {
    {"FileComment", &P::FileComment, kShortTextSize},  {"LogoText", &P::LogoText, kShortTextSize},
    {"LogoMenu", &P::LogoMenu, kShortTextSize},        {"LogoInfo", &P::LogoInfo, kLongTextSize},
    {"LogoFileBase", &P::LogoFileBase, kLongTextSize}, {"Legend0Text", &P::Legend0Text, kShortTextSize},
    {"Legend0Menu", &P::Legend0Menu, kShortTextSize},  {"Legend0Info", &P::Legend0Info, kLongTextSize},
    {"Legend1Text", &P::Legend1Text, kShortTextSize},  {"Legend1Menu", &P::Legend1Menu, kShortTextSize},
    {"Legend1Info", &P::Legend1Info, kLongTextSize},   {"Legend1FileBase", &P::Legend1FileBase, kLongTextSize},
    {"Legend2Text", &P::Legend2Text, kShortTextSize},  {"Legend2Menu", &P::Legend2Menu, kShortTextSize},
    {"Legend2Info", &P::Legend2Info, kLongTextSize},   {"Legend2FileBase", &P::Legend2FileBase, kLongTextSize},
    {"Legend3Text", &P::Legend3Text, kShortTextSize},  {"Legend3Menu", &P::Legend3Menu, kShortTextSize},
    {"Legend3Info", &P::Legend3Info, kLongTextSize},   {"Legend3FileBase", &P::Legend3FileBase, kLongTextSize},
};

// Line 26, after the texts: a file written before it existed ends before it.
constexpr NumberLine kStripLocationLine = {"StripLocation", &P::StripLocation, 0, 1, 0};

// Texts by number 0..3: legend numbers, or drop path indices (0 the logo).
using TextTable = std::array<std::string P::*, 4>;

constexpr TextTable kLegendTexts = {&P::Legend0Text, &P::Legend1Text, &P::Legend2Text, &P::Legend3Text};
constexpr TextTable kLegendMenus = {&P::Legend0Menu, &P::Legend1Menu, &P::Legend2Menu, &P::Legend3Menu};
constexpr TextTable kDropFileBases = {&P::LogoFileBase, &P::Legend1FileBase, &P::Legend2FileBase, &P::Legend3FileBase};

const std::string kNoText; // what an index outside a table gives

const std::string& pick(const Preferences& prefs, const TextTable& table, int index, int first) {
  if (index < first || index >= static_cast<int>(table.size())) return kNoText;
  return prefs.*table[static_cast<size_t>(index)];
}

// White space as the C library's formatted scan knows it.
bool isScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The file's contents as read in text mode: CR LF becomes LF.
std::string textMode(std::string_view content) {
  std::string text;
  text.reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i)
    if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')) text += content[i];
  return text;
}

// A read position in the text, with the pieces of a formatted scan and of a line read.
struct Cursor {
  std::string_view text; // the whole file in text mode
  size_t pos = 0;        // next character to read

  bool atEnd() const { return pos >= text.size(); }
  // A white-space directive: any run of white space, also none.
  void skipSpace() {
    while (!atEnd() && isScanSpace(text[pos])) ++pos;
  }
  // A literal directive: the character must come next; if not, it stays unread.
  bool literal(char c) {
    if (atEnd() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  // A %d conversion: white space, an optional sign and decimal digits; the
  // value saturates at the limits of int. A sign without digits is consumed
  // and fails.
  bool decimal(int& value) {
    skipSpace();
    bool negative = literal('-');
    if (!negative) literal('+');
    if (atEnd() || text[pos] < '0' || text[pos] > '9') return false;
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; !atEnd() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
      if (magnitude < limit) magnitude = std::min(limit, magnitude * 10 + (text[pos] - '0'));
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
  }
  // One line read of at most kMaxLineRead characters, its line feed included;
  // false at the end of the text.
  bool readLine(std::string_view& line) {
    if (atEnd()) return false;
    size_t end = std::min(text.size(), pos + kMaxLineRead);
    size_t feed = text.find('\n', pos);
    if (feed != std::string_view::npos && feed < end) end = feed + 1;
    line = text.substr(pos, end - pos);
    pos = end;
    return true;
  }
};

// The scan "Key = %d\n": stores the number only when everything up to it matched.
void scanNumber(Cursor& in, const NumberLine& def, Preferences& prefs) {
  for (const char* k = def.key; *k != '\0'; ++k)
    if (!in.literal(*k)) return;
  in.skipSpace();
  if (!in.literal('=')) return;
  in.skipSpace();
  if (!in.decimal(prefs.*def.field)) return;
  in.skipSpace();
}

// Takes the value of a line that starts with "Key = ", as far as the field holds it.
void takeText(std::string_view line, const TextLine& def, Preferences& prefs) {
  std::string prefix = std::string(def.key) + std::string(kKeySeparator);
  if (!line.starts_with(prefix)) return;
  std::string_view value = line.substr(prefix.size());
  value = value.substr(0, std::min(value.find_first_of(std::string_view("\n\0", 2)), def.size - 1));
  prefs.*def.field = std::string(value);
}

} // namespace

const std::string& legendText(const Preferences& prefs, int n) { return pick(prefs, kLegendTexts, n, 0); }
const std::string& legendMenu(const Preferences& prefs, int n) { return pick(prefs, kLegendMenus, n, 0); }
const std::string& legendFileBase(const Preferences& prefs, int n) { return pick(prefs, kDropFileBases, n, 1); }
const std::string& dropFileBase(const Preferences& prefs, int index) { return pick(prefs, kDropFileBases, index, 0); }

transform::WriteOptions writeOptions(const Preferences& prefs) {
  const Preferences defaults;
  const auto inRange = [](int value, int fallback) { return value >= 0 && value <= 2 ? value : fallback; };
  transform::WriteOptions options;
  options.coding = transform::CodingMethod(inRange(prefs.OptimizeCoding, defaults.OptimizeCoding));
  options.copyMode = transform::MarkerCopyMode(inRange(prefs.CopyOption, defaults.CopyOption));
  options.stripLocation = prefs.StripLocation == 1;
  return options;
}

void readSettings(std::string_view content, Preferences& prefs) {
  const std::string text = textMode(content);
  Cursor in{text};
  const auto number = [&in, &prefs](const NumberLine& def) {
    scanNumber(in, def, prefs);
    int& value = prefs.*def.field;
    if (value < def.low || value > def.high) value = def.fallback;
  };
  for (const NumberLine& def : kNumberLines) number(def);
  for (const TextLine& def : kTextLines) {
    std::string_view line;
    if (in.readLine(line)) takeText(line, def, prefs);
  }
  number(kStripLocationLine);
  for (std::string P::*base : kDropFileBases) std::replace((prefs.*base).begin(), (prefs.*base).end(), '\\', '/');
}

std::string formatSettings(const Preferences& prefs) {
  std::string out;
  auto put = [&out](const char* key, const std::string& value) {
    out.append(key).append(kKeySeparator).append(value).append(kLineEnd);
  };
  for (const NumberLine& def : kNumberLines) put(def.key, std::to_string(prefs.*def.field));
  for (const TextLine& def : kTextLines) put(def.key, prefs.*def.field);
  put(kStripLocationLine.key, std::to_string(prefs.*kStripLocationLine.field));
  return out;
}

void ReadSettingsFile(const std::string& path, Preferences& prefs) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return;
  std::string content;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, n);
  std::fclose(file);
  readSettings(content, prefs);
}

int WriteSettingsFile(const std::string& path, const Preferences& prefs) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
      !std::filesystem::create_directories(folder, error)) {
    errno = error.value();
    return 0;
  }
  return transform::writeWholeFile(path.c_str(), formatSettings(prefs)) ? 1 : 0;
}

std::string settingsNotSavedText(const std::string& path, int error) {
  return "The settings cannot be saved to " + path + ": " + std::strerror(error) + ". The file was left as it was.";
}

} // namespace project
