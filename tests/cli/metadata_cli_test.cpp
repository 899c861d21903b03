// SPDX-License-Identifier: MIT
// What outputs say about themselves, read back by the test suite's own
// readers and judged by ffmpeg: Exif and XMP orientation and sizes in every
// type and form, turns of the picture as shown, thumbnails turned or made
// anew, a colour ICC profile left out of grayscale output, tags that cannot
// be updated named, the extended XMP reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/jpeg_writer.h"
#include "support/metadata_reader.h"
#include "support/pixel_measures.h"
#include "support/test_files.h"

namespace {

using testsupport::CliResult;
using testsupport::ExifFields;
using testsupport::ExifSpec;
using testsupport::runCli;
using testsupport::Turn;
using testsupport::XmpSpec;
using Bytes = std::vector<uint8_t>;

// TIFF field type codes: SHORT, LONG, RATIONAL and SLONG.
constexpr uint16_t kShort = 3, kLong = 4, kRational = 5, kSLong = 9;
// IFD0 tag numbers; the two below are in the Exif sub-IFD.
constexpr uint16_t kImageWidth = 0x0100, kImageLength = 0x0101, kOrientation = 0x0112;
constexpr uint16_t kPixelX = 0xA002, kPixelY = 0xA003;

constexpr Turn kNone{false, false, false}, kRot90{true, true, false}, kRot180{false, true, true},
    kRot270{true, false, true}, kFlipV{false, false, true}, kTranspose{true, false, false};

// A fixture with Exif (and XMP, and other segments) put in by the test suite's writers.
std::string withMetadata(const testsupport::ScratchDir& dir, const std::string& fixture, const ExifSpec* exif,
                         const XmpSpec* xmp, const std::vector<std::pair<int, Bytes>>& more = {}) {
  // Always written to in.jpg, so each case overwrites the previous case's input.
  Bytes jpeg = testsupport::readFixture(fixture);
  for (const auto& [marker, payload] : more) jpeg = testsupport::insertSegment(jpeg, marker, payload);
  if (xmp != nullptr) jpeg = testsupport::insertSegment(jpeg, 0xE1, testsupport::makeXmp(*xmp));
  if (exif != nullptr) jpeg = testsupport::insertApp1(jpeg, testsupport::makeExif(*exif));
  const std::string path = dir.path("in.jpg");
  testsupport::writeFileBytes(path, jpeg);
  return path;
}

// Runs `args` with IN and OUT put after the command word (drop: IN, its DROP, OUT).
CliResult runOn(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  // With drop the word after the command is the DROP file, so {"drop", logo} becomes drop IN logo
  // OUT.
  const bool drop = args[0] == "drop";
  std::vector<std::string> call = {args[0], in};
  if (drop) call.push_back(args[1]);
  call.push_back(out);
  // The remaining words follow OUT, skipping the DROP file already placed.
  call.insert(call.end(), args.begin() + (drop ? 2 : 1), args.end());
  call.push_back("--force"); // OUT may be written again
  return runCli(call);
}

// The output of a command, decoded by ffmpeg in its own planes.
testsupport::ImagePlanes planesOf(const Bytes& jpeg) {
  // `judgePlanes` reads a path, so the bytes are written to a file in a scratch directory of its
  // own.
  testsupport::ScratchDir dir;
  testsupport::writeFileBytes(dir.path("x.jpg"), jpeg);
  return testsupport::judgePlanes(dir.path("x.jpg"));
}

TEST(OutputMetadata, ExifAndXmpFollowEveryCommand) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  const std::string fixture = "ff420_64x48_rst.jpg"; // 64x48, whole 16x16 blocks
  const testsupport::ImagePlanes stored = testsupport::judgePlanes(testsupport::fixturePath(fixture));
  const Bytes thumbnail = testsupport::readFixture("h444_24x16_rst2.jpg"); // whole 8x8 blocks: turns losslessly
  // One case per command: e.g. orient of tag 6 turns the samples 90 degrees, resets the tag to 1,
  // swaps 64x48 to 48x64 and the 24x16 thumbnail to 16x24, while `--stored` turns the samples but
  // keeps tag 6.
  struct Case {
    const char* name;
    std::vector<std::string> args; // the command, then its words after IN OUT
    int tag;                       // the source's orientation
    uint16_t tagType;              // stored as
    uint16_t sizeType;             // the dimensions stored as
    bool xmpElements;              // the XMP properties as elements (else attributes), prefixed "t" and "e"
    Turn turn;                     // stored samples to output
    int outTag;                    // the output's orientation
    uint32_t width, height;        // the output's size
    uint32_t thumbWidth, thumbHeight;
  };
  const Case cases[] = {
      {"orient 6", {"orient"}, 6, kShort, kSLong, false, kRot90, 1, 48, 64, 16, 24},
      {"orient 8 stored as LONG", {"orient"}, 8, kLong, kShort, true, kRot270, 1, 48, 64, 16, 24},
      {"orient 3 stored as SLONG", {"orient"}, 3, kSLong, kLong, false, kRot180, 1, 64, 48, 24, 16},
      {"rotate 90 of a photo shown turned 90", {"rotate", "90"}, 6, kShort, kSLong, true, kRot180, 1, 64, 48, 24, 16},
      {"rotate 90 --stored", {"rotate", "90", "--stored"}, 6, kShort, kLong, false, kRot90, 6, 48, 64, 16, 24},
      {"flip of a photo shown turned 180", {"flip", "h"}, 3, kLong, kShort, false, kFlipV, 1, 64, 48, 24, 16},
      {"transverse of a transposed photo", {"transverse"}, 5, kShort, kLong, true, kRot180, 1, 64, 48, 24, 16},
      {"transpose of an upright photo", {"transpose"}, 1, kShort, kSLong, false, kTranspose, 1, 48, 64, 16, 24},
      {"grayscale keeps the tag", {"grayscale"}, 6, kShort, kLong, false, kNone, 6, 64, 48, 24, 16},
      {"crop keeps the tag", {"crop", "32x32+16+16"}, 6, kShort, kSLong, true, kNone, 6, 32, 32, 32, 32},
      {"crop --rotate of what is shown",
       {"crop", "32x48+0+0", "--rotate", "90"},
       6,
       kShort,
       kLong,
       false,
       kRot180,
       1,
       32,
       48,
       32,
       48},
  };
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifSpec exif;
    exif.orientation = c.tag;
    exif.orientationType = c.tagType;
    // Both size tag sets are written, so both Exif and IFD0 dimensions are checked below.
    exif.dimensions = exif.imageSize = true;
    exif.dimensionType = c.sizeType;
    exif.width = 64;
    exif.height = 48;
    exif.thumbnail = thumbnail;
    XmpSpec xmp;
    xmp.orientation = c.tag;
    xmp.width = 64;
    xmp.height = 48;
    xmp.elements = c.xmpElements;
    // The comma operator sets both prefixes under the one condition.
    if (c.xmpElements) xmp.tiffPrefix = "t", xmp.exifPrefix = "e";
    const std::string in = withMetadata(dir, fixture, &exif, &xmp), out = dir.path("out.jpg");
    CliResult r = runOn(c.args, in, out);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const Bytes written = testsupport::readFileBytes(out);

