// SPDX-License-Identifier: MIT
// quiltkit-cli info, run as a separate process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/jpeg_builder.h"
#include "support/test_files.h"

namespace testsupport {
namespace {

// Fixture giving each test its own scratch directory, so files written by one test never meet
// another's; `run` adds the subcommand word, so a test passes only the files and options.
class InfoCommand : public ::testing::Test {
 protected:
  // Writes `bytes` to `name` in the test's directory; returns its path.
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.path(name);
    writeFileBytes(path, bytes);
    return path;
  }

  // Runs quiltkit-cli info with the arguments.
  CliResult run(std::vector<std::string> args) {
    // The word goes in front, so options a test gives first, such as `--json` or `--trace`, still
    // come after the command word.
    args.insert(args.begin(), "info");
    return runCli(args);
  }

  // Lives as long as the fixture, so paths returned by `write` stay usable through the whole test.
  ScratchDir dir_; // scratch directory of the test
};

TEST_F(InfoCommand, DescribesAFile) {
  // Each expected line is searched for anywhere in the output, so extra lines and their order do
  // not matter here; the iMCU of 16 x 16 follows from sampling 2x2 times 8x8 blocks.
  CliResult r = run({fixturePath("ff420_100x75_q2.jpg")});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  for (const char* line : {"image size:       100 x 75", "precision:        8 bits",
                           "process:          baseline sequential, Huffman coding, 8x8 blocks",
                           "  component 1:    id 1, sampling 2x2, quantization table 0", "iMCU size:        16 x 16",
                           "colour space:     YCbCr", "restart interval: none", "scans:            1"}) {
    // On failure the missing line and the whole output are printed, to show what was written
    // instead.
    EXPECT_NE(r.standardOut.find(line), std::string::npos) << line << "\n" << r.standardOut;
  }
  // A well-formed file gives no warnings at all.
  EXPECT_EQ(r.standardErr, "");
}

TEST_F(InfoCommand, ScansMarkersAndRestarts) {
  // Each text payload is its characters and one zero byte after them, so "Exif" gives the length 5
  // checked below.
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end() + 1); };
  Bytes icc = text("ICC_PROFILE");
  // The 12 bytes of the identifier and its zero plus these 4 make the APP2 length 16 expected
  // below.
  icc.insert(icc.end(), {1, 1, 0, 0});
  // The lengths expected below are payload bytes without the two length bytes, for example JFIF 5
  // + 2 + 1 + 2 + 2 + 2 = 14; the expected 7 markers match the five APPn and two COM segments
  // written here; with 2x2 luminance sampling the 24 by 16 frame takes 2 MCUs of 4 luminance and 2
  // chrominance blocks, and 3 scans are expected because the pseudo scan is left out.
  const Bytes stream = JpegBuilder()
                           .soi()
                           .jfif(1, 2, 1, 300, 300)
                           .app(1, text("Exif"))
                           .app(2, icc)
                           .app(1, text("http://ns.adobe.com/xap/1.0/"))
                           .adobe(1)
                           .com("made by hand")
                           .dqt(0, std::vector<int>(64, 1))
                           .dri(12)
                           .sof(0xC2, 8, 24, 16, {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}})
                           .flatHuffmanTables()
                           // Under the flat tables every DC value and every AC band costs one 0 bit.
                           .sos({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 0)
                           .flatScanData(6) // 2 MCUs of 6 blocks
                           .sos({}, 0, 63)  // pseudo scan: not counted
                           .sos({{1, 0, 0}}, 1, 63)
                           .flatScanData(3) // 6 luminance blocks
                           .com("between scans")
                           .sos({{2, 0, 0}}, 1, 63)
                           .flatScanData(1) // 2 chrominance blocks
                           .eoi()
                           .bytes();
  CliResult r = run({write("progressive.jpg", stream)});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  for (const char* line : {"process:          progressive, Huffman coding, 8x8 blocks", "iMCU size:        16 x 16",
                           "restart interval: 12 MCUs", "scans:            3", "markers:          7",
                           "  APP0  (0xFFE0)  length 14  JFIF 1.02, density 300x300 dots per inch",
                           "  APP1  (0xFFE1)  length 5  Exif", "  APP2  (0xFFE2)  length 16  ICC profile",
                           "  APP1  (0xFFE1)  length 29  XMP", "  APP14 (0xFFEE)  length 12  Adobe, transform 1",
                           "  COM   (0xFFFE)  length 12  comment \"made by hand\"", "comment \"between scans\""}) {
    EXPECT_NE(r.standardOut.find(line), std::string::npos) << line << "\n" << r.standardOut;
  }
  // Markers are listed in file order: the comment before the frame comes before the one between
  // scans.
  EXPECT_LT(r.standardOut.find("made by hand"), r.standardOut.find("between scans"));
  EXPECT_EQ(r.standardErr, "");
}

