// SPDX-License-Identifier: MIT
// quiltkit-cli redact judged by ffmpeg and stb_image: every region of the
// command line (several operands, lists joined by commas, a batch) flat;
// usage errors that write nothing; and the previews of the original (Exif
// thumbnail, MPF segment with its image after the end, XMP preview images,
// extended XMP, Photoshop resources) that no longer show it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/metadata_reader.h"
#include "support/pixel_measures.h"
#include "support/test_files.h"

namespace {

using testsupport::CliResult;
using testsupport::runCli;
using Bytes = std::vector<uint8_t>;

constexpr const char* kFixture = "ff420_227x149_q31.jpg"; // 4:2:0, a 16x16 block grid

TEST(RedactCli, FillsEveryRegionGivenInEveryForm) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string out = dir.path("out.jpg");
  // Two operands, the second a list; the regions as they grow to the grid.
  CliResult r = runCli({"redact", testsupport::fixturePath(kFixture), out, "30x20+10+10", "20x20+120+40,8x8+200+140"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_NE(r.standardErr.find("region 30x20+10+10 redacted as 48x32+0+0 (extended to the 16\u00d716 block grid)"),
            std::string::npos)
      << r.standardErr;
  const testsupport::ImagePlanes planes = testsupport::judgePlanes(out);
  EXPECT_TRUE(testsupport::uniformRegion(planes, 0, 0, 48, 32, 128));
  EXPECT_TRUE(testsupport::uniformRegion(planes, 112, 32, 32, 32, 128));
  EXPECT_TRUE(testsupport::uniformRegion(planes, 192, 128, 16, 21, 128)); // the partial edge blocks too

  // A batch takes one list for every file.
  testsupport::copyFixture(kFixture, dir.path("a.jpg"));
  testsupport::copyFixture(kFixture, dir.path("b.jpg"));
  r = runCli({"redact", "--suffix", "-shared", "--fill", "black", "16x16+0+0,16x16+32+32", dir.path("a.jpg"),
              dir.path("b.jpg"), "--quiet"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  for (const char* name : {"a-shared.jpg", "b-shared.jpg"}) {
    const testsupport::ImagePlanes shared = testsupport::judgePlanes(dir.path(name));
    for (int at : {0, 32}) {
      EXPECT_TRUE(testsupport::uniformRegion(
          testsupport::ImagePlanes{shared.width, shared.height, shared.shiftX, shared.shiftY, {shared.planes[0]}}, at,
          at, 16, 16, 0))
          << name;
    }
  }
}

TEST(RedactCli, UsageErrorsWriteNothing) {
  struct Case {
    std::vector<std::string> words; // after IN OUT
    const char* says;
  };
  const Case cases[] = {
      {{}, "needs IN OUT GEOMETRY..."},
      {{"10x10+0+0,oops"}, "geometry 'oops' is not WxH or WxH+X+Y"},
      {{"10x10", "--style", "blur"}, "--style is flat or pixelate, not 'blur'"},
      {{"10x10", "--fill", "red"}, "--fill is grey, black or mean, not 'red'"},
      {{"10x10", "--style", "pixelate", "--cell", "8"}, "--cell wants 16 to 65535 pixels, not '8'"},
      {{"10x10", "--cell", "32"}, "--cell goes with --style pixelate"},
      {{"10x10", "--style", "pixelate", "--fill", "black"}, "--fill goes with --style flat"},
  };
  testsupport::ScratchDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"redact", testsupport::fixturePath(kFixture), dir.path("out.jpg")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 2) << c.says;
    EXPECT_NE(r.standardErr.find(c.says), std::string::npos) << r.standardErr;
    EXPECT_TRUE(dir.entries().empty());
  }
}

// An APP13 payload of Photoshop image resources holding a thumbnail resource (0x040C).
Bytes photoshopResources(const Bytes& thumbnail) {
  Bytes out;
  const std::string head = std::string("Photoshop 3.0\0", 14) + "8BIM";
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), {0x04, 0x0C, 0, 0}); // id, empty name padded to even
  const uint32_t size = uint32_t(thumbnail.size());
  out.insert(out.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
  out.insert(out.end(), thumbnail.begin(), thumbnail.end());
  if (size % 2 != 0) out.push_back(0);
  return out;
}

TEST(RedactCli, NoPreviewOfTheOriginalRemains) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const Bytes photo = testsupport::readFixture(kFixture);
  const Bytes preview = testsupport::readFixture("ff420_100x75_q2.jpg"); // stands for the camera's preview
  // The MPF segment of a camera (CIPA DC-007: "MPF\0", then a TIFF-like index) and its image after the end.
  const std::string mpf = std::string("MPF\0", 4) + "II*\0\x08\0\0\0";
  const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
  testsupport::XmpSpec xmp;
  xmp.extra =
      "<xmp:Thumbnails xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
      "<xmpGImg:image>/9j/4AAQSkZJRgABAQ</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>";
  Bytes jpeg = photo;
  jpeg = testsupport::insertSegment(jpeg, 0xE2, testsupport::iccProfile("RGB "));
  jpeg = testsupport::insertSegment(jpeg, 0xE2, Bytes(mpf.begin(), mpf.end()));
  jpeg = testsupport::insertSegment(jpeg, 0xED, photoshopResources(preview));
  jpeg = testsupport::insertSegment(jpeg, 0xE1, testsupport::extendedXmpPart(guid, "<x:xmpmeta/>", 0, 12));
  jpeg = testsupport::insertSegment(jpeg, 0xE1, testsupport::makeXmp(xmp));
  testsupport::ExifSpec exif;
  exif.thumbnail = preview; // shows what the photo showed before
  jpeg = testsupport::insertApp1(jpeg, testsupport::makeExif(exif));
  jpeg.insert(jpeg.end(), preview.begin(), preview.end()); // the MPF's second image
  const std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
  testsupport::writeFileBytes(in, jpeg);

