// SPDX-License-Identifier: MIT
// What quiltkit-cli info tells a file reveals (GPS position, previews and
// whether the Exif thumbnail still shows the image, XMP, comments, serial
// numbers), in text and JSON; and the previews of outputs that are only
// cropped or turned, judged by stb_image. Thumbnails come from ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/metadata_reader.h"
#include "support/pixel_measures.h"
#include "support/test_files.h"

namespace {

using testsupport::CliResult;
using testsupport::runCli;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "ff420_1920x1080_photo.jpg";

// One IFD field: its values as bytes (inline when at most 4).
struct Field {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes value;
};

void put16(Bytes& p, uint32_t v) { p.insert(p.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p, v >> 16);
}

Bytes ascii(const std::string& text) { return Bytes(text.c_str(), text.c_str() + text.size() + 1); }

Bytes rationals(std::initializer_list<uint32_t> numbersAndDenominators) {
  Bytes out;
  for (uint32_t n : numbersAndDenominators) put32(out, n);
  return out;
}

Bytes long32(uint32_t v) {
  Bytes out;
  put32(out, v);
  return out;
}

// Appends an IFD ("II") to the Exif payload, its long values right after
// it; returns its TIFF offset.
uint32_t appendIfd(Bytes& p, const std::vector<Field>& fields) {
  const uint32_t at = uint32_t(p.size() - 6);
  uint32_t data = at + 2 + 12 * uint32_t(fields.size()) + 4;
  put16(p, uint32_t(fields.size()));
  for (const Field& f : fields) {
    put16(p, f.tag);
    put16(p, f.type);
    put32(p, f.count);
    if (f.value.size() <= 4) {
      Bytes inline4 = f.value;
      inline4.resize(4);
      p.insert(p.end(), inline4.begin(), inline4.end());
    } else {
      put32(p, data);
      data += uint32_t(f.value.size() + f.value.size() % 2);
    }
  }
  put32(p, 0);
  for (const Field& f : fields)
    if (f.value.size() > 4) {
      p.insert(p.end(), f.value.begin(), f.value.end());
      if (f.value.size() % 2 != 0) p.push_back(0);
    }
  return at;
}

// The GPS latitude of exifWithGps as stored: three RATIONALs.
const Bytes kLatitude = rationals({48, 1, 51, 1, 294, 10});

// An Exif payload with a GPS position (48 deg 51' 29.4" N, 2 deg 17' 40.2" W,
// 35 m) and, when given, the serial numbers of the Exif IFD and an IFD1 thumbnail.
Bytes exifWithGps(const std::string& body, const std::string& lens, const Bytes& thumbnail = {}) {
  Bytes p = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0, 0, 0, 0};
  std::vector<Field> exifFields;
  if (!body.empty()) exifFields.push_back({0xA431, 2, uint32_t(body.size() + 1), ascii(body)});
  if (!lens.empty()) exifFields.push_back({0xA435, 2, uint32_t(lens.size() + 1), ascii(lens)});
  const uint32_t exifIfd = exifFields.empty() ? 0 : appendIfd(p, exifFields);
  const uint32_t gps = appendIfd(p, {
                                        {1, 2, 2, ascii("N")},
                                        {2, 5, 3, kLatitude},
                                        {3, 2, 2, ascii("W")},
                                        {4, 5, 3, rationals({2, 1, 17, 1, 402, 10})},
                                        {5, 1, 1, {0}},
                                        {6, 5, 1, rationals({35, 1})},
                                    });
  std::vector<Field> ifd0 = {{0x0112, 3, 1, {1, 0}}};
  if (exifIfd != 0) ifd0.push_back({0x8769, 4, 1, long32(exifIfd)});
  ifd0.push_back({0x8825, 4, 1, long32(gps)});
  const uint32_t first = appendIfd(p, ifd0);
  for (int i = 0; i < 4; ++i) p[10 + i] = uint8_t(first >> (8 * i));
  if (thumbnail.empty()) return p;
  const uint32_t link = first + 2 + 12 * uint32_t(ifd0.size());  // IFD0's next-IFD link
  const uint32_t data = uint32_t(p.size() - 6) + 2 + 3 * 12 + 4; // the thumbnail after IFD1
  const uint32_t ifd1 = appendIfd(
      p, {{0x0103, 3, 1, {6, 0}}, {0x0201, 4, 1, long32(data)}, {0x0202, 4, 1, long32(uint32_t(thumbnail.size()))}});
  for (int i = 0; i < 4; ++i) p[6 + link + i] = uint8_t(ifd1 >> (8 * i));
  p.insert(p.end(), thumbnail.begin(), thumbnail.end());
  return p;
}