    const ExifFields fields = testsupport::exifFieldsOf(written);
    ASSERT_TRUE(fields.valid);
    EXPECT_EQ(fields.number(fields.ifd0, kOrientation), c.outTag);
    // The output keeps the type each tag had in the source, checked for orientation and dimensions
    // alike.
    EXPECT_EQ(fields.ifd0.at(kOrientation).type, c.tagType);
    EXPECT_EQ(fields.number(fields.exif, kPixelX), c.width);
    EXPECT_EQ(fields.number(fields.exif, kPixelY), c.height);
    EXPECT_EQ(fields.exif.at(kPixelX).type, c.sizeType);
    EXPECT_EQ(fields.number(fields.ifd0, kImageWidth), c.width);
    EXPECT_EQ(fields.number(fields.ifd0, kImageLength), c.height);

    const std::string packet = testsupport::xmpPacketOf(written);
    // The same values are read from the XMP under whichever prefixes the case wrote.
    const std::string t = c.xmpElements ? "t:" : "tiff:", e = c.xmpElements ? "e:" : "exif:";
    EXPECT_EQ(testsupport::xmpValue(packet, t + "Orientation"), std::to_string(c.outTag));
    EXPECT_EQ(testsupport::xmpValue(packet, t + "ImageWidth"), std::to_string(c.width));
    EXPECT_EQ(testsupport::xmpValue(packet, t + "ImageLength"), std::to_string(c.height));
    EXPECT_EQ(testsupport::xmpValue(packet, e + "PixelXDimension"), std::to_string(c.width));
    EXPECT_EQ(testsupport::xmpValue(packet, e + "PixelYDimension"), std::to_string(c.height));