  // A large region black, so that a preview of the original could not pass for the output.
  const CliResult r = runCli({"redact", in, out, "160x112+32+16", "--fill", "black"});
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  for (const char* said :
       {"left out the MPF segment", "left out the extended XMP packet", "left out the Photoshop image resources",
        "emptied the preview pictures of the XMP packet", "after the end of the image"})
    EXPECT_NE(r.standardErr.find(said), std::string::npos) << said << "\n" << r.standardErr;

  const Bytes written = testsupport::readFileBytes(out);
  EXPECT_EQ(testsupport::leadingMarkers(written), "E1 E1 E2 FE DB"); // Exif, XMP, the ICC profile, the comment
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[written.size() - 2], 0xFF);
  EXPECT_EQ(written.back(), 0xD9); // nothing after the end of the image
  EXPECT_EQ(testsupport::xmpValue(testsupport::xmpPacketOf(written), "xmpGImg:image"), "");

  const testsupport::StbImage image = testsupport::stbDecode(written);
  const testsupport::StbImage small = testsupport::stbDecode(testsupport::exifFieldsOf(written).thumbnail);
  ASSERT_GT(small.width, 0);
  const Bytes reduced =
      testsupport::areaReduce(image.pixels, image.width, image.height, image.channels, small.width, small.height);
  const double value = testsupport::psnr(reduced, small.pixels);
  std::printf("redacted output's thumbnail %dx%d: PSNR %.1f dB against the output reduced\n", small.width, small.height,
              value);
  EXPECT_GT(value, 28.0);
}

} // namespace

namespace {

bool contains(const Bytes& data, const Bytes& what) {
  return std::search(data.begin(), data.end(), what.begin(), what.end()) != data.end();
}

TEST(StripLocation, EveryWritingCommandLeavesOutThePlaceOnlyWhenAsked) {
  testsupport::ScratchDir dir;
  constexpr uint32_t kDegrees = 0x3A5B7C1D; // a latitude to find in the bytes
  const Bytes latitude = {0x1D, 0x7C, 0x5B, 0x3A};
  testsupport::XmpSpec xmp;
  xmp.extra =
      "<exif:GPSLatitude>48,51.5N</exif:GPSLatitude>"
      "<photoshop:City xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">Paris</photoshop:City>";
  xmp.orientation = 1;
  Bytes jpeg = testsupport::insertSegment(testsupport::readFixture(kFixture), 0xE1, testsupport::makeXmp(xmp));
  jpeg = testsupport::insertApp1(jpeg, testsupport::makeExifWithGps(kDegrees));
  const std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
  testsupport::writeFileBytes(in, jpeg);
  ASSERT_TRUE(contains(jpeg, latitude));

  const std::vector<std::vector<std::string>> commands = {{"transcode"}, {"crop", "64x64+16+16"}, {"rotate", "90"},
                                                          {"orient"},    {"redact", "16x16"},     {"grayscale"}};
  for (const std::vector<std::string>& command : commands) {
    for (bool strip : {false, true}) {
      SCOPED_TRACE(command[0] + (strip ? " --strip-location" : ""));
      std::vector<std::string> args = {command[0], in, out};
      args.insert(args.end(), command.begin() + 1, command.end());
      args.push_back("--force");
      if (strip) args.push_back("--strip-location");
      const CliResult r = runCli(args);
      ASSERT_EQ(r.exitCode, 0) << r.standardErr;
      const Bytes written = testsupport::readFileBytes(out);
      const testsupport::ExifFields fields = testsupport::exifFieldsOf(written);
      ASSERT_TRUE(fields.valid);
      EXPECT_EQ(fields.number(fields.ifd0, 0x0112), 1); // the rest is kept
      EXPECT_EQ(fields.ifd0.count(0x8825), strip ? 0u : 1u);
      EXPECT_EQ(contains(written, latitude), !strip);
      const std::string packet = testsupport::xmpPacketOf(written);
      EXPECT_EQ(testsupport::xmpValue(packet, "exif:GPSLatitude"), strip ? "" : "48,51.5N");
      EXPECT_EQ(packet.find(">Paris<") != std::string::npos, !strip); // photoshop:City
      EXPECT_EQ(r.standardErr.find("removed the GPS position") != std::string::npos, strip) << r.standardErr;
    }
  }
}

} // namespace
