// SPDX-License-Identifier: MIT
// quiltkit-cli rotate, flip, transpose, transverse, grayscale, orient and
// crop --rotate/--flip/--orient: usage, notes, perfect mode, coding, the
// Exif orientation applied with its thumbnail, a cropped output's new
// thumbnail, odd Exif data, and info's Exif lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_coefficients.h"
#include "support/test_files.h"
#include "transform/exif.h"

namespace {

using testsupport::CliResult;
using testsupport::fixturePath;
using testsupport::runCli;

// The first Exif segment's reading of a file.
transform::ExifInfo exifOf(const std::string& path, std::vector<uint8_t>* payload = nullptr) {
  // Only the first Exif segment is read; a file without one gives a value-initialized ExifInfo,
  // which the callers see as no thumbnail and no orientation.
  std::vector<std::vector<uint8_t>> payloads = testsupport::exifPayloads(testsupport::readFileBytes(path));
  if (payloads.empty()) return {};
  // The payload is handed back so that thumbnailFile can cut the thumbnail out of the very bytes
  // its offset and length were read from.
  if (payload != nullptr) *payload = payloads[0];
  return transform::readExif(payloads[0].data(), payloads[0].size());
}

// The thumbnail of a file's first Exif segment, written beside it; empty when there is none.
std::string thumbnailFile(const std::string& path) {
  std::vector<uint8_t> payload;
  transform::ExifInfo exif = exifOf(path, &payload);
  // A zero length, or a thumbnail range that runs past the payload, gives "", which the callers'
  // ASSERT_FALSE(empty) turns into a failure.
  if (exif.thumbnailLength == 0 || exif.thumbnailOffset + exif.thumbnailLength > payload.size()) return "";
  // The thumbnail is written to disk because judgePlanes decodes by path; each call on the same
  // output overwrites the earlier thumbnail file.
  std::string thumbnail = path + ".thumbnail.jpg";
  testsupport::writeFileBytes(thumbnail,
                              std::vector<uint8_t>(payload.begin() + exif.thumbnailOffset,
                                                   payload.begin() + exif.thumbnailOffset + exif.thumbnailLength));
  return thumbnail;
}

// A fixture with an Exif segment made by the test suite's writer.
std::string withExif(const testsupport::ScratchDir& dir, const std::string& name, const std::string& fixture,
                     const testsupport::ExifSpec& spec) {
  std::string path = dir.path(name);
  // The Exif segment built from the spec goes into the fixture's bytes. The same name in the
  // scratch directory is rewritten on each loop pass, so a case never sees an earlier case's
  // input.
  testsupport::writeFileBytes(path,
                              testsupport::insertApp1(testsupport::readFixture(fixture), testsupport::makeExif(spec)));
  return path;
}

// Each call breaks the usage in one way: a missing angle, an angle that is not a quarter turn, an
// unknown flip direction, too few or too many operands, an unknown coding, an unknown option,
// --rotate with --flip, a bad crop angle, or --flip without a value. Exit code 2 must come with a
// message.
TEST(OrientationCommands, UsageErrorsExitWith2) {
  const std::vector<std::vector<std::string>> calls = {
      {"rotate", "a.jpg", "b.jpg"},
      {"rotate", "a.jpg", "b.jpg", "45"},
      {"flip", "a.jpg", "b.jpg", "diagonal"},
      {"transpose", "a.jpg"},
      {"transverse", "a.jpg", "b.jpg", "c.jpg"},
      {"grayscale", "a.jpg", "b.jpg", "--coding", "lzw"},
      {"orient", "a.jpg", "b.jpg", "--sideways"},
      {"crop", "a.jpg", "b.jpg", "8x8", "--rotate", "90", "--flip", "h"},
      {"crop", "a.jpg", "b.jpg", "8x8", "--rotate", "30"},
      {"crop", "a.jpg", "b.jpg", "8x8", "--flip"},
  };
  for (const auto& call : calls) {
    CliResult r = runCli(call);
    // Several calls share a command, so the first and last words are both printed to tell the
    // cases apart.
    EXPECT_EQ(r.exitCode, 2) << call[0] << " " << call.back() << ": " << r.standardErr;
    EXPECT_FALSE(r.standardErr.empty());
  }
}

TEST(OrientationCommands, WriteWithNotesAndKeepTheCoding) {
  testsupport::ScratchDir dir;
  // A progressive source lets the test tell "same" (stays progressive) from huffman and optimized
  // (the output is not progressive).
  std::string progressive = dir.path("progressive.jpg"), out = dir.path("out.jpg");
  testsupport::TranscodeSettings settings;
  settings.progressive = true;
  testsupport::writeFileBytes(
      progressive, testsupport::transcodeInMemory(testsupport::readFixture("ff420_227x149_q31.jpg"), settings));
  struct Case {
    std::vector<std::string> args; // after IN OUT
    std::string note;              // the stderr line expected, empty for none
    bool progressive;              // the output is progressive
  };
  // 227 = 14 * 16 + 3, so the right edge ends in a partial 16-pixel block. A turn that moves that
  // edge to the top or left (rotate 270, horizontal flip) drops those 3 columns. Transpose and
  // grayscale trim nothing, and --quiet hides the note in the other two cases.
  const std::string trimmedRight = "trimmed 3 pixels at the right edge to keep the transform lossless";
  const Case cases[] = {
      {{"rotate", "270"}, "quiltkit-cli rotate: " + trimmedRight + "\n", true},
      {{"flip", "vertical", "--quiet"}, "", true},
      {{"transpose", "--coding", "huffman"}, "", false},
      {{"transverse", "--coding", "same", "--quiet"}, "", true},
      {{"grayscale", "--coding", "optimized"}, "", false},
      {{"flip", "h", "--progressive", "--coding", "arithmetic"}, "quiltkit-cli flip: " + trimmedRight + "\n", true},
  };
  for (const Case& c : cases) {
    // The call is the command, IN, OUT, the case's remaining words, then --force, so that each
    // case may overwrite the previous case's output.
    std::vector<std::string> call = {c.args[0], progressive, out};
    call.insert(call.end(), c.args.begin() + 1, c.args.end());
    call.push_back("--force");
    CliResult r = runCli(call);
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_EQ(r.standardErr, c.note);
    EXPECT_EQ(testsupport::readCoefficientsOf(testsupport::readFileBytes(out)).progressive, c.progressive);
  }
}

// A --perfect refusal must leave an existing destination byte for byte as it was and create no
// other file.
TEST(OrientationCommands, PerfectRefusesAndLeavesTheDestination) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg");
  // Three known bytes stand in the destination so that any write by the failed run would show.
  testsupport::writeFileBytes(out, {1, 2, 3});
  // A quarter turn clockwise brings the bottom edge to the left. 149 = 9 * 16 + 5 leaves 5 rows in
  // partial blocks, and --perfect refuses to drop them, giving exit code 1.
  CliResult r = runCli({"rotate", fixturePath("ff420_227x149_q31.jpg"), out, "90", "--perfect", "--force"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("Cannot transform perfectly: the 5 pixels at the bottom edge"), std::string::npos)
      << r.standardErr;
  EXPECT_NE(r.standardErr.find("not written (left as it was)"), std::string::npos) << r.standardErr;
  EXPECT_EQ(testsupport::readFileBytes(out), (std::vector<uint8_t>{1, 2, 3}));
  // The directory holding only out.jpg shows that no temporary or partial file was left behind.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.jpg"});

  r = runCli(
      {"crop", fixturePath("ff420_227x149_q31.jpg"), out, "64x64+37+16", "--rotate", "90", "--perfect", "--force"});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr; // the region avoids the partial blocks
  // A width of exactly 64 shows that nothing was trimmed from the requested region.
  EXPECT_EQ(testsupport::judgePlanes(out).width, 64);
}

// Display mappings of the TIFF 6.0 orientation values: how the stored image
// is turned to be seen upright.
struct OrientationCase {
  int tag;                // 0x0112 value
  testsupport::Turn turn; // stored -> upright
};
// Value 1 needs no turn. Values 5 to 8 set the first flag, which the test reads as `transposed`,
// and those turns swap width and height.
const OrientationCase kOrientations[] = {
    {1, {false, false, false}}, {2, {false, true, false}}, {3, {false, true, true}}, {4, {false, false, true}},
    {5, {true, false, false}},  {6, {true, true, false}},  {7, {true, true, true}},  {8, {true, false, true}},
};

TEST(OrientationCommands, OrientAppliesTheTagToImageAndThumbnail) {
  testsupport::ScratchDir dir;
  std::vector<uint8_t> thumbnail = testsupport::readFixture("h444_24x16_rst2.jpg");
  std::string thumbnailPath = fixturePath("h444_24x16_rst2.jpg");
  testsupport::ImagePlanes storedThumbnail = testsupport::judgePlanes(thumbnailPath);
  testsupport::ImagePlanes stored = testsupport::judgePlanes(fixturePath("ff420_64x48_rst.jpg"));
  for (const OrientationCase& c : kOrientations) {
    // Both TIFF byte orders are tried, and the edited segment must keep the order it came in
    // (checked below).
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.tag) + (bigEndian ? ", MM" : ", II"));
      testsupport::ExifSpec spec;
      spec.bigEndian = bigEndian;
      spec.orientation = c.tag;
      spec.dimensions = true;
      spec.width = 64;
      spec.height = 48;
      spec.thumbnail = thumbnail;
      std::string in = withExif(dir, "in.jpg", "ff420_64x48_rst.jpg", spec), out = dir.path("out.jpg");
      CliResult r = runCli({"orient", in, out, "--force"});
      ASSERT_EQ(r.exitCode, 0) << r.standardErr;
      // A tag of 1 is already upright; the command says so, and every other tag is applied
      // silently.
      if (c.tag == 1)
        EXPECT_NE(r.standardErr.find("already 1"), std::string::npos) << r.standardErr;
      else
        EXPECT_EQ(r.standardErr, "");