TEST_F(InfoCommand, TraceShowsCodecMessagesUpToTheLevel) {
  // Without `--trace` nothing of the codec's messages reaches stderr.
  CliResult plain = run({fixturePath("gray_17x17.jpg")});
  EXPECT_EQ(plain.standardErr, "");
  CliResult traced = run({fixturePath("gray_17x17.jpg"), "--trace", "1"});
  EXPECT_EQ(traced.exitCode, 0);
  EXPECT_NE(traced.standardErr.find("Start Of Frame 0xc0: width=17, height=17, components=1"), std::string::npos)
      << traced.standardErr;
  EXPECT_NE(traced.standardErr.find("Start of Image"), std::string::npos);
  // Eight spaces mark the indented level-2 table lines, so their absence shows level 1 hides them.
  EXPECT_EQ(traced.standardErr.find("        "), std::string::npos); // level-2 table lines stay hidden
  // `--trace` before the file name is accepted too.
  CliResult deeper = run({"--trace", "2", fixturePath("gray_17x17.jpg")});
  EXPECT_NE(deeper.standardErr.find("        "), std::string::npos);
  // Tracing changes stderr only; the description on stdout is the same.
  EXPECT_EQ(deeper.standardOut, plain.standardOut);
}

TEST_F(InfoCommand, WarningsDoNotFailTheCommand) {
  const Bytes stream = JpegBuilder()
                           .soi()
                           .raw({0x12, 0xFF, 0x00})
                           .flatHuffmanTables()
                           .dqt(0, std::vector<int>(64, 1))
                           .sof(0xC0, 8, 8, 8, {{1, 1, 1, 0}})
                           .sos({{1, 0, 0}})
                           .flatScanData(1)
                           .bytes(); // no EOI: the end of the file supplies one
  // `--check` makes info read the scan data too, where the missing EOI is met; warnings still
  // leave exit status 0.
  CliResult r = run({write("garbage.jpg", stream), "--check"});
  EXPECT_EQ(r.exitCode, 0);
  // The 3 bytes 0x12, 0xFF, 0x00 stand before the DHT marker 0xC4 written by `flatHuffmanTables`.
  EXPECT_NE(r.standardErr.find("Corrupt JPEG data: 3 extraneous bytes before marker 0xc4"), std::string::npos)
      << r.standardErr;
  EXPECT_NE(r.standardErr.find("Premature end of JPEG file"), std::string::npos) << r.standardErr;
  EXPECT_NE(r.standardOut.find("scans:            1"), std::string::npos);
}

