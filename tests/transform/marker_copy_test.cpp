// SPDX-License-Identifier: MIT
// Which segments a crop carries over: each copy mode, the JFIF skip rule,
// the driver's comment first, an Exif segment with updated dimensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_planes.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Marker codes of the segments these tests build or look for; kDqt marks where headerSegments
// stops collecting.
constexpr int kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kCom = 0xFE, kDqt = 0xDB;

// Builds one marker segment: 0xFF, the marker code, a two-byte big-endian length, then the data.
Bytes segment(int marker, const Bytes& data) {
  // The length counts its own two bytes plus the data, so 11 bytes of data give 0x00 0x0D; each
  // cast keeps the low eight bits of its half.
  Bytes s = {0xFF, static_cast<uint8_t>(marker), static_cast<uint8_t>((data.size() + 2) >> 8),
             static_cast<uint8_t>(data.size() + 2)};
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

// The bytes of a string without its terminating NUL, used as COM and APP2 payloads.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An Exif APP1 body, TIFF in "MM" order, with PixelXDimension and
// PixelYDimension stored as SHORT.
Bytes exifBody(uint16_t width, uint16_t height) {
  // Each dimension fills the first two bytes of its entry's four-byte value field, high byte first
  // as the "MM" order requires, and two zero bytes pad the rest.
  Bytes b = {'E',
             'x',
             'i',
             'f',
             0,
             0,
             'M',
             'M',
             0,
             0x2A,
             0,
             0,
             0,
             8,
             0,
             1,
             0x87,
             0x69,
             0,
             4,
             0,
             0,
             0,
             1,
             0,
             0,
             0,
             26,
             0,
             0,
             0,
             0,
             0,
             2,
             0xA0,
             0x02,
             0,
             3,
             0,
             0,
             0,
             1,
             static_cast<uint8_t>(width >> 8),
             static_cast<uint8_t>(width),
             0,
             0,
             0xA0,
             0x03,
             0,
             3,
             0,
             0,
             0,
             1,
             static_cast<uint8_t>(height >> 8),
             static_cast<uint8_t>(height),
             0,
             0,
             0,
             0,
             0,
             0};
  return b;
}

// stb420_100x75_q50.jpg (which starts with a JFIF APP0) with `before`
// inserted ahead of its APP0 and `after` behind it.
Bytes sourceWith(const std::vector<Bytes>& before, const std::vector<Bytes>& after) {
  Bytes original = testsupport::readFixture("stb420_100x75_q50.jpg");
  // Bytes 4 and 5 are the APP0 length, right after the two-byte SOI and the two-byte APP0 marker;
  // because the length includes itself, a length of 16 puts the end of APP0 at offset 20.
  size_t app0End = 4 + (original[4] << 8 | original[5]);
  // Start with the SOI so that every inserted segment comes after it.
  Bytes out(original.begin(), original.begin() + 2);
  for (const Bytes& s : before) out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), original.begin() + 2, original.begin() + static_cast<long>(app0End));
  for (const Bytes& s : after) out.insert(out.end(), s.begin(), s.end());
  // The rest of the file, from the first segment after APP0 onward, follows unchanged.
  out.insert(out.end(), original.begin() + static_cast<long>(app0End), original.end());
  return out;
}

// The segments ahead of the first DQT: the file header and copied markers.
std::vector<testsupport::Segment> headerSegments(const std::string& path) {
  std::vector<testsupport::Segment> all = testsupport::listSegments(testsupport::readFileBytes(path)), head;
  // Index 0, the file header, is skipped; if there is no DQT, the list runs to the end.
  for (size_t i = 1; i < all.size() && all[i].marker != kDqt; i++) head.push_back(all[i]);
  return head;
}

// Renders each marker as two hex digits, with a COM's text in quotes and a space after every
// entry, e.g. "E0 FE'driver' ".
std::string describe(const std::vector<testsupport::Segment>& segments) {
  std::string s;
  for (const testsupport::Segment& seg : segments) {
    char name[16];
    std::snprintf(name, sizeof name, "%02X", seg.marker);
    s += name;
    if (seg.marker == kCom) s += "'" + std::string(seg.data.begin(), seg.data.end()) + "'";
    s += " ";
  }
  return s;
}

