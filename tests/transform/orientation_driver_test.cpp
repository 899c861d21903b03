// SPDX-License-Identifier: MIT
// Orientation transforms judged by ffmpeg: every kind on every sampling,
// coding and size, the planes of the output equal to the source's planes
// turned or mirrored, the trimmed edges as the notes say, a crop given in
// the output's orientation, perfect mode, and double applications that give
// the source's coefficients back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "codec/encoder/compress_params.h"
#include "support/image_planes.h"
#include "support/jpeg_coefficients.h"
#include "support/jpeg_writer.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using testsupport::fixturePath;
using testsupport::ImagePlanes;
using transform::TransformKind;

// Pairs an orientation kind with the name used in failure traces.
struct Kind {
  TransformKind kind;
  const char* name;
};

// The seven kinds tested, one entry each; TransformNone is not among them.
const Kind kKinds[] = {
    {transform::TransformFlipH, "flip horizontal"}, {transform::TransformFlipV, "flip vertical"},
    {transform::TransformTranspose, "transpose"},   {transform::TransformTransverse, "transverse"},
    {transform::TransformRot90, "rotate 90"},       {transform::TransformRot180, "rotate 180"},
    {transform::TransformRot270, "rotate 270"},
};

// A source file: a fixture, or a fixture transcoded to another coding.
struct Source {
  const char* fixture; // in tests/data
  const char* coding;  // "" as it is, "progressive" or "arithmetic"
};

// Fixtures by file name; two of them are transcoded into another coding first.
const Source kSources[] = {
    {"ff444_100x75_q10.jpg", ""},        {"ff420_227x149_q31.jpg", ""},
    {"ff422_100x75_q8.jpg", ""},         {"gray_100x75.jpg", ""},
    {"ff420_64x48_rst.jpg", ""},         {"h444_24x16_rst2.jpg", ""},
    {"stb444_33x7_q95.jpg", ""},         {"ff420_100x75_q2.jpg", "progressive"},
    {"ff422_33x7_q4.jpg", "arithmetic"},
};

// The block grid (iMCU) of an image, in pixels across (`across`) or down.
uint32_t gridOf(const testsupport::JpegCoefficients& image, bool across) {
  // A single-component image is measured with factor 1, whatever sampling it declares.
  int largest = 1;
  if (image.components.size() > 1)
    for (const testsupport::ComponentCoefficients& c : image.components)
      largest = std::max(largest, across ? c.hSampling : c.vSampling);
  // The grid is the block size times the largest factor on that axis; with 8-pixel blocks and luma
  // factors of 2 across and 1 down, it is 16 by 8.
  return static_cast<uint32_t>(image.blockSize * largest);
}

// The source file of a case, written to `dir` when transcoded.
std::string sourceFile(const Source& s, const testsupport::ScratchDir& dir) {
  // An empty coding uses the fixture in place and writes nothing.
  if (s.coding[0] == '\0') return fixturePath(s.fixture);
  testsupport::TranscodeSettings settings;
  settings.progressive = std::string(s.coding) == "progressive";
  // Any coding other than "progressive" means arithmetic.
  settings.arithmetic = !settings.progressive;
  // The coding is the file name's prefix, so each transcode gets its own path in dir.
  std::string path = dir.path(std::string(s.coding) + "_" + s.fixture);
  testsupport::writeFileBytes(path, testsupport::transcodeInMemory(testsupport::readFixture(s.fixture), settings));
  return path;
}

// ffmpeg's planes of a file; an arithmetic file is first transcoded to Huffman.
ImagePlanes judge(const std::string& path) {
  // The coefficients are read only to learn whether the file is arithmetic-coded.
  testsupport::JpegCoefficients c = testsupport::readCoefficientsOf(testsupport::readFileBytes(path));
  if (!c.arithmetic) return testsupport::judgePlanes(path);
  std::string huffman = path + ".huffman.jpg";
  // The Huffman copy is written beside the file under a derived name and removed once its planes
  // are read.
  testsupport::writeFileBytes(huffman, testsupport::transcodeInMemory(testsupport::readFileBytes(path)));
  ImagePlanes planes = testsupport::judgePlanes(huffman);
  std::remove(huffman.c_str());
  return planes;
}

// Copies the driver's axis mapping into the test library's Turn, so the source planes are turned
// exactly as the driver says the kind does.
testsupport::Turn turnOf(TransformKind kind) {
  transform::AxisMapping m = transform::axisMapping(kind);
  return {m.transposed, m.mirrorX, m.mirrorY};
}