// A thumbnail of `source` made by ffmpeg through `filter`.
Bytes ffmpegThumbnail(const testsupport::ScratchDir& dir, const std::string& source, const std::string& filter) {
  const std::string out = dir.path("thumbnail.jpg");
  const CliResult r = testsupport::runProgram(
      "ffmpeg", {"-v", "error", "-y", "-i", source, "-vf", filter, "-q:v", "3", "-frames:v", "1", out});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  Bytes bytes = testsupport::readFileBytes(out);
  std::remove(out.c_str());
  return bytes;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(InfoReveals, ThumbnailJudgedAgainstTheImage) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string photo = testsupport::fixturePath(kPhoto);
  // The left quarter of the photo, as a tool that keeps the old thumbnail would leave it.
  const std::string quarter = dir.path("quarter.jpg");
  ASSERT_EQ(runCli({"crop", photo, quarter, "480x1080+0+0"}).exitCode, 0);
  struct Case {
    const char* what;
    std::string image;   // the picture the thumbnail goes with
    std::string thumbOf; // what ffmpeg reduces
    const char* filter;  // how
    bool shows;          // info says it shows the image
  };
  const Case cases[] = {
      {"the photo reduced", photo, photo, "scale=160:90", true},
      {"the photo letterboxed as cameras do", photo, photo, "scale=160:90,format=rgb24,pad=160:120:0:15:black", true},
      {"grey, of a colour photo", photo, photo, "scale=160:90,format=gray", true},
      {"the whole photo after a crop", quarter, photo, "scale=160:90", false},
      {"another picture", photo, testsupport::fixturePath("ff420_227x149_q31.jpg"), "scale=160:90", false},
  };
  for (const Case& c : cases) {
    testsupport::ExifSpec exif;
    exif.thumbnail = ffmpegThumbnail(dir, c.thumbOf, c.filter);
    const std::string in = dir.path("in.jpg");
    testsupport::writeFileBytes(
        in, testsupport::insertApp1(testsupport::readFileBytes(c.image), testsupport::makeExif(exif)));
    const CliResult text = runCli({"info", "--check", in});
    ASSERT_EQ(text.exitCode, 0) << text.standardErr;
    const size_t at = text.standardOut.find("PSNR ");
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << text.standardOut;
    std::printf("%s: %s\n", c.what, text.standardOut.substr(at, text.standardOut.find(')', at) - at).c_str());
    EXPECT_EQ(has(text.standardOut, "  shows the image (PSNR"), c.shows) << c.what << "\n" << text.standardOut;
    EXPECT_EQ(has(text.standardOut, "  does not show the image as it is (PSNR"), !c.shows) << c.what;
    const CliResult json = runCli({"info", "--json", "--check", in});
    EXPECT_TRUE(has(json.standardOut, c.shows ? "\"matches\":true" : "\"matches\":false")) << json.standardOut;
  }
}