      testsupport::ImagePlanes upright = testsupport::judgePlanes(out);
      int difference = testsupport::largestTurnedDifference(upright, stored, c.turn, 64, 48);
      EXPECT_GE(difference, 0);
      // Tag 1 must come out identical to the stored samples. Any real turn may differ by at most 1
      // per sample.
      EXPECT_LE(difference, c.tag == 1 ? 0 : 1);
      transform::ExifInfo exif = exifOf(out);
      // The tag goes back to 1 once the samples carry the turn, so a reader of the tag does not
      // turn the picture a second time.
      EXPECT_EQ(exif.orientation, 1);
      EXPECT_EQ(exif.bigEndian, bigEndian);
      // A transposing turn swaps the 24 x 16 thumbnail to 16 x 24.
      EXPECT_EQ(exif.thumbnailWidth, c.turn.transposed ? 16u : 24u);
      EXPECT_EQ(exif.thumbnailHeight, c.turn.transposed ? 24u : 16u);
      std::string turnedThumbnail = thumbnailFile(out);
      ASSERT_FALSE(turnedThumbnail.empty());
      EXPECT_LE(testsupport::largestTurnedDifference(testsupport::judgePlanes(turnedThumbnail), storedThumbnail, c.turn,
                                                     24, 16),
                1);
    }
  }
}