// The exact note text the driver logs for each trimmed edge.
std::string trimNote(uint32_t pixels, const char* edge) {
  return "trimmed " + std::to_string(pixels) + " pixels at the " + edge + " edge to keep the transform lossless";
}

// For every source and kind, the output's planes must equal the source's planes turned by the
// kind's mapping, within one sample level, over the part left after trimming.
TEST(OrientationDriver, EveryKindTurnsThePlanesAsFfmpegSeesThem) {
  testsupport::ScratchDir dir;
  std::map<std::string, int> worst; // largest difference seen, by plain / transposed kinds
  for (const Source& s : kSources) {
    std::string in = sourceFile(s, dir);
    ImagePlanes source = judge(in);
    testsupport::JpegCoefficients sourceCoefficients = testsupport::readCoefficientsOf(testsupport::readFileBytes(in));
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(std::string(s.fixture) + " " + s.coding + ": " + k.name);
      std::string out = dir.path("out.jpg");
      transform::DriverLog log;
      transform::WriteOptions options;
      options.coding = transform::CodingMethod::Same;
      options.log = &log;
      options.quiet = true;
      transform::TransformSpec spec;
      spec.kind = k.kind;
      testsupport::Turn m = turnOf(k.kind);
      // The mirror flags are in output axes; under transposition the output's Y mirror reverses
      // the source's X axis and the reverse, so they are swapped to find which source edges move.
      bool mirrorsSourceX = m.transposed ? m.mirrorY : m.mirrorX, mirrorsSourceY = m.transposed ? m.mirrorX : m.mirrorY;
      // Only a mirrored source axis loses its partial block, which mirroring would move to the
      // leading edge; the trim is the remainder past the last whole grid cell, e.g. 227 across on
      // a 16-pixel grid trims 3.
      uint32_t trimX = mirrorsSourceX ? sourceCoefficients.width % gridOf(sourceCoefficients, true) : 0;
      uint32_t trimY = mirrorsSourceY ? sourceCoefficients.height % gridOf(sourceCoefficients, false) : 0;
      int result = transform::transformJpegFile(in.c_str(), out.c_str(), spec, "", options);
      // A trim equal to the whole size means the image is smaller than one grid cell on that axis,
      // e.g. 7 pixels high on an 8-pixel grid; the driver must then fail with a single message
      // naming that edge, with the right edge checked first.
      if (trimX == sourceCoefficients.width || trimY == sourceCoefficients.height) {
        // Smaller than one block along a mirrored axis: nothing could be kept.
        EXPECT_EQ(result, 0);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].text, std::string("Cannot transform losslessly: nothing is left once the partial "
                                                    "blocks at the ") +
                                            (trimX == sourceCoefficients.width ? "right" : "bottom") +
                                            " edge are trimmed");
        continue;
      }
      ASSERT_EQ(result, 1);
      std::vector<std::string> notes;
      if (trimX != 0) notes.push_back(trimNote(trimX, "right"));
      if (trimY != 0) notes.push_back(trimNote(trimY, "bottom"));
      // Notes must come in this order: right edge, then bottom.
      EXPECT_EQ(log.notes, notes);

      int keptWidth = static_cast<int>(sourceCoefficients.width - trimX);
      int keptHeight = static_cast<int>(sourceCoefficients.height - trimY);
      ImagePlanes output = judge(out);
      // Transposing kinds swap the kept width and height.
      ASSERT_EQ(output.width, m.transposed ? keptHeight : keptWidth);
      ASSERT_EQ(output.height, m.transposed ? keptWidth : keptHeight);
      // largestTurnedDifference compares each output sample with the source sample the turn maps
      // to, within the keptWidth by keptHeight area; the result must be 0 or 1.
      int difference = testsupport::largestTurnedDifference(output, source, m, keptWidth, keptHeight);
      EXPECT_GE(difference, 0);
      EXPECT_LE(difference, 1);
      // std::map value-initializes a new entry to 0, so each group's maximum starts from zero.
      int& seen = worst[m.transposed ? "transposed" : "plain"];
      seen = std::max(seen, difference);

      testsupport::JpegCoefficients written = testsupport::readCoefficientsOf(testsupport::readFileBytes(out));
      // CodingMethod::Same must keep the source's progressive and arithmetic flags.
      EXPECT_EQ(written.progressive, sourceCoefficients.progressive);
      EXPECT_EQ(written.arithmetic, sourceCoefficients.arithmetic);
    }
  }
  // Printed for information only; no assertion depends on it.
  for (const auto& [name, value] : worst) std::printf("largest sample difference, %s kinds: %d\n", name.c_str(), value);
}