    const testsupport::ImagePlanes planes = planesOf(written);
    // Crops are not compared, since `largestTurnedDifference` is given the full 64x48 size.
    if (c.args[0] != "crop") {
      // A turn may move each sample by at most 1, grayscale by none.
      EXPECT_LE(testsupport::largestTurnedDifference(planes, stored, c.turn, 64, 48), c.args[0] == "grayscale" ? 0 : 1);
    }
    const testsupport::StbImage small = testsupport::stbDecode(fields.thumbnail);
    EXPECT_EQ(small.width, int(c.thumbWidth));
    EXPECT_EQ(small.height, int(c.thumbHeight));
    // The thumbnail follows the output's colour: one channel after grayscale, three otherwise.
    EXPECT_EQ(small.channels, c.args[0] == "grayscale" ? 1 : 3);
  }
}

TEST(OutputMetadata, ThumbnailsAreMadeAnewWhereTurningWouldTrimThem) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  // A 4:2:0 thumbnail of 196x122 is not whole blocks: turned it would be cut to 192x112.
  const Bytes odd = testsupport::writeCoefImage(testsupport::randomCoefImage(8, 196, 122, true, 7), {});
  const Bytes whole = testsupport::readFixture("h444_24x16_rst2.jpg");
  struct Case {
    const char* name;
    const char* fixture;
    Bytes thumbnail;
    std::vector<std::string> args;
    bool madeAnew;                    // from the output (else the old one turned)
    uint32_t thumbWidth, thumbHeight; // what it shows
  };
  // Where both edges with partial blocks would move, the thumbnail is made anew at the output's
  // shape; transpose keeps them at the far edges, so the old one is turned to 122x196. Made ones
  // here are 160 on the longer side, e.g. a 200x100 crop gives 160x80.
  const Case cases[] = {
      {"rotate 180, odd thumbnail", "ff420_64x48_rst.jpg", odd, {"rotate", "180"}, true, 64, 48},
      {"transverse, odd thumbnail", "ff420_64x48_rst.jpg", odd, {"transverse"}, true, 48, 64},
      {"transpose, odd thumbnail: its partial blocks stay at the far edges",
       "ff420_64x48_rst.jpg",
       odd,
       {"transpose"},
       false,
       122,
       196},
      {"rotate 90 of a trimmed image", "ff420_227x149_q31.jpg", whole, {"rotate", "90"}, true, 101, 160},
      {"rotate 180, whole-block thumbnail", "ff420_64x48_rst.jpg", whole, {"rotate", "180"}, false, 24, 16},
      {"crop", "ff420_227x149_q31.jpg", whole, {"crop", "200x100+16+16"}, true, 160, 80},
      {"drop",
       "ff420_227x149_q31.jpg",
       whole,
       {"drop", testsupport::fixturePath("ff420_100x75_q2.jpg")},
       true,
       160,
       105},
  };
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifSpec exif;
    exif.orientation = 1;
    exif.thumbnail = c.thumbnail;
    const std::string in = withMetadata(dir, c.fixture, &exif, nullptr), out = dir.path("out.jpg");
    CliResult r = runOn(c.args, in, out);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const Bytes written = testsupport::readFileBytes(out);
    const testsupport::StbImage image = testsupport::stbDecode(written);
    const testsupport::StbImage small = testsupport::stbDecode(testsupport::exifFieldsOf(written).thumbnail);
    // ASSERT stops a case whose size is wrong before `areaReduce` is given mismatched sizes.
    ASSERT_EQ(small.width, int(c.thumbWidth));
    ASSERT_EQ(small.height, int(c.thumbHeight));
    if (!c.madeAnew) continue;
    // It shows the whole output: against the output reduced to its size.
    const Bytes reduced =
        testsupport::areaReduce(image.pixels, image.width, image.height, image.channels, small.width, small.height);
    const double value = testsupport::psnr(reduced, small.pixels);
    // The measured value is printed for every made thumbnail, passing or not.
    std::printf("%s: thumbnail %dx%d of a %dx%d output, PSNR %.1f dB against the output reduced\n", c.name, small.width,
                small.height, image.width, image.height, value);
    EXPECT_GT(value, 28.0);
  }
}