TEST_F(InfoCommand, UnreadableFiles) {
  CliResult missing = run({dir_.path("none.jpg")});
  // A file that cannot be opened gives status 1 and its name on stderr.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.standardErr.find("none.jpg"), std::string::npos);
  CliResult text = run({write("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'})});
  EXPECT_EQ(text.exitCode, 1);
  // The first two bytes, 'h' and 'e', are named in hex, and nothing is described.
  EXPECT_NE(text.standardErr.find("Not a JPEG file: starts with 0x68 0x65"), std::string::npos) << text.standardErr;
  EXPECT_EQ(text.standardOut, "");
  CliResult empty = run({write("empty.jpg", Bytes{})});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.standardErr.find("Empty input file"), std::string::npos) << empty.standardErr;
  // Tables between SOI and EOI but no frame: readable, yet no image to describe.
  CliResult tablesOnly = run({write("tables.jpg", JpegBuilder().soi().flatHuffmanTables().eoi().bytes())});
  EXPECT_EQ(tablesOnly.exitCode, 1);
  EXPECT_NE(tablesOnly.standardErr.find("JPEG datastream contains no image"), std::string::npos);
}

TEST_F(InfoCommand, RepeatedWarningsOfATruncatedFileAreShownOnce) {
  // A comment that claims 4094 bytes but ends after 3: the source supplies
  // EOI markers, with a warning each time, until the comment is complete.
  const Bytes stream = JpegBuilder().soi().segmentWithLength(0xFE, 4096, {'a', 'b', 'c'}).bytes();
  CliResult r = run({write("cut.jpg", stream)});
  // Status 1 comes from the missing image, not from the warnings.
  EXPECT_EQ(r.exitCode, 1);
  size_t lines = 0;
  for (size_t at = r.standardErr.find("Premature end of JPEG file"); at != std::string::npos;
       at = r.standardErr.find("Premature end of JPEG file", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << r.standardErr;
  EXPECT_NE(r.standardErr.find("JPEG datastream contains no image"), std::string::npos) << r.standardErr;
}

TEST_F(InfoCommand, UsageErrors) {
  const std::string file = fixturePath("gray_17x17.jpg");
  // No arguments, `--trace` without a value, with a non-number or a negative one, an unknown
  // option, and `--json` with no file: each is a usage error with status 2.
  const std::vector<std::vector<std::string>> cases = {
      {}, {file, "--trace"}, {file, "--trace", "x"}, {file, "--trace", "-1"}, {file, "--bogus"}, {"--json"}};
  for (const std::vector<std::string>& args : cases) {
    EXPECT_EQ(run(args).exitCode, 2) << ::testing::PrintToString(args);
  }
}

// Many files: described one after the other (a blank line apart), or one
// JSON object a line; a file that cannot be read is named and the others
// are still described, the exit status 1.
TEST_F(InfoCommand, ManyFiles) {
  const std::string gray = fixturePath("gray_17x17.jpg"), colour = fixturePath("ff420_100x75_q2.jpg");
  const std::string missing = dir_.path("missing.jpg");
  const CliResult text = run({gray, missing, colour});
  EXPECT_EQ(text.exitCode, 1);
  // The first file's block starts the output at offset 0.
  EXPECT_EQ(text.standardOut.find("file:             " + gray), 0u) << text.standardOut;
  // A blank line, two newlines, parts one file's block from the next.
  EXPECT_NE(text.standardOut.find("\n\nfile:             " + colour + "\n"), std::string::npos) << text.standardOut;
  // The missing file gives one line on stderr and the files after it are still described.
  EXPECT_EQ(text.standardErr, "quiltkit-cli: " + missing + ": No such file or directory\n");
  const CliResult json = run({"--json", gray, colour});
  EXPECT_EQ(json.exitCode, 0) << json.standardErr;
  // jq prints each input object as one compact line, so two lines in order show one JSON object a
  // file.
  const CliResult judged = runProgram("jq", {"-c", "[.file, .width]"}, {}, 0, json.standardOut);
  EXPECT_EQ(judged.standardOut, "[\"" + gray + "\",17]\n[\"" + colour + "\",100]\n") << json.standardOut;
  // "-" is standard input, among the files.
  const std::vector<uint8_t> bytes = readFileBytes(colour);
  // The colour fixture's bytes go to standard input, read where "-" stands among the file names.
  const CliResult piped = runCli({"info", gray, "-"}, {}, 0, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(piped.exitCode, 0) << piped.standardErr;
  EXPECT_NE(piped.standardOut.find("\n\nfile:             -\nimage size:       100 x 75\n"), std::string::npos)
      << piped.standardOut;
}

// A name with control characters is shown escaped, never acted on by the terminal.
TEST_F(InfoCommand, NamesAreEscaped) {
  // Carriage return and escape byte are in the file name itself, so the name must be shown
  // escaped.
  const std::string file = write("a\rb\x1b[2J.jpg", readFileBytes(fixturePath("gray_17x17.jpg")));
  const CliResult r = run({file});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  // In the output they appear as backslash escapes, not as the raw bytes.
  EXPECT_NE(r.standardOut.find("file:             " + dir_.path("a\\rb\\x1b[2J.jpg") + "\n"), std::string::npos)
      << r.standardOut;
  const CliResult missing =
      run({dir_.path("\xc2\x9b"
                     "31m.jpg")});
  EXPECT_EQ(missing.standardErr, "quiltkit-cli: " + dir_.path("\\xc2\\x9b") + "31m.jpg: No such file or directory\n");
}

} // namespace
} // namespace testsupport