// Grayscale must write a single plane of the same size whose samples equal the source's first
// plane exactly.
TEST(OrientationDriver, GrayscaleKeepsTheLuminanceSamples) {
  testsupport::ScratchDir dir;
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.fixture);
    std::string in = sourceFile(s, dir), out = dir.path("grey.jpg");
    transform::TransformSpec spec;
    spec.kind = transform::TransformGrayscale;
    ASSERT_EQ(transform::transformJpegFile(in.c_str(), out.c_str(), spec, "",
                                           transform::WriteOptions{.coding = transform::CodingMethod::Same}),
              1);
    ImagePlanes source = judge(in), output = judge(out);
    ASSERT_EQ(output.planes.size(), 1u);
    ASSERT_EQ(output.width, source.width);
    ASSERT_EQ(output.height, source.height);
    EXPECT_EQ(output.planes[0].samples, source.planes[0].samples);
  }
}

// A crop in the output's orientation gives the part of the whole transformed image it names.
TEST(OrientationDriver, CropIsTakenInTheOutputsOrientation) {
  // Each case asks for a region in output coordinates and expects the driver to place it on the
  // output's block grid; the written part must then equal that area of the whole transformed
  // image.
  struct Case {
    const char* name;
    TransformKind kind;
    transform::FrameRect asked;  // in the output's orientation
    transform::FrameRect placed; // what is written, in the untrimmed output's coordinates
    std::vector<std::string> notes;
  };
  // ff420_227x149: rotated, 149 x 227 with 5 partial pixels at the output's left.
  const Case cases[] = {
      {"rotate 90, region in the partial column",
       transform::TransformRot90,
       {2, 20, 40, 30},
       {5, 16, 37, 34},
       {trimNote(3, "bottom"), "frame aligned to the 16\u00d716 block grid: 37x34+5+16"}},
      {"rotate 90, region past it",
       transform::TransformRot90,
       {50, 20, 40, 30},
       {37, 16, 53, 34},
       {"frame aligned to the 16\u00d716 block grid: 53x34+37+16"}},
      {"flip horizontal",
       transform::TransformFlipH,
       {100, 10, 30, 20},
       {99, 0, 31, 30},
       {"frame aligned to the 16\u00d716 block grid: 31x30+99+0"}},
      {"rotate 180, on the grid", transform::TransformRot180, {35, 21, 32, 16}, {35, 21, 32, 16}, {}},
  };
  // Grid lines in the rotated output fall at 5 + 16k across. In the second case 50 snaps down to
  // 37 and the width grows to 53, keeping the right edge at 90. In the first case 2 lies in the
  // dropped partial column, so the start moves to 5. The horizontal flip puts 3 partial pixels at
  // the left, so 100 snaps to 99.
  testsupport::ScratchDir dir;
  std::string in = fixturePath("ff420_227x149_q31.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transform::TransformSpec spec;
    spec.kind = c.kind;
    std::string whole = dir.path("whole.jpg"), part = dir.path("part.jpg");
    transform::DriverLog wholeLog, partLog;
    transform::WriteOptions options;
    options.log = &wholeLog;
    // The whole transformed image is written first; its log gives the origin that the part's
    // placement is measured against.
    ASSERT_EQ(transform::transformJpegFile(in.c_str(), whole.c_str(), spec, "", options), 1);
    // Same spec, now cropped to the asked region.
    spec.crop = true;
    spec.region = c.asked;
    options.log = &partLog;
    ASSERT_EQ(transform::transformJpegFile(in.c_str(), part.c_str(), spec, "", options), 1);
    EXPECT_EQ(partLog.placed, c.placed);
    EXPECT_EQ(partLog.notes, c.notes);
    ImagePlanes wholeImage = judge(whole), partImage = judge(part);
    ASSERT_EQ(partImage.width, static_cast<int>(c.placed.width));
    ASSERT_EQ(partImage.height, static_cast<int>(c.placed.height));
    // Both placements are in untrimmed output coordinates, so their difference locates the part
    // inside the whole file.
    int x = static_cast<int>(c.placed.x - wholeLog.placed.x), y = static_cast<int>(c.placed.y - wholeLog.placed.y);
    EXPECT_TRUE(testsupport::sameRegion(partImage, 0, 0, wholeImage, x, y, partImage.width, partImage.height));
  }
}