TEST(OutputMetadata, GrayscaleLeavesOutAColourProfile) {
  struct Case {
    const char* space;
    bool kept;
    const char* note; // empty for none
  };
  const Case cases[] = {
      {"RGB ", false, "the RGB ICC profile was left out: it does not describe the grayscale output"},
      {"CMYK", false, "the CMYK ICC profile was left out"},
      {"GRAY", true, ""},
  };
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    const std::string in = withMetadata(dir, "ff420_64x48_rst.jpg", nullptr, nullptr,
                                        {{0xE2, testsupport::iccProfile(c.space)}}),
                      out = dir.path("out.jpg");
    CliResult r = runCli({"grayscale", in, out, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    const Bytes written = testsupport::readFileBytes(out);
    // `leadingMarkers` gives the markers as text, so "E2" shows an APP2 segment is present.
    const bool hasProfile = testsupport::leadingMarkers(written).find("E2") != std::string::npos;
    EXPECT_EQ(hasProfile, c.kept);
    // An empty note requires an empty stderr; `find` of the empty note returns 0, so the next
    // check then always passes.
    EXPECT_EQ(r.standardErr.empty(), std::string(c.note).empty()) << r.standardErr;
    EXPECT_NE(r.standardErr.find(c.note), std::string::npos) << r.standardErr;
    // A colour output keeps any profile.
    ASSERT_EQ(runCli({"rotate", in, out, "180", "--force"}).exitCode, 0);
    EXPECT_NE(testsupport::leadingMarkers(testsupport::readFileBytes(out)).find("E2"), std::string::npos);
  }
}

TEST(OutputMetadata, WhatCannotBeUpdatedIsNamed) {
  testsupport::ScratchDir dir;
  ExifSpec rational;
  rational.orientation = 6;
  rational.orientationType = kRational;
  rational.dimensions = true;
  rational.dimensionType = kRational;
  rational.width = 64;
  rational.height = 48;
  XmpSpec stale; // the main packet and the extended one both say 6
  stale.orientation = 6;
  std::vector<uint8_t> main = testsupport::makeXmp(stale);
  // Skipping 29 bytes drops the XMP identifier, 28 characters and its zero byte, leaving the
  // packet carried as extended XMP; the GUID is 32 characters.
  const std::string extended(main.begin() + 29, main.end()), guid(32, 'F');
  struct Case {
    const char* name;
    const ExifSpec* exif;
    std::vector<std::pair<int, Bytes>> more;
    std::vector<std::string> args;
    std::vector<std::string> notes; // each found on stderr
  };
  ExifSpec six;
  six.orientation = 6;
  // Rationals leave orientation and dimensions unreadable; the extended XMP is sent in two parts,
  // 0 to 200 and the rest, and the cut-short case sends only the first, so it cannot be assembled.
  const Case cases[] = {
      {"orientation as RATIONAL",
       &rational,
       {},
       {"orient"},
       {"the orientation tag is stored as 1 RATIONAL, not one whole number", "the orientation tag cannot be read"}},
      {"dimensions as RATIONAL",
       &rational,
       {},
       {"rotate", "90", "--stored"},
       {"the Exif PixelXDimension tag is stored as 1 RATIONAL, not one whole number; left as it was",
        "the orientation tag is stored as 1 RATIONAL"}},
      {"extended XMP",
       &six,
       {{0xE1, testsupport::extendedXmpPart(guid, extended, 0, 200)},
        {0xE1, testsupport::extendedXmpPart(guid, extended, 200, extended.size() - 200)}},
       {"orient"},
       {"the extended XMP says Orientation 6 and is copied unchanged (the output's is 1)"}},
      {"extended XMP cut short",
       &six,
       {{0xE1, testsupport::extendedXmpPart(guid, extended, 0, 200)}},
       {"orient"},
       {"the extended XMP cannot be put together; copied unchanged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case carries the stale XMP saying 6, so the extended packet disagrees with the
    // output's 1.
    const std::string in = withMetadata(dir, "ff420_64x48_rst.jpg", c.exif, &stale, c.more), out = dir.path("out.jpg");
    CliResult r = runOn(c.args, in, out);
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    // Each note must appear; other lines on stderr are allowed.
    for (const std::string& note : c.notes) EXPECT_NE(r.standardErr.find(note), std::string::npos) << r.standardErr;
  }
}

} // namespace