// An MPF segment (CIPA DC-007) whose index names the primary image and one
// preview, placed after the end of `jpeg`; the file with both.
Bytes withMpfPreview(const Bytes& jpeg, const Bytes& preview) {
  Bytes mpf = {'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  put16(mpf, 1);                     // one entry, at TIFF offset 8
  put16(mpf, 0xB002);                // MPEntry
  put16(mpf, 7);                     // UNDEFINED
  put32(mpf, 32);                    // two entries of 16 bytes
  put32(mpf, 8 + 2 + 12 + 4);        // right after the IFD
  put32(mpf, 0);                     // no next IFD
  const size_t entries = mpf.size(); // the primary image, then the preview
  for (uint32_t v : {0x20030000u, 0u, 0u, 0u, 0x00010002u, uint32_t(preview.size()), 0u, 0u}) put32(mpf, v);
  Bytes file = testsupport::insertSegment(jpeg, 0xE2, mpf);
  const auto found = std::search(file.begin(), file.end(), mpf.begin(), mpf.begin() + 4);
  const size_t header = size_t(found - file.begin()) + 4;
  const uint32_t offset = uint32_t(file.size() - header);
  for (int i = 0; i < 4; ++i) file[header - 4 + entries + 24 + i] = uint8_t(offset >> (8 * i));
  file.insert(file.end(), preview.begin(), preview.end());
  return file;
}

// An APP13 payload of Photoshop image resources holding a thumbnail resource (0x040C).
Bytes photoshopResources(const Bytes& thumbnail) {
  Bytes out;
  const std::string head = std::string("Photoshop 3.0\0", 14) + "8BIM";
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), {0x04, 0x0C, 0, 0});
  put32(out, 0);
  for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = uint8_t(thumbnail.size() >> (24 - 8 * i));
  out.insert(out.end(), thumbnail.begin(), thumbnail.end());
  if (thumbnail.size() % 2 != 0) out.push_back(0);
  return out;
}

// A photo that tells much: GPS in a second Exif segment, serial numbers, an
// MPF preview after its end, XMP with a place and a preview picture, an
// extended packet, Photoshop resources and two comments.
Bytes tellingPhoto(const testsupport::ScratchDir& dir, const char* fixture = kPhoto) {
  const Bytes preview = testsupport::readFixture("ff420_100x75_q2.jpg");
  testsupport::XmpSpec xmp;
  xmp.extra =
      "<photoshop:City xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">Paris</photoshop:City>"
      "<xmp:Thumbnails xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"><rdf:Alt><rdf:li rdf:parseType=\"Resource\">"
      "<xmpGImg:image>/9j/4AAQSkZJRgABAQ</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>";
  Bytes jpeg = withMpfPreview(testsupport::readFixture(fixture), preview);
  jpeg = testsupport::insertSegment(jpeg, 0xED, photoshopResources(preview));
  jpeg = testsupport::insertSegment(
      jpeg, 0xE1, testsupport::extendedXmpPart("0123456789ABCDEF0123456789ABCDEF", "<x:xmpmeta/>", 0, 12));
  jpeg = testsupport::insertSegment(jpeg, 0xE1, testsupport::makeXmp(xmp));
  const std::string comment = "second comment";
  jpeg = testsupport::insertSegment(jpeg, 0xFE, Bytes(comment.begin(), comment.end()));
  jpeg = testsupport::insertApp1(jpeg, exifWithGps("BODY-0042", "LENS-7"));
  testsupport::ExifSpec exif;
  exif.thumbnail = ffmpegThumbnail(dir, testsupport::fixturePath(fixture), "scale=160:90");
  return testsupport::insertApp1(jpeg, testsupport::makeExif(exif)); // the first Exif segment: no GPS
}

