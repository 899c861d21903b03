// SPDX-License-Identifier: MIT
// Outputs that keep what they can: a crop past the right or bottom edge
// keeps every pixel of the image (ffmpeg judges) and says how much grey it
// added; every command keeps the source's coding unless told; a command with
// nothing to change keeps the file byte for byte and counts it unchanged.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_judges.h"
#include "support/padded_photo.h"
#include "support/test_files.h"

namespace {

using testsupport::CliResult;
using testsupport::runCli;
using Bytes = std::vector<uint8_t>;

// The value every added grey pixel must decode to in the judged planes; both grey strips below are
// checked against it.
constexpr int kMidGrey = 128;

// Each case crops a fixture and checks four things. The exact note on stderr must match. The
// source's whole area must reappear unchanged at the output's top left. Every column from greyX
// and every row from greyY must be uniform grey.
TEST(CropPastTheEdge, EveryPixelOfTheImageIsKept) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    const char* fixture;
    const char* geometry;
    int greyX, greyY; // where the grey starts (the image's blocks end)
    std::string note; // what the command says ("" for nothing)
  };
  // greyX and greyY are where the image's edge blocks end: the size rounded up to the block grid.
  // 227 = 14*16 + 3 rounds to 240, leaving 13 padding columns. 149 = 9*16 + 5 rounds to 160,
  // leaving 11 padding rows. For the grey 100x75 fixture on an 8-pixel grid, 100 rounds to 104.
  const Case cases[] = {
      // 227x149 on a 16x16 grid: the last block column holds 3 pixels of the image, the last row 5.
      {"ff420_227x149_q31.jpg", "240x160+0+0", 240, 160,
       "the frame reaches past the 227x149 image: no grey added; its partial edge blocks are kept whole: their "
       "padding shows in 13 columns and 11 rows past its edge"},
      {"ff420_227x149_q31.jpg", "300x200+0+0", 240, 160,
       "the frame reaches past the 227x149 image: grey added: 60 columns at the right, 40 rows at the bottom; its "
       "partial edge blocks are kept whole: their padding shows in 13 columns and 11 rows past its edge"},
      {"ff420_227x149_q31.jpg", "227x300+0+0", 227, 160,
       "the frame reaches past the 227x149 image: grey added: 140 rows at the bottom; its partial edge blocks are "
       "kept whole: their padding shows in 11 rows past its edge"},
      {"gray_100x75.jpg", "101x75+0+0", 104, 80,
       "the frame reaches past the 100x75 image: no grey added; its partial edge blocks are kept whole: their "
       "padding shows in 1 column past its edge"},
      {"ff420_227x149_q31.jpg", "227x149+0+0", 227, 149, ""}, // exactly the image
  };
  // One scratch folder serves every case, so out.jpg from the previous case already exists when
  // the next runs.
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.geometry);
    const std::string in = testsupport::fixturePath(c.fixture), out = dir.path("out.jpg");
    CliResult r = runCli({"crop", in, out, c.geometry, "--force"}); // out is written again
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    // With a note, stderr must be exactly the prefixed note and one newline. Without one, as when
    // the frame equals the image, nothing may be printed.
    EXPECT_EQ(r.standardErr, c.note.empty() ? "" : "quiltkit-cli crop: " + c.note + "\n");
    const testsupport::ImagePlanes source = testsupport::judgePlanes(in), output = testsupport::judgePlanes(out);
    // Only the source-sized area is compared. The padding between the image's edge and greyX or
    // greyY is left unchecked.
    EXPECT_TRUE(testsupport::sameRegion(output, 0, 0, source, 0, 0, source.width, source.height));
    // The clamp covers frames that end before the block edge. For 101x75 of the 100x75 grey image,
    // greyX 104 clamps to 101, so the right strip has no width.
    const int right = std::min(c.greyX, output.width), bottom = std::min(c.greyY, output.height);
    // Each strip may be empty. In the 240x160 case both start at the output's edge and cover
    // nothing.
    EXPECT_TRUE(testsupport::uniformRegion(output, right, 0, output.width - right, output.height, kMidGrey));
    EXPECT_TRUE(testsupport::uniformRegion(output, 0, bottom, output.width, output.height - bottom, kMidGrey));
    // Records the outcome in the test log for each case; it checks nothing.
    std::printf("crop %s of %s: %dx%d, every one of its %dx%d pixels kept, grey from column %d and row %d\n",
                c.geometry, c.fixture, output.width, output.height, source.width, source.height, right, bottom);
  }
}

// The file in another coding, made by the test suite's transcoder.
Bytes recoded(const std::string& path, bool progressive, bool arithmetic) {
  testsupport::TranscodeSettings settings;
  settings.progressive = progressive;
  settings.arithmetic = arithmetic;
  // The source is read and recoded in memory; the caller decides where the bytes go.
  return testsupport::transcodeInMemory(testsupport::readFileBytes(path), settings);
}