// Crops the whole 100x75 frame with each copy mode to show which source segments survive and where
// a driver comment goes: after the encoder's APP0 and ahead of any copied comment, with APP2 kept
// only by CopyAll.
TEST(MarkerCopy, CopyModesAndTheDriversComment) {
  // A JFIF source: its APP0 is never copied next to the encoder's own.
  Bytes source = sourceWith({}, {segment(kCom, text("source note")), segment(kApp2, text("ICC_PROFILE"))});
  struct Case {
    transform::MarkerCopyMode mode;
    const char* comment;
    const char* expected;
  };
  const Case cases[] = {
      {transform::MarkerCopyMode::CopyNone, "", "E0 "},
      {transform::MarkerCopyMode::CopyNone, "driver", "E0 FE'driver' "},
      {transform::MarkerCopyMode::CopyComments, "", "E0 FE'source note' "},
      {transform::MarkerCopyMode::CopyAll, "", "E0 FE'source note' E2 "},
      {transform::MarkerCopyMode::CopyAll, "driver", "E0 FE'driver' FE'source note' E2 "},
  };
  testsupport::ScratchDir dir;
  std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
  testsupport::writeFileBytes(in, source);
  for (const Case& c : cases) {
    // cropJpegFile must return 1 here; the designated initializer sets only copyMode and leaves
    // every other option at its default.
    ASSERT_EQ(transform::cropJpegFile(in.c_str(), out.c_str(), {0, 0, 100, 75}, c.comment,
                                      transform::WriteOptions{.copyMode = c.mode}),
              1);
    EXPECT_EQ(describe(headerSegments(out)), c.expected) << "mode " << int(c.mode) << " comment '" << c.comment << "'";
  }
}

// With an Exif APP1 ahead of the JFIF APP0, the copied Exif stays first, the encoder adds no APP0
// of its own, and the dimensions inside the Exif become the crop's.
TEST(MarkerCopy, ExifFirstKeepsTheSourcesJfifAndGetsTheNewSize) {
  Bytes source = sourceWith({segment(kApp1, exifBody(100, 75))}, {segment(kCom, text("note"))});
  testsupport::ScratchDir dir;
  std::string in = dir.path("in.jpg"), out = dir.path("out.jpg");
  testsupport::writeFileBytes(in, source);

  // Default write options; the crop's width and height, 40 and 30, are what the Exif entries must
  // carry afterwards.
  ASSERT_EQ(transform::cropJpegFile(in.c_str(), out.c_str(), {16, 16, 40, 30}, ""), 1);
  std::vector<testsupport::Segment> head = headerSegments(out);
  // Exactly APP1, APP0 and COM are expected; describe lists what was found if the count differs.
  ASSERT_EQ(head.size(), 3u) << describe(head);
  EXPECT_EQ(head[0].marker, kApp1) << "no JFIF marker of the encoder's ahead of the Exif segment";
  EXPECT_EQ(head[1].marker, kApp0);
  EXPECT_EQ(head[2].marker, kCom);
  // exifBody(0, 0) gives the same layout with zeroed dimensions; its two 12-byte dimension entries
  // are then overwritten with 40 and 30.
  Bytes expected = exifBody(0, 0);
  // PixelXDimension 40, PixelYDimension 30, still SHORTs (type 3, count 1).
  const uint8_t x[] = {0xA0, 0x02, 0, 3, 0, 0, 0, 1, 0, 40, 0, 0};
  const uint8_t y[] = {0xA0, 0x03, 0, 3, 0, 0, 0, 1, 0, 30, 0, 0};
  // The entries start 6 + 28 and 6 + 40 bytes in: past the six-byte Exif header, at the same
  // places where exifBody writes the width and height.
  std::copy(std::begin(x), std::end(x), expected.begin() + 6 + 28);
  std::copy(std::begin(y), std::end(y), expected.begin() + 6 + 40);
  EXPECT_EQ(head[0].data, expected);

  // Comments only: the Exif segment is not kept, and the encoder writes its JFIF marker.
  ASSERT_EQ(transform::cropJpegFile(in.c_str(), out.c_str(), {16, 16, 40, 30}, "",
                                    transform::WriteOptions{.copyMode = transform::MarkerCopyMode::CopyComments}),
            1);
  // Only comments are copied, so the Exif segment and the source's APP0 are dropped and the
  // encoder's own APP0 comes first.
  EXPECT_EQ(describe(headerSegments(out)), "E0 FE'note' ");
}

} // namespace