TEST(InfoReveals, NamesWhatAFileTellsInTextAndJson) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string in = dir.path("telling.jpg");
  testsupport::writeFileBytes(in, tellingPhoto(dir));
  struct Case {
    const char* file;
    std::vector<std::string> text; // lines (or their starts) of the text form
    std::vector<std::string> json; // members of the JSON form
  };
  const Case cases[] = {
      {"telling.jpg",
       {"GPS position:     48.858167, -2.294500, altitude 35.0 m (Exif GPS IFD", "XMP location:     City\n",
        "MPF previews:     1\n  100 x 75, ", "XMP:              present, with an extended packet\n",
        "XMP previews:     xmpGImg:image\n", "Photoshop resources: present", "comments:         2\n",
        "camera serial:    BODY-0042\n", "lens serial:      LENS-7\n",
        "  not compared with the image (--check compares it)\n"},
       {"\"gpsPresent\":true", "\"gps\":{\"latitude\":48.858167,\"longitude\":-2.294500,\"altitude\":35.0}",
        "\"xmpLocation\":[\"City\"]", "\"mpfPreviews\":[{\"width\":100,\"height\":75,", "\"xmp\":true",
        "\"extendedXmp\":true", "\"xmpPreviews\":[\"xmpGImg:image\"]", "\"photoshopResources\":true", "\"comments\":2",
        "\"bodySerialNumber\":\"BODY-0042\"", "\"lensSerialNumber\":\"LENS-7\"", "\"cameraOwnerName\":null",
        "\"psnr\":null,\"matches\":null"}},
      {"plain.jpg",
       {"GPS position:     none\n", "MPF previews:     none\n", "XMP:              none\n", "comments:         1\n",
        "serial numbers:   none\n", "Exif thumbnail:   none\n"},
       {"\"gpsPresent\":false", "\"gps\":null", "\"xmpLocation\":[]", "\"mpfPreviews\":null", "\"xmp\":false",
        "\"xmpPreviews\":[]", "\"comments\":1", "\"bodySerialNumber\":null", "\"thumbnail\":null"}},
  };
  testsupport::writeFileBytes(dir.path("plain.jpg"),
                              testsupport::insertApp1(testsupport::readFixture(kPhoto), testsupport::makeExif({})));
  for (const Case& c : cases) {
    const CliResult text = runCli({"info", dir.path(c.file)});
    ASSERT_EQ(text.exitCode, 0) << text.standardErr;
    for (const std::string& line : c.text) EXPECT_TRUE(has(text.standardOut, line)) << line << "\n" << text.standardOut;
    const CliResult json = runCli({"info", "--json", dir.path(c.file)});
    ASSERT_EQ(json.exitCode, 0) << json.standardErr;
    for (const std::string& member : c.json)
      EXPECT_TRUE(has(json.standardOut, member)) << member << "\n" << json.standardOut;
  }
}

// The source's thumbnail of a stb-decoded output against the output reduced.
double thumbnailPsnr(const Bytes& written) {
  const testsupport::StbImage image = testsupport::stbDecode(written);
  const testsupport::StbImage small = testsupport::stbDecode(testsupport::exifFieldsOf(written).thumbnail);
  if (small.width == 0 || image.width == 0) return 0;
  const Bytes reduced =
      testsupport::areaReduce(image.pixels, image.width, image.height, image.channels, small.width, small.height);
  return testsupport::psnr(reduced, small.pixels);
}

bool contains(const Bytes& data, const Bytes& what) {
  return std::search(data.begin(), data.end(), what.begin(), what.end()) != data.end();
}

TEST(CroppedOrTurnedPreviews, NoPreviewOfTheSourceIsCopied) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string in = dir.path("in.jpg");
  const Bytes source = tellingPhoto(dir);
  testsupport::writeFileBytes(in, source);
  const Bytes preview = testsupport::readFixture("ff420_100x75_q2.jpg");
  struct Case {
    std::vector<std::string> command; // after IN OUT
    bool photoshopKept;               // a turn of the whole picture keeps Photoshop's resources
    bool trailingKept;                // and the bytes after the end of the image (a video, say)
  };
  const Case cases[] = {
      {{"crop", "IN", "OUT", "960x540+320+160"}, false, false},
      {{"rotate", "IN", "OUT", "90"}, true, true}, // 8 rows of partial blocks trimmed: still the whole picture
      {{"flip", "IN", "OUT", "horizontal"}, true, true},
      {{"grayscale", "IN", "OUT"}, true, true},
      {{"crop", "IN", "OUT", "640x480+0+0", "--rotate", "180"}, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& word : c.command)
      args.push_back(word == "IN" ? in : word == "OUT" ? dir.path("out.jpg") : word);
    const CliResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << c.command[0] << "\n" << r.standardErr;
    const std::string what = c.command[0] + " " + c.command.back();
    for (const char* said : {"left out the MPF segment", "left out the extended XMP packet",
                             "emptied the preview pictures of the XMP packet"})
      EXPECT_TRUE(has(r.standardErr, said)) << what << ": " << said << "\n" << r.standardErr;
    EXPECT_EQ(has(r.standardErr, "left out the Photoshop image resources"), !c.photoshopKept) << what;
    const Bytes written = testsupport::readFileBytes(dir.path("out.jpg"));
    const std::vector<int> codes = testsupport::markerCodes(written);
    for (const testsupport::Segment& s : testsupport::listSegments(written))
      EXPECT_FALSE(s.marker == 0xE2 && s.data.size() >= 4 && std::equal(s.data.begin(), s.data.begin() + 4, "MPF"))
          << what;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xED), c.photoshopKept ? 1 : 0) << what;
    EXPECT_EQ(testsupport::xmpValue(testsupport::xmpPacketOf(written), "xmpGImg:image"), "") << what;
    EXPECT_EQ(contains(Bytes(written.end() - std::ptrdiff_t(preview.size()), written.end()), preview), c.trailingKept)
        << what;
    // Remade from the output (the crops), or ffmpeg's turned losslessly with the picture.
    const double value = thumbnailPsnr(written);
    std::printf("%s: the output's thumbnail %.1f dB against the output reduced\n", what.c_str(), value);
    EXPECT_GT(value, 24.0) << what;
    std::remove(dir.path("out.jpg").c_str());
  }
}

} // namespace