// The padded photo is recoded into each non-baseline coding. Every command then runs on it, and
// the written file's process flags are read back. Both flags must equal the source's.
TEST(CodingKept, EveryCommandKeepsTheSourcesProcess) {
  testsupport::ScratchDir dir;
  const std::string logo = dir.path("logo.jpg");
  // The 17x17 logo is drop's second input and join's second frame.
  testsupport::copyFixture("ff420_17x17_q5.jpg", logo);
  testsupport::PaddedPhoto padded;
  ASSERT_TRUE(testsupport::makePaddedPhoto(dir.path("padded.jpg"), padded));
  // Each entry is a command and its arguments. For drop, the first argument is its extra input,
  // which goes before the output path.
  const std::vector<std::vector<std::string>> commands = {{"crop", "64x48+16+16"},
                                                          {"crop", "300x200+0+0"},
                                                          {"crop", "--trim-borders"},
                                                          {"drop", logo},
                                                          {"grayscale"},
                                                          {"rotate", "90"},
                                                          {"transcode", "--coding", "same"},
                                                          {"orient", "--coding", "same"},
                                                          {"join", "--columns", "2"}}; // the first frame's coding
  struct Coding {
    const char* name;
    bool progressive, arithmetic;
  };
  const Coding codings[] = {{"progressive", true, false}, {"arithmetic", false, true}, {"both", true, true}};
  for (const Coding& coding : codings) {
    const std::string in = dir.path("in.jpg");
    // in.jpg is rewritten once per coding, so every command in the inner loop reads the same
    // recoded source.
    testsupport::writeFileBytes(in, recoded(dir.path("padded.jpg"), coding.progressive, coding.arithmetic));
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(coding.name) + ": " + command[0] + " " + command.back());
      const std::string out = dir.path("out.jpg");
      // Assembly, traced. Crop gives {crop, in, out, 64x48+16+16}. Drop gives {drop, in, logo,
      // out}, and its insert starts at the end, adding nothing. Join is rebuilt as {join, out, in,
      // logo}, then gets --columns 2.
      std::vector<std::string> call = {command[0], in};
      if (command[0] == "drop") call.push_back(command[1]);
      call.push_back(out);
      if (command[0] == "join") call = {"join", out, in, logo}; // OUT FRAME...: a baseline frame second
      call.insert(call.end(), command.begin() + (command[0] == "drop" ? 2 : 1), command.end());
      call.push_back("--force"); // out is written again by every command
      CliResult r = runCli(call);
      ASSERT_EQ(r.exitCode, 0) << r.standardErr;
      // The flags come from parsing the written file itself, not from anything the command
      // reports.
      const testsupport::JpegCoefficients written = testsupport::readCoefficientsOf(testsupport::readFileBytes(out));
      EXPECT_EQ(written.progressive, coding.progressive);
      EXPECT_EQ(written.arithmetic, coding.arithmetic);
    }
  }
}

// Modification time of a file in nanoseconds, -1 when it cannot be read.
int64_t modified(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0) return -1;
  // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
  return int64_t(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
}

// For each case, the command's note must appear and the exit code must be zero. The output must
// equal the input exactly when same is set. The source must be unchanged afterward. In place, the
// summary must count the file unchanged and its modification time must stay put.
TEST(NothingToChange, TheFileIsKeptByteForByte) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string photo = dir.path("photo.jpg"), upright = dir.path("upright.jpg");
  testsupport::PaddedPhoto edgeToEdge;
  // The padded size equals the image size at offset 0, so there is no border to trim.
  edgeToEdge.paddedWidth = edgeToEdge.width;
  edgeToEdge.paddedHeight = edgeToEdge.height;
  edgeToEdge.x = edgeToEdge.y = 0;
  ASSERT_TRUE(testsupport::makePaddedPhoto(photo, edgeToEdge));
  testsupport::ExifSpec tag1;
  tag1.orientation = 1;
  // An EXIF block with orientation 1 goes into the photo as APP1, so orient finds nothing to turn.
  testsupport::writeFileBytes(upright,
                              testsupport::insertApp1(testsupport::readFileBytes(photo), testsupport::makeExif(tag1)));
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> args; // before the file names
    bool inPlace;                  // --in-place FILE (else FILE OUT)
    std::string note;              // on stderr
    bool same;                     // the output is the input byte for byte
  };
  const Case cases[] = {
      {"trim, no border", photo, {"crop", "--trim-borders"}, false, "the file is copied as it is", true},
      {"trim, no border, in place", photo, {"crop", "--trim-borders"}, true, "the file is left as it is", true},
      {"trim, no border, another coding",
       photo,
       {"crop", "--trim-borders", "--coding", "huffman"},
       false,
       "the whole image is written",
       false},
      {"orient, upright", upright, {"orient"}, false, "already 1: the file is copied as it is", true},
      {"orient, upright, in place", upright, {"orient"}, true, "already 1: the file is left as it is", true},
      {"orient, upright, a comment", upright, {"orient", "--comment", "x"}, false, "copied losslessly", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes before = testsupport::readFileBytes(c.file);
    // In place, out is the file itself, so the byte comparison below checks the file the command
    // was given.
    const std::string out = c.inPlace ? c.file : dir.path("out.jpg");
    // Taken before the run, so an in-place run that rewrote the file, even with the same bytes,
    // would change it.
    const int64_t time = modified(c.file);
    std::vector<std::string> call = c.args;
    // Traced for crop: in place gives {crop, --in-place, --trim-borders, photo}, otherwise {crop,
    // photo, out, --trim-borders}.
    if (c.inPlace) {
      call.insert(call.begin() + 1, "--in-place");
      call.push_back(c.file);
    } else {
      call.insert(call.begin() + 1, c.file);
      call.insert(call.begin() + 2, out);
    }
    CliResult r = runCli(call);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    // Unlike the crop test's exact match, this only needs the note somewhere in stderr.
    EXPECT_NE(r.standardErr.find(c.note), std::string::npos) << r.standardErr;
    if (c.inPlace) {
      EXPECT_NE(r.standardErr.find("0 written, 1 unchanged"), std::string::npos) << r.standardErr;
      EXPECT_EQ(modified(c.file), time); // not written at all
    }
    // For in-place cases out is c.file, so same must be true there.
    EXPECT_EQ(testsupport::readFileBytes(out) == before, c.same);
    EXPECT_EQ(testsupport::readFileBytes(c.file), before);
    // Clears out.jpg so the next case cannot read a leftover output. In-place cases create none,
    // and the failed removal's result is ignored.
    std::remove(dir.path("out.jpg").c_str());
  }
}

} // namespace