// Mean of each f x f square of a plane (a decode at 1/f, as the DCT scaling gives it up to rounding).
testsupport::Plane shrink(const testsupport::Plane& plane, int factor) {
  testsupport::Plane small;
  // Integer division drops a partial square at the right and bottom: with factor 4, a width of 641
  // gives 160.
  small.width = plane.width / factor;
  small.height = plane.height / factor;
  for (int y = 0; y < small.height; y++) {
    for (int x = 0; x < small.width; x++) {
      int sum = 0;
      for (int dy = 0; dy < factor; dy++)
        for (int dx = 0; dx < factor; dx++) sum += plane.at(x * factor + dx, y * factor + dy);
      // Adding half of factor² rounds to nearest. With factor 4, a sum of 24 gives (24 + 8) / 16 =
      // 2, where plain division would give 1.
      small.samples.push_back(static_cast<uint8_t>((sum + factor * factor / 2) / (factor * factor)));
    }
  }
  return small;
}

double psnr(const testsupport::Plane& a, const testsupport::Plane& b) {
  double squares = 0;
  for (size_t i = 0; i < a.samples.size(); i++) squares += std::pow(a.samples[i] - b.samples[i], 2);
  // Equal sizes are assumed, and the caller asserts the width first. Zero error returns 99 rather
  // than dividing by zero. A mean squared error of 1 gives 10 * log10(65025), about 48.1 dB.
  return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * a.samples.size() / squares);
}