namespace {

// The marker codes of a file's leading segments that are not needed to show it.
std::vector<std::string> unneededSegments(const Bytes& jpeg) {
  std::vector<std::string> found;
  for (const testsupport::Segment& s : testsupport::listSegments(jpeg)) {
    if (s.marker == 0xDA) break;
    const std::string head(s.data.begin(), s.data.begin() + std::ptrdiff_t(std::min<size_t>(s.data.size(), 12)));
    const bool needed =
        (s.marker == 0xE0 && head.rfind("JFIF", 0) == 0) || (s.marker == 0xE2 && head.rfind("ICC_PROFILE", 0) == 0) ||
        (s.marker == 0xEE && head.rfind("Adobe", 0) == 0) || (s.marker == 0xE1 && head.rfind("Exif", 0) == 0) ||
        ((s.marker < 0xE0 || s.marker > 0xEF) && s.marker != 0xFE);
    if (!needed) found.push_back(std::to_string(s.marker) + " " + head);
  }
  return found;
}

TEST(StripMetadata, EveryWritingCommandKeepsOnlyWhatThePictureNeeds) {
  if (!testsupport::haveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  testsupport::ScratchDir dir;
  const std::string in = dir.path("in.jpg"), out = dir.path("out.jpg"), logo = dir.path("logo.jpg");
  Bytes source = tellingPhoto(dir, "ff420_227x149_q31.jpg");
  source = testsupport::insertSegment(source, 0xE2, testsupport::iccProfile("RGB "));
  testsupport::ExifSpec turned;
  turned.orientation = 6; // shown turned 90 degrees clockwise
  source = testsupport::insertApp1(source, testsupport::makeExif(turned));
  testsupport::writeFileBytes(in, source);
  testsupport::copyFixture("ff420_100x75_q2.jpg", logo);
  struct Case {
    std::vector<std::string> command; // OUT last, or as join has it
    int orientation;                  // of the minimal Exif segment, 0 for none
  };
  const Case cases[] = {
      {{"transcode", in, out}, 6},
      {{"crop", in, out, "64x48+0+0"}, 6},
      {{"rotate", in, out, "90"}, 0},             // the tag applied with the turn: upright, no Exif needed
      {{"rotate", in, out, "90", "--stored"}, 6}, // the stored samples turned, the tag kept
      {{"orient", in, out}, 0},
      {{"grayscale", in, out}, 6},
      {{"drop", in, logo, out}, 6},
      {{"redact", in, out, "64x64+0+0"}, 6},
      {{"join", out, in}, -1}, // the grid: no orientation asked of it
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.command;
    args.push_back("--strip-metadata");
    const CliResult r = runCli(args);
    const std::string what = c.command[0] + (c.command.size() > 3 ? " " + c.command[3] : "");
    ASSERT_EQ(r.exitCode, 0) << what << "\n" << r.standardErr;
    EXPECT_TRUE(has(r.standardErr, "left out the metadata")) << what << "\n" << r.standardErr;
    const Bytes written = testsupport::readFileBytes(out);
    EXPECT_EQ(unneededSegments(written), std::vector<std::string>{}) << what;
    EXPECT_FALSE(contains(written, Bytes{'B', 'O', 'D', 'Y'})) << what; // the serial number
    EXPECT_FALSE(contains(written, Bytes{'P', 'a', 'r', 'i', 's'})) << what;
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[written.size() - 1], 0xD9) << what << ": nothing after the end of the image";
    const std::vector<Bytes> exif = testsupport::exifPayloads(written);
    if (c.orientation > 0) {
      ASSERT_EQ(exif.size(), 1u) << what;
      const testsupport::ExifFields fields = testsupport::readExifFields(exif[0]);
      EXPECT_EQ(fields.ifd0.size(), 1u) << what;
      EXPECT_EQ(fields.number(fields.ifd0, 0x0112), c.orientation) << what;
      EXPECT_TRUE(fields.exif.empty() && fields.ifd1.empty()) << what;
    } else if (c.orientation == 0) {
      EXPECT_TRUE(exif.empty()) << what;
    }
    if (c.command[0] != "join" && c.command[0] != "grayscale") {
      EXPECT_TRUE(has(testsupport::leadingMarkers(written), "E2")) << what << ": the ICC profile kept";
    }
    EXPECT_GT(testsupport::stbDecode(written).width, 0) << what;
    std::remove(out.c_str());
  }
}

} // namespace

