// SPDX-License-Identifier: MIT
// The settings file: numbers by a formatted scan with range fallbacks, texts
// one line read at a time at fixed positions, and the written form.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "project/settings_file.h"
#include "support/test_files.h"
#include "support/write_faults.h"

namespace project {
// Failures show the preferences as the file would hold them.
void PrintTo(const Preferences& prefs, std::ostream* os) { *os << "\n" << formatSettings(prefs); }
} // namespace project

namespace {

using project::Preferences;

// The number of lines formatSettings writes; kLines - 1 is the index of the last one, the
// StripLocation line.
constexpr int kLines = 26;

// Preferences unlike the initial ones in every field, so that any field a
// read takes shows.
Preferences marked() {
  // Each of the six number fields is set to 1, a value every range test keeps, so a field read
  // back as anything else was changed by the read.
  Preferences p;
  p.OptimizeCoding = p.CopyOption = p.DropLogo = p.DropLegend = p.DefineFrame = p.StripLocation = 1;
  // The twenty text fields get "marked 0" to "marked 19" in the listed order: FileComment is
  // "marked 0" and LogoMenu "marked 2", the value the misspelled-key test writes back.
  int n = 0;
  for (std::string* text : {&p.FileComment,     &p.LogoText,        &p.LogoMenu,    &p.LogoInfo,    &p.LogoFileBase,
                            &p.Legend0Text,     &p.Legend0Menu,     &p.Legend0Info, &p.Legend1Text, &p.Legend1Menu,
                            &p.Legend1Info,     &p.Legend1FileBase, &p.Legend2Text, &p.Legend2Menu, &p.Legend2Info,
                            &p.Legend2FileBase, &p.Legend3Text,     &p.Legend3Menu, &p.Legend3Info, &p.Legend3FileBase})
    *text = "marked " + std::to_string(n++);
  return p;
}

// Cuts `content` at each `end`. Text after the last separator is kept only if it is not empty, so
// "a\r\nb\r\n" gives {"a", "b"} and a final CR LF adds no empty line.
std::vector<std::string> split(const std::string& content, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  // `from` moves past the whole separator, so no part of a two-character "\r\n" is left at the
  // start of the next line.
  for (size_t at; (at = content.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(content.substr(from, at - from));
  if (from < content.size()) lines.push_back(content.substr(from));
  return lines;
}

// Puts `end` after every line, the last one included. That undoes split for content whose every
// line ends in `end`.
std::string join(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// The written file of `prefs` with line `index` (0-based) replaced by `text`.
std::string withLine(const Preferences& prefs, size_t index, const std::string& text) {
  // The file is cut at CR LF but joined with LF. Every modified file is therefore read in its LF
  // form, which CrLfAndLfFilesReadTheSame shows reads like CR LF. `index` must be below 26, since
  // lines[index] is not checked.
  std::vector<std::string> lines = split(project::formatSettings(prefs), "\r\n");
  lines[index] = text;
  return join(lines, "\n");
}

// `prefs` is taken by value. Starting from the default Preferences shows every field that the read
// did not take.
Preferences read(const std::string& content, Preferences prefs = {}) {
  project::readSettings(content, prefs);
  return prefs;
}

TEST(SettingsFile, StartsWithOptimizedHuffmanCodingAndAllMarkers) {
  const Preferences p; // files every viewer opens
  EXPECT_EQ(p.OptimizeCoding, 1);
  // writeOptions turns OptimizeCoding 1 into the Optimized coding method.
  EXPECT_EQ(project::writeOptions(p).coding, transform::CodingMethod::Optimized);
  EXPECT_EQ(p.CopyOption, 2);
  EXPECT_EQ(p.DropLogo + p.DropLegend + p.DefineFrame, 0);
  EXPECT_EQ(p.LogoFileBase, "drop/logo");
  EXPECT_EQ(p.Legend3FileBase, "drop/legend3");
  EXPECT_TRUE(p.FileComment.empty() && p.Legend0Info.empty());
}

// Out-of-range values for OptimizeCoding, DropLogo, DropLegend and DefineFrame read as 0, and for
// CopyOption as 2. A number too large for an int, such as twenty nines, takes the fallback as
// well.
TEST(SettingsFile, NumbersOutsideTheirRangeTakeTheFallback) {
  struct Case {
    size_t line;
    const char* text;
    // A pointer to member lets one table check a different int field in each case.
    int Preferences::*field;
    int expected;
  };
  const Case cases[] = {
      {0, "OptimizeCoding = 7", &Preferences::OptimizeCoding, 0},
      {0, "OptimizeCoding = -1", &Preferences::OptimizeCoding, 0},
      {0, "OptimizeCoding = 1", &Preferences::OptimizeCoding, 1},
      {0, "OptimizeCoding = 99999999999999999999", &Preferences::OptimizeCoding, 0},
      {1, "CopyOption = -1", &Preferences::CopyOption, 2},
      {1, "CopyOption = 3", &Preferences::CopyOption, 2},
      {1, "CopyOption = 0", &Preferences::CopyOption, 0},
      {2, "DropLogo = 2", &Preferences::DropLogo, 0},
      {3, "DropLegend = 4", &Preferences::DropLegend, 0},
      {3, "DropLegend = 3", &Preferences::DropLegend, 3},
      {3, "DropLegend = -99999999999", &Preferences::DropLegend, 0},
      {4, "DefineFrame = 5", &Preferences::DefineFrame, 0},
  };
  for (const Case& c : cases) {
    // The file holds marked() values but is read into default preferences. The match therefore
    // also shows that every line after the bad number was still read.
    Preferences expected = marked();
    expected.*c.field = c.expected;
    EXPECT_EQ(read(withLine(marked(), c.line, c.text)), expected) << c.text;
  }
}

TEST(SettingsFile, NumbersReadWhateverTheBlanksAroundTheEqualsSign) {
  const char* lines[] = {
      "OptimizeCoding=0",    "OptimizeCoding   =   0", "OptimizeCoding\t=\t0",   "OptimizeCoding =0",
      "OptimizeCoding = +0", "OptimizeCoding = 0   ",  "OptimizeCoding = 0\n\n",
  };
  Preferences expected = marked();
  expected.OptimizeCoding = 0;
  // "0\n\n" puts two empty lines after the first line, and every later field must still be found.
  for (const char* line : lines) EXPECT_EQ(read(withLine(marked(), 0, line)), expected) << line;
}

TEST(SettingsFile, ADamagedFirstLineChangesNoValue) {
  const char* lines[] = {
      "OptimizeCodingX = 1",
      "Optimize Coding = 1",
      "optimizecoding = 1",
      "OptimizeCoding : 1",
      "OptimizeCoding = x",
      "OptimizeCoding = -",
      "",
  };
  // The result is compared with the default preferences, not marked(): a first line that does not
  // match leaves every field untaken, later lines included.
  for (const char* line : lines) EXPECT_EQ(read(withLine(marked(), 0, line)), Preferences{}) << '"' << line << '"';
}

TEST(SettingsFile, AMisspelledTextKeyLeavesOnlyItsField) {
  Preferences expected = marked();
  expected.LogoMenu = Preferences{}.LogoMenu;
  EXPECT_EQ(read(withLine(marked(), 7, "LogoMenu= marked 2")), expected);
  EXPECT_EQ(read(withLine(marked(), 7, "LogoMenu =marked 2")), expected);
}

TEST(SettingsFile, TextsAreCutToTheirFieldSize) {
  struct Case {
    size_t line;
    std::string Preferences::*field;
    const char* key;
    size_t length, kept;
  };
  // The cases expect 63 characters kept for LogoText and FileComment and 127 for LogoInfo and
  // LogoFileBase. A 63-character LogoText is kept whole.
  const Case cases[] = {
      {6, &Preferences::LogoText, "LogoText", 200, 63},      {6, &Preferences::LogoText, "LogoText", 63, 63},
      {8, &Preferences::LogoInfo, "LogoInfo", 200, 127},     {9, &Preferences::LogoFileBase, "LogoFileBase", 128, 127},
      {5, &Preferences::FileComment, "FileComment", 64, 63},
  };
  for (const Case& c : cases) {
    std::string value;
    // The letters a to z repeat, so a cut at the wrong place shows. With 63 kept, the value ends
    // at index 62, and 62 % 26 = 10 gives 'k'.
    for (size_t i = 0; i < c.length; ++i) value += char('a' + i % 26);
    Preferences expected = marked();
    expected.*c.field = value.substr(0, c.kept);
    EXPECT_EQ(read(withLine(marked(), c.line, std::string(c.key) + " = " + value)), expected)
        << c.key << " " << c.length;
  }
}

TEST(SettingsFile, ALineOfMoreThan255CharactersMakesTheNextKeyMiss) {
  // "LogoText = " is 11 characters; a line read takes 255 characters at most.
  for (size_t valueLength : {243u, 244u, 300u}) {
    // With the 11-character key, value lengths 243, 244 and 300 give lines of 254, 255 and 311
    // characters.
    const std::string line = "LogoText = " + std::string(valueLength, 'v');
    Preferences got = read(withLine(marked(), 6, line), Preferences{});
    EXPECT_EQ(got.LogoText, std::string(63, 'v'));
    EXPECT_EQ(got.FileComment, marked().FileComment);
    // Only a line of at most 254 characters is taken whole with its line end. Beyond that, what is
    // left of it takes the next read, and LogoMenu and the last field Legend3FileBase are not
    // taken. LogoText is still cut to 63 in every case.
    const bool fits = line.size() <= 254;
    EXPECT_EQ(got.LogoMenu, fits ? marked().LogoMenu : "") << line.size();
    EXPECT_EQ(got.Legend3FileBase, fits ? marked().Legend3FileBase : Preferences{}.Legend3FileBase) << line.size();
  }
}

TEST(SettingsFile, WrittenFileReadsBackIdentically) {
  Preferences written;
  written.OptimizeCoding = 1;
  written.CopyOption = 0;
  written.DropLogo = 1;
  written.DropLegend = 3;
  written.DefineFrame = 1;
  // An ampersand must come back as written.
  written.LogoText = "Firmen&logo";
  written.LogoMenu = std::string(63, 'm');
  written.Legend2Info = std::string(127, 'i');
  written.LogoFileBase = "art/brand";
  // The cleared file base is read into marked() preferences, so the empty value must replace
  // "marked 11" and not be skipped.
  written.Legend1FileBase.clear();
  const std::string content = project::formatSettings(written);
  EXPECT_EQ(read(content, marked()), written) << "empty texts are read too";

  const testsupport::ScratchDir dir; // into a configuration folder not made yet
  const std::string path = dir.path("config/quiltkit/quiltkit.inf");
  // WriteSettingsFile returns 1 on success. Here it also has to make the two missing folders.
  ASSERT_EQ(project::WriteSettingsFile(path, written), 1);
  const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
  // The bytes on disk are exactly what formatSettings gives.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
  Preferences back = marked();
  project::ReadSettingsFile(path, back);
  EXPECT_EQ(back, written);
}

TEST(SettingsFile, WritesExactly26LinesEndingInCrLf) {
  const std::string content = project::formatSettings(Preferences{});
  const std::vector<std::string> lines = split(content, "\r\n");
  ASSERT_EQ(lines.size(), size_t(kLines));
  EXPECT_EQ(join(lines, "\r\n"), content) << "every line, the last included, ends in CR LF";
  EXPECT_EQ(lines[0], "OptimizeCoding = 1");
  // An empty text is still written with the blank after "=".
  EXPECT_EQ(lines[8], "LogoInfo = ");
  EXPECT_EQ(lines[9], "LogoFileBase = drop/logo");
  EXPECT_EQ(lines[24], "Legend3FileBase = drop/legend3");
  EXPECT_EQ(lines[25], "StripLocation = 0");
}

// The location option, the last line: its value, a value outside 0..1, and
// a file written before the line existed (25 lines), which keeps the value.
TEST(SettingsFile, TheLocationLineIsReadWhenThereAndLeftAloneWhenNot) {
  struct Case {
    const char* name;
    std::string content;
    int expected; // StripLocation read into marked() preferences whose value is 1
  };
  const std::string written = project::formatSettings(marked());
  const std::vector<std::string> lines = split(written, "\r\n");
  // All lines but the last: the file before the StripLocation line existed.
  const std::vector<std::string> older(lines.begin(), lines.end() - 1);
  const Case cases[] = {
      {"written", withLine(marked(), kLines - 1, "StripLocation = 0"), 0},
      {"blanks around the sign", withLine(marked(), kLines - 1, "StripLocation=   1"), 1},
      {"out of range", withLine(marked(), kLines - 1, "StripLocation = 2"), 0},
      {"a file of 25 lines", join(older, "\r\n"), 1},
      {"another key", withLine(marked(), kLines - 1, "StripGPS = 0"), 1},
  };
  for (const Case& c : cases) {
    Preferences expected = marked();
    expected.StripLocation = c.expected;
    EXPECT_EQ(read(c.content, marked()), expected) << c.name;
  }
  Preferences defaults;
  // The 25-line file leaves the default StripLocation of 0 as well as the marked value of 1.
  EXPECT_EQ(read(join(older, "\r\n"), defaults).StripLocation, 0) << "an older file leaves the initial value";
}

// The preference reaches every save: location left out only when it is 1.
TEST(SettingsFile, TheLocationPreferenceMapsToTheWriteOptions) {
  Preferences prefs;
  EXPECT_FALSE(project::writeOptions(prefs).stripLocation);
  prefs.StripLocation = 1;
  // StripLocation 1 sets stripLocation in the write options, while 0 (the default) leaves it
  // unset.
  EXPECT_TRUE(project::writeOptions(prefs).stripLocation);
  EXPECT_EQ(project::writeOptions(prefs).coding, transform::CodingMethod::Optimized) << "the rest as before";
}

TEST(SettingsFile, BackslashesOfAnOldFileAreReadAsSeparatorsAndWrittenAsSlashes) {
  Preferences old = marked();
  old.LogoFileBase = "art\\brand\\logo";
  old.Legend2FileBase = "drop\\legend2";
  // Only the file base fields have their backslashes turned into slashes; LogoText keeps its
  // backslash as a plain character.
  old.LogoText = "A\\B"; // not a file base: as it was
  Preferences got = read(project::formatSettings(old));
  EXPECT_EQ(got.LogoFileBase, "art/brand/logo");
  EXPECT_EQ(got.Legend2FileBase, "drop/legend2");
  EXPECT_EQ(got.LogoText, "A\\B");
  // Once read, the converted base is written with slashes.
  EXPECT_NE(project::formatSettings(got).find("LogoFileBase = art/brand/logo\r\n"), std::string::npos);
}

TEST(SettingsFile, CrLfAndLfFilesReadTheSame) {
  Preferences written = marked();
  written.DropLegend = 2;
  const std::string crlf = project::formatSettings(written);
  // The same file with every CR LF turned into a bare LF.
  const std::string lf = join(split(crlf, "\r\n"), "\n");
  EXPECT_EQ(read(crlf), written);
  EXPECT_EQ(read(lf), written);
}

TEST(SettingsFile, MissingOrEmptyFileKeepsEveryValue) {
  Preferences prefs = marked();
  // A file that cannot be opened changes no field, and neither does empty content.
  project::ReadSettingsFile("/nonexistent/quiltkit.inf", prefs);
  EXPECT_EQ(prefs, marked());
  EXPECT_EQ(read("", marked()), marked());
}

TEST(SettingsFile, UnwritablePathWritesNothing) {
  const testsupport::ScratchDir dir;
  // A plain file named "file" means "file/quiltkit.inf" cannot be made as a folder path.
  testsupport::writeFileBytes(dir.path("file"), {'x'});
  // errno is cleared first, so the check after the call shows that the failed write set it.
  errno = 0;
  EXPECT_EQ(project::WriteSettingsFile(dir.path("file/quiltkit.inf"), Preferences{}), 0) << "a file for a folder";
  EXPECT_NE(errno, 0);
  // The target is the scratch directory itself.
  EXPECT_EQ(project::WriteSettingsFile(dir.dir, Preferences{}), 0) << "a directory";
}

TEST(SettingsFile, AMissingFolderIsMadeFirst) {
  const testsupport::ScratchDir dir;
  const std::string path = dir.path("config/quiltkit/quiltkit.inf"); // as in a fresh configuration folder
  // The two missing folders are made before the file is written, and the file then reads back as
  // written.
  EXPECT_EQ(project::WriteSettingsFile(path, marked()), 1);
  Preferences got;
  project::ReadSettingsFile(path, got);
  EXPECT_EQ(got, marked());
}

// A write that fails part-way (a file-size limit, as on a full disk) or a
// read-only folder: 0 with the reason in errno, the old file whole, no
// temporary file beside it, and the text the user is shown.
TEST(SettingsFile, FailedWriteKeepsTheOldFileWhole) {
  constexpr long kSmallLimit = 100; // bytes: less than the 25 lines
  const std::string old = project::formatSettings(marked());
  for (bool readOnlyFolder : {false, true}) {
    SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "file-size limit");
    const testsupport::ScratchDir dir;
    const std::string path = dir.path("quiltkit.inf");
    // The old settings file is put in place before each failed write, so it can be compared
    // afterwards.
    testsupport::writeFileBytes(path, std::vector<uint8_t>(old.begin(), old.end()));
    int error = 0;
    if (readOnlyFolder) {
      testsupport::ReadOnlyDirectory readOnly(dir.dir);
      // When reason is not empty, this case is skipped.
      if (!readOnly.reason.empty()) GTEST_SKIP() << readOnly.reason;
      EXPECT_EQ(project::WriteSettingsFile(path, Preferences{}), 0);
      error = errno;
    } else {
      // The lambda gives errno when the write returns 0 and 0 when it succeeds. A write that
      // wrongly succeeds therefore shows as error 0 and fails the EFBIG check.
      error = testsupport::runWithFileSizeLimit(
          kSmallLimit, [&] { return project::WriteSettingsFile(path, Preferences{}) == 0 ? errno : 0; });
      EXPECT_EQ(error, EFBIG);
    }
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
    // The folder holds only the settings file, so no temporary file is left beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"quiltkit.inf"});
    // The text names the path, the reason for EFBIG ("File too large") and that the old file was
    // kept.
    EXPECT_EQ(project::settingsNotSavedText(path, EFBIG),
              "The settings cannot be saved to " + path + ": File too large. The file was left as it was.");
    EXPECT_NE(error, 0);
  }
}

TEST(SettingsFile, LegendTextsByNumber) {
  const Preferences p = marked();
  const std::string* texts[] = {&p.Legend0Text, &p.Legend1Text, &p.Legend2Text, &p.Legend3Text};
  const std::string* menus[] = {&p.Legend0Menu, &p.Legend1Menu, &p.Legend2Menu, &p.Legend3Menu};
  const std::string* bases[] = {&p.LogoFileBase, &p.Legend1FileBase, &p.Legend2FileBase, &p.Legend3FileBase};
  // The checks compare addresses, so each accessor must return the field itself. For number 0,
  // dropFileBase gives LogoFileBase, while legendFileBase is checked only from 1 on.
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(&project::legendText(p, n), texts[n]);
    EXPECT_EQ(&project::legendMenu(p, n), menus[n]);
    EXPECT_EQ(&project::dropFileBase(p, n), bases[n]);
    if (n > 0) {
      EXPECT_EQ(&project::legendFileBase(p, n), bases[n]);
    }
  }
  // -1 and 4 fall outside 0..3, and every accessor gives an empty text for them.
  for (int n : {-1, 4}) {
    EXPECT_EQ(project::legendText(p, n), "");
    EXPECT_EQ(project::legendMenu(p, n), "");
    EXPECT_EQ(project::dropFileBase(p, n), "");
  }
  EXPECT_EQ(project::legendFileBase(p, 0), "") << "legend 0 has no drop file";
}

} // namespace