TEST(OrientationCommands, CroppedOutputGetsItsOwnThumbnail) {
  testsupport::ScratchDir dir;
  testsupport::ExifSpec spec;
  spec.orientation = 1;
  // The thumbnail shows the whole photo, so the output passes only if the command builds a new
  // thumbnail from the cropped pixels.
  spec.thumbnail = testsupport::readFixture("ff420_100x75_q2.jpg"); // stands for the whole photo
  std::string in = withExif(dir, "photo.jpg", "ff420_1920x1080_photo.jpg", spec);
  struct Case {
    std::vector<std::string> args;
    uint32_t width, height; // the output
  };
  const Case cases[] = {
      {{"crop", "640x480+640+320"}, 640, 480},
      {{"crop", "480x640+328+640", "--rotate", "90"}, 480, 640}, // on the grid: 1080 % 16 = 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string out = dir.path("frame.jpg");
    std::vector<std::string> call = {c.args[0], in, out};
    call.insert(call.end(), c.args.begin() + 1, c.args.end());
    call.push_back("--force");
    CliResult r = runCli(call);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    transform::ExifInfo exif = exifOf(out);
    // Both outputs fit a 160 box at 1/4: 640 x 480 gives 160 x 120, and the turned 480 x 640 gives
    // 120 x 160.
    constexpr uint32_t kFactor = 4; // 640 x 480 fits 160 x 160 at 1/4
    EXPECT_EQ(exif.thumbnailWidth, c.width / kFactor);
    EXPECT_EQ(exif.thumbnailHeight, c.height / kFactor);
    std::string thumbnail = thumbnailFile(out);
    ASSERT_FALSE(thumbnail.empty());
    testsupport::ImagePlanes small = testsupport::judgePlanes(thumbnail), whole = testsupport::judgePlanes(out);
    ASSERT_EQ(small.width, static_cast<int>(c.width / kFactor));
    // The output's own luma, averaged down by 4, is the reference. A thumbnail still showing the
    // whole photo would fall far below 30 dB.
    testsupport::Plane expected = shrink(whole.planes[0], kFactor);
    double value = psnr(small.planes[0], expected);
    std::printf("thumbnail of %s: luma PSNR %.1f dB against the output at 1/%u\n", c.args[1].c_str(), value, kFactor);
    EXPECT_GT(value, 30.0);
  }
}