// Perfect mode must fail instead of trimming and write nothing, yet still accept kinds and sizes
// that need no trim.
TEST(OrientationDriver, PerfectModeRefusesToTrim) {
  testsupport::ScratchDir dir;
  std::string out = dir.path("out.jpg");
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  options.perfect = true;
  transform::TransformSpec spec;
  spec.kind = transform::TransformRot90;
  EXPECT_EQ(transform::transformJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), out.c_str(), spec, "", options),
            0);
  // Neither an output nor a temporary file may be left in the folder.
  EXPECT_TRUE(dir.entries().empty());
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].text,
            "Cannot transform perfectly: the 5 pixels at the bottom edge fill only part of a 16-pixel block");
  // Transpose moves no partial block to the left or top; a whole-block image needs no trim.
  spec.kind = transform::TransformTranspose;
  // The same options are reused, so perfect mode stays on for both of these calls.
  EXPECT_EQ(transform::transformJpegFile(fixturePath("ff420_227x149_q31.jpg").c_str(), out.c_str(), spec, "", options),
            1);
  spec.kind = transform::TransformRot270;
  EXPECT_EQ(transform::transformJpegFile(fixturePath("ff420_64x48_rst.jpg").c_str(), out.c_str(), spec, "", options),
            1);
}

// A transcode coded as RGB has no luminance component, so the grayscale kind is refused with
// exactly one message.
TEST(OrientationDriver, GrayscaleRefusesImagesWithoutLuminance) {
  testsupport::ScratchDir dir;
  testsupport::TranscodeSettings settings;
  // The adjust hook sets the encoder's colour space to RGB during the transcode.
  settings.adjust = [](codec::CompressSession* encoder) { codec::setColorSpace(encoder, codec::RGB); };
  std::string rgb = dir.path("rgb.jpg"), out = dir.path("out.jpg");
  testsupport::writeFileBytes(rgb,
                              testsupport::transcodeInMemory(testsupport::readFixture("ff444_17x17_q2.jpg"), settings));
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  transform::TransformSpec spec;
  spec.kind = transform::TransformGrayscale;
  EXPECT_EQ(transform::transformJpegFile(rgb.c_str(), out.c_str(), spec, "", options), 0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].text, "Cannot make a grayscale image: its colour space has no luminance component");
}

// An orientation written row by row from the source's arrays (on one thread
// or with a second making the rows ahead) is the file the whole-image path
// writes, byte for byte: every kind and sampling, the codings and a crop in turn.
TEST(OrientationDriver, RowOutputEqualsTheWholeImagePath) {
  // Each case compares three forms: the whole image, rows on one thread, and rows on two.
  testsupport::ScratchDir dir;
  const Source sources[] = {{"ff420_64x48_rst.jpg", ""},
                            {"ff422_100x75_q8.jpg", ""},
                            {"gray_100x75.jpg", ""},
                            {"h444_24x16_rst2.jpg", ""},
                            {"ff420_100x75_q2.jpg", "arithmetic"}};
  int turn = 0; // the codings and the crop take turns over the cases
  for (const Source& s : sources) {
    const std::string in = sourceFile(s, dir);
    for (const Kind& k : kKinds) {
      // Codings cycle with period 3 and crops with period 2, so over the 35 cases each coding is
      // seen both with and without the crop.
      const transform::CodingMethod coding = turn % 3 == 0   ? transform::CodingMethod::Arithmetic
                                             : turn % 3 == 1 ? transform::CodingMethod::Huffman
                                                             : transform::CodingMethod::Same;
      const bool crop = turn++ % 2 == 1;
      SCOPED_TRACE(std::string(s.fixture) + " " + k.name + ", coding " + std::to_string(int(coding)) +
                   (crop ? ", cropped" : ""));
      transform::TransformSpec spec;
      spec.kind = k.kind;
      spec.crop = crop;
      // The region is set every time but used only when crop is true.
      spec.region = {8, 0, 8, 16};
      // An output stays empty when its run does not return 1.
      std::vector<uint8_t> outputs[3];
      for (int form = 0; form < 3; ++form) { // the whole image, rows on one thread, rows on two
        transform::DriverLog log;
        transform::WriteOptions options;
        options.coding = coding;
        // Every form uses the same CopyAll options, so any byte difference comes from the writing
        // path alone.
        options.copyMode = transform::MarkerCopyMode::CopyAll;
        options.log = &log;
        options.quiet = true;
        // wholeImage is true only for form 0; two threads are used only for form 2.
        options.wholeImage = form == 0;
        options.threads = form == 2 ? 2 : 1;
        const std::string out = dir.path("form" + std::to_string(form) + ".jpg");
        if (transform::transformJpegFile(in.c_str(), out.c_str(), spec, "", options) == 1)
          outputs[form] = testsupport::readFileBytes(out);
      }
      // Needed because two failed runs would compare equal as empty vectors.
      EXPECT_FALSE(outputs[0].empty());
      EXPECT_EQ(outputs[1], outputs[0]);
      EXPECT_EQ(outputs[2], outputs[0]);
    }
  }
}