namespace {

TEST(LaterExifSegments, TheirGpsAndThumbnailsGoLikeTheFirstOnes) {
  testsupport::ScratchDir dir;
  const Bytes photo = testsupport::readFixture("ff420_227x149_q31.jpg");
  const Bytes preview = testsupport::readFixture("ff420_100x75_q2.jpg");                        // the picture before
  const Bytes unreadable = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF}; // IFD0 far away
  testsupport::ExifSpec plain;
  plain.thumbnail = preview;
  struct Case {
    const char* what;
    const char* command;            // redact or transcode
    Bytes first;                    // the first Exif segment's payload
    std::vector<std::string> words; // the command after IN OUT
    std::vector<std::string> said;  // in the notes
    bool gpsKept;                   // the second segment's latitude is still there
    size_t exifSegments;            // in the output
  };
  const Case cases[] = {
      {"strip-location",
       "redact",
       testsupport::makeExif(plain),
       {"64x64+0+0", "--strip-location"},
       {"removed the GPS position of Exif segment 2"},
       false,
       2},
      {"strip-location, the first unreadable",
       "transcode",
       unreadable,
       {"--strip-location"},
       {"left out the Exif data: it cannot be read"},
       false,
       1},
      {"redact, the first unreadable",
       "redact",
       unreadable,
       {"64x64+0+0"},
       {"left out the first Exif segment: it cannot be read, and may hold a thumbnail that shows the picture before "
        "redaction",
        "left out the thumbnail of Exif segment 2"},
       true,
       1},
      {"redact",
       "redact",
       testsupport::makeExif(plain),
       {"64x64+0+0"},
       {"left out the thumbnail of Exif segment 2"},
       true,
       2},
  };
  for (const Case& c : cases) {
    // insertApp1 puts each payload first: the second segment goes in first.
    const Bytes jpeg = testsupport::insertApp1(testsupport::insertApp1(photo, exifWithGps("", "", preview)), c.first);
    ASSERT_EQ(testsupport::exifPayloads(jpeg).size(), 2u);
    const std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
    testsupport::writeFileBytes(in, jpeg);
    std::vector<std::string> args = {c.command, in, out};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const CliResult r = runCli(args);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.standardErr;
    for (const std::string& said : c.said)
      EXPECT_TRUE(has(r.standardErr, said)) << c.what << ": " << said << "\n" << r.standardErr;
    const Bytes written = testsupport::readFileBytes(out);
    EXPECT_EQ(contains(written, kLatitude), c.gpsKept) << c.what;
    EXPECT_EQ(contains(written, preview), c.command == std::string("transcode")) << c.what << ": the picture before";
    EXPECT_EQ(testsupport::exifPayloads(written).size(), c.exifSegments) << c.what;
    EXPECT_EQ(contains(written, unreadable), false) << c.what;
    std::remove(out.c_str());
  }
}

} // namespace