TEST(OrientationCommands, OddExifIsCopiedAndNamed) {
  testsupport::ScratchDir dir;
  // Forty identical bytes cannot decode as a JPEG. They are searched for in the output to show
  // that the thumbnail was copied untouched.
  std::vector<uint8_t> notJpeg(40, 0x55);
  struct Case {
    const char* name;
    testsupport::ExifSpec spec;
    std::vector<std::string> args; // the command and its words after IN OUT
    testsupport::Turn turn;        // stored samples to output
  };
  testsupport::ExifSpec badTag, badThumbnail;
  // 9 lies outside 1 to 8, so orient leaves the samples as stored (kept) and names the odd tag.
  badTag.orientation = 9;
  badThumbnail.orientation = 6;
  badThumbnail.thumbnail = notJpeg;
  // kept is all flags false. rot90 and rot180 equal the mappings of tags 6 and 3 in kOrientations.
  const testsupport::Turn kept{}, rot90{true, true, false}, rot180{false, true, true};
  const Case cases[] = {
      {"tag 9", badTag, {"orient"}, kept},
      {"thumbnail not a JPEG", badThumbnail, {"orient"}, rot90},
      {"thumbnail not a JPEG, rotate of what is shown", badThumbnail, {"rotate", "90"}, rot180},
      {"thumbnail not a JPEG, rotate of the stored samples", badThumbnail, {"rotate", "90", "--stored"}, rot90},
  };
  testsupport::ImagePlanes stored = testsupport::judgePlanes(fixturePath("ff420_64x48_rst.jpg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = withExif(dir, "in.jpg", "ff420_64x48_rst.jpg", c.spec), out = dir.path("out.jpg");
    std::vector<std::string> call = {c.args[0], in, out};
    call.insert(call.end(), c.args.begin() + 1, c.args.end());
    call.push_back("--force");
    CliResult r = runCli(call);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_FALSE(r.standardErr.empty()); // the odd part is named
    const int difference = testsupport::largestTurnedDifference(testsupport::judgePlanes(out), stored, c.turn, 64, 48);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 1);
    // Only the cases with a thumbnail check the copy; the tag 9 spec has none.
    if (!c.spec.thumbnail.empty()) { // copied as it was
      std::vector<std::vector<uint8_t>> payloads = testsupport::exifPayloads(testsupport::readFileBytes(out));
      ASSERT_EQ(payloads.size(), 1u);
      EXPECT_NE(std::search(payloads[0].begin(), payloads[0].end(), notJpeg.begin(), notJpeg.end()), payloads[0].end());
    }
  }

  // Two Exif segments: the first is edited, the second copied and named.
  testsupport::ExifSpec first;
  first.orientation = 3;
  std::string in = dir.path("two.jpg"), out = dir.path("out.jpg");
  // Both segments come from the same spec with tag 3, so only their position in the output tells
  // which one was edited.
  testsupport::writeFileBytes(
      in, testsupport::insertApp1(testsupport::readFileBytes(withExif(dir, "one.jpg", "ff420_64x48_rst.jpg", first)),
                                  testsupport::makeExif(first)));
  CliResult r = runCli({"orient", in, out, "--force"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_NE(r.standardErr.find("2 Exif segments"), std::string::npos) << r.standardErr;
  std::vector<std::vector<uint8_t>> payloads = testsupport::exifPayloads(testsupport::readFileBytes(out));
  ASSERT_EQ(payloads.size(), 2u);
  // The first segment is applied and reset to 1, while the second keeps its 3 unchanged.
  EXPECT_EQ(transform::readExif(payloads[0].data(), payloads[0].size()).orientation, 1);
  EXPECT_EQ(transform::readExif(payloads[1].data(), payloads[1].size()).orientation, 3);
}

TEST(OrientationCommands, InfoShowsOrientationAndThumbnail) {
  testsupport::ScratchDir dir;
  testsupport::ExifSpec spec;
  spec.orientation = 6;
  spec.thumbnail = testsupport::readFixture("h444_24x16_rst2.jpg");
  std::string in = withExif(dir, "in.jpg", "ff420_64x48_rst.jpg", spec);
  CliResult r = runCli({"info", in});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  // Tag 6 is described as shown turned 90 degrees clockwise, with the note that the turning
  // commands act on the picture as shown, as in the rot180 case above.
  EXPECT_NE(r.standardOut.find("orientation:      6 (shown turned 90 degrees clockwise)\n"
                               "  rotate, flip, transpose and transverse turn the picture as shown"),
            std::string::npos)
      << r.standardOut;
  // The thumbnail's size is its decoded 24 x 16 and its length equals the fixture's byte count.
  EXPECT_NE(r.standardOut.find("Exif thumbnail:   24 x 16, " + std::to_string(spec.thumbnail.size()) + " bytes\n"),
            std::string::npos)
      << r.standardOut;
}

} // namespace

// Standard input is read once into a copy of its own; a turn of it reads
// that copy again where each output row needs its blocks: the same file as
// the named source gives, judged by stb_image as the source turned.
TEST(OrientationCommands, StandardInputTurnsAsTheFileDoes) {
  testsupport::ScratchDir dir;
  const std::string source = fixturePath("ff420_64x48_rst.jpg");
  const std::vector<uint8_t> bytes = testsupport::readFileBytes(source);
  for (const char* angle : {"90", "180"}) {
    SCOPED_TRACE(angle);
    const std::string fromFile = dir.path("file.jpg"), fromPipe = dir.path("pipe.jpg");
    // The run on the named file gives the reference output that the run fed from standard input
    // must match.
    ASSERT_EQ(runCli({"rotate", source, fromFile, angle, "-f"}).exitCode, 0);
    // The fixture's bytes are fed as standard input, and "-" names it as IN.
    const CliResult r = runCli({"rotate", "-", fromPipe, angle, "-f"}, {}, 0, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    // The two outputs must be byte-identical, not just alike when decoded.
    EXPECT_EQ(testsupport::readFileBytes(fromPipe), testsupport::readFileBytes(fromFile));
    const testsupport::StbImage turned = testsupport::stbDecode(testsupport::readFileBytes(fromPipe));
    const testsupport::StbImage original = testsupport::stbDecode(bytes);
    const bool quarter = std::string(angle) == "90";
    // A quarter turn swaps the dimensions, so the 64 x 48 source becomes 48 x 64.
    ASSERT_EQ(turned.width, quarter ? original.height : original.width);
    ASSERT_EQ(turned.height, quarter ? original.width : original.height);
    // Clockwise: output (x, y) shows source (y, H-1-x); half a turn: (W-1-x, H-1-y). Chroma
    // upsampled about other neighbours differs a little; a wrong turn differs everywhere.
    double difference = 0;
    const int w = turned.width, h = turned.height, c = turned.channels;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        // For 90 degrees, output (0, 0) reads source (0, 47), the bottom-left corner. For 180
        // degrees it reads (63, 47).
        const int sx = quarter ? y : original.width - 1 - x,
                  sy = quarter ? original.height - 1 - x : original.height - 1 - y;
        for (int k = 0; k < c; k++)
          difference += std::abs(turned.pixels[size_t((y * w + x) * c + k)] -
                                 original.pixels[size_t((sy * original.width + sx) * c + k)]);
      }
    }
    // The mean absolute difference per channel sample must stay under 2 of 255.
    EXPECT_LT(difference / (w * h * c), 2.0);
  }
}