// Applied twice (four times for quarter turns), a kind gives the source's
// coefficients back when no block is trimmed.
TEST(OrientationDriver, DoubleApplicationsAreIdentities) {
  // Sequences of kinds that compose to the identity must give back the source's coefficients
  // exactly, on sources with no block to trim.
  testsupport::ScratchDir dir;
  std::string cropped422 = dir.path("ff422_96x64.jpg");
  // 96 and 64 are multiples of 16, so this copy has no partial block for any kind to trim.
  ASSERT_EQ(transform::cropJpegFile(fixturePath("ff422_100x75_q8.jpg").c_str(), cropped422.c_str(), {0, 0, 96, 64}, ""),
            1);
  // Smaller DCT blocks (T.81 allows only 8; scaled files use 1..16): 4 x 4 in colour, 2 x 2 grey.
  std::string blocks4 = dir.path("blocks4.jpg"), blocks2 = dir.path("blocks2.jpg");
  testsupport::WriteOptions extended;
  // SOF marker 0xC1 is used for the generated files with block sizes other than 8.
  extended.sofMarker = 0xC1;
  testsupport::writeFileBytes(blocks4,
                              testsupport::writeCoefImage(testsupport::randomCoefImage(4, 32, 24, true, 7), extended));
  testsupport::writeFileBytes(blocks2,
                              testsupport::writeCoefImage(testsupport::randomCoefImage(2, 12, 6, false, 9), extended));
  const std::string sources[] = {fixturePath("ff420_64x48_rst.jpg"),
                                 fixturePath("h444_24x16_rst2.jpg"),
                                 cropped422,
                                 sourceFile({"ff420_64x48_rst.jpg", "progressive"}, dir),
                                 blocks4,
                                 blocks2};
  // The last sequence is an identity as well: the two flips together make a half turn, which the
  // final step undoes.
  const std::vector<TransformKind> sequences[] = {
      {transform::TransformRot90, transform::TransformRot90, transform::TransformRot90, transform::TransformRot90},
      {transform::TransformRot180, transform::TransformRot180},
      {transform::TransformRot90, transform::TransformRot270},
      {transform::TransformFlipH, transform::TransformFlipH},
      {transform::TransformFlipV, transform::TransformFlipV},
      {transform::TransformTranspose, transform::TransformTranspose},
      {transform::TransformTransverse, transform::TransformTransverse},
      {transform::TransformFlipH, transform::TransformFlipV, transform::TransformRot180},
  };
  for (const std::string& source : sources) {
    for (const auto& sequence : sequences) {
      // The kind is printed as its integer value.
      SCOPED_TRACE(source + ", sequence of " + std::to_string(sequence.size()) + " starting with kind " +
                   std::to_string(sequence[0]));
      std::string current = source;
      for (size_t i = 0; i < sequence.size(); i++) {
        std::string next = dir.path("step" + std::to_string(i) + ".jpg");
        transform::TransformSpec spec;
        spec.kind = sequence[i];
        ASSERT_EQ(transform::transformJpegFile(current.c_str(), next.c_str(), spec, "",
                                               transform::WriteOptions{.coding = transform::CodingMethod::Same}),
                  1);
        // Each step transforms the previous step's output.
        current = next;
      }
      // sameCoefficients compares the final file's coefficients with the source's.
      EXPECT_TRUE(testsupport::sameCoefficients(testsupport::readCoefficientsOf(testsupport::readFileBytes(current)),
                                                testsupport::readCoefficientsOf(testsupport::readFileBytes(source))));
    }
  }
}

} // namespace
