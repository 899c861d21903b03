// SPDX-License-Identifier: MIT
// Exif dimension updates in both TIFF byte orders.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "transform/transform_request.h"

namespace {

// TIFF field type codes: 3 is SHORT (16 bits) and 4 is LONG (32 bits), used as the `type` of a
// 12-byte IFD entry.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

// One 12-byte IFD entry as writeIfd lays it out; a SHORT value fills the first two bytes of the
// four-byte value field and the other two are zeroed.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value; // value as a SHORT (left-justified) or LONG
};

// A TIFF structure: header, IFD0 with `ifd0`, then an Exif IFD with `exif`
// that IFD0's 0x8769 entry (when present) points at.
struct Tiff {
  bool little;
  std::vector<uint8_t> bytes;

  // Stores the low 16 bits of v at `at`: 0x2A becomes 2A 00 in II order and 00 2A in MM order.
  void put16(size_t at, uint32_t v) {
    bytes[at + (little ? 0 : 1)] = static_cast<uint8_t>(v);
    bytes[at + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
  }
  void put32(size_t at, uint32_t v) {
    put16(at + (little ? 0 : 2), v & 0xFFFF);
    put16(at + (little ? 2 : 0), v >> 16);
  }
  uint32_t get16(size_t at) const { return little ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1]; }
  uint32_t get32(size_t at) const { return little ? get16(at) | get16(at + 2) << 16 : get16(at) << 16 | get16(at + 2); }
  // Writes the entry count, the entries and a zero next-IFD link, and returns the offset just past
  // them: two entries at 8 end at 8 + 2 + 24 + 4 = 38.
  size_t writeIfd(size_t at, const std::vector<Entry>& entries) {
    put16(at, static_cast<uint32_t>(entries.size()));
    at += 2;
    for (const Entry& e : entries) {
      put16(at, e.tag);
      put16(at + 2, e.type);
      put32(at + 4, e.count);
      if (e.type == kShort) {
        put16(at + 8, e.value);
        put16(at + 10, 0);
      } else {
        put32(at + 8, e.value);
      }
      at += 12;
    }
    put32(at, 0);
    return at + 4;
  }
};

// Places IFD0 at offset 8 and the Exif IFD straight after it, patching each 0x8769 entry of the
// copied ifd0 to point there, then trims the buffer to the Exif IFD's end; with two IFD0 entries
// the Exif IFD starts at 38.
Tiff makeTiff(bool little, std::vector<Entry> ifd0, const std::vector<Entry>& exif) {
  Tiff t{little, std::vector<uint8_t>(200, 0)};
  t.bytes[0] = t.bytes[1] = little ? 'I' : 'M';
  t.put16(2, 0x2A);
  t.put32(4, 8);
  size_t exifAt = 8 + 2 + 12 * ifd0.size() + 4;
  for (Entry& e : ifd0)
    if (e.tag == 0x8769) e.value = static_cast<uint32_t>(exifAt);
  t.writeIfd(8, ifd0);
  t.bytes.resize(t.writeIfd(exifAt, exif));
  return t;
}

// Entry i of the Exif IFD.
size_t exifEntry(int i) { return 8 + 2 + 12 * 2 + 4 + 2 + 12 * i; }

class ExifOrder : public ::testing::TestWithParam<bool> {};

// exifEntry's offsets assume exactly these two IFD0 entries. The width starts as a SHORT 100 and
// must become a LONG with count 1 and value 300.
TEST_P(ExifOrder, ShortDimensionsBecomeLongWithTheNewSize) {
  Tiff t = makeTiff(GetParam(), {{0x0112, kShort, 1, 1}, {0x8769, kLong, 1, 0}},
                    {{0x9000, 7, 4, 0x30323330}, {0xA002, kShort, 1, 100}, {0xA003, kLong, 1, 75}});
  transform::updateExifDimensions(t.bytes.data(), static_cast<uint32_t>(t.bytes.size()), 300, 200);
  size_t x = exifEntry(1), y = exifEntry(2);
  EXPECT_EQ(t.get16(x), 0xA002u);
  EXPECT_EQ(t.get16(x + 2), kLong);
  EXPECT_EQ(t.get32(x + 4), 1u);
  EXPECT_EQ(t.get32(x + 8), 300u);
  EXPECT_EQ(t.get16(y + 2), kLong);
  EXPECT_EQ(t.get32(y + 8), 200u);
  EXPECT_EQ(t.get32(exifEntry(0) + 8), 0x30323330u); // other entries untouched
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifOrder, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "II" : "MM"; });

// Each spoil breaks one step of the walk in a big-endian structure: 8 + 2 + 12 is the Exif
// pointer's tag and + 8 its value, where 0x10026 keeps the real offset 38 (0x26) in its low 16
// bits; 8 + 2 + 24 + 4 is the Exif IFD's count.
TEST(ExifDimensions, DataNotAsExpectedIsLeftAlone) {
  struct Case {
    const char* name;
    void (*spoil)(Tiff&);
  };
  const Case cases[] = {
      {"unknown byte order", [](Tiff& t) { t.bytes[0] = t.bytes[1] = 'X'; }},
      {"bad magic", [](Tiff& t) { t.put16(2, 0x2B); }},
      {"IFD offset beyond the data", [](Tiff& t) { t.put32(4, 0xFFF0); }},
      {"no Exif pointer", [](Tiff& t) { t.put16(8 + 2 + 12, 0x1234); }},
      {"pointer above 16 bits", [](Tiff& t) { t.put32(8 + 2 + 12 + 8, 0x10026); }},
      {"Exif IFD with one entry", [](Tiff& t) { t.put16(8 + 2 + 24 + 4, 1); }},
      {"too short", [](Tiff& t) { t.bytes.resize(11); }},
  };
  // A fresh structure per case, so only one spoil is present at a time.
  for (const Case& c : cases) {
    Tiff t = makeTiff(false, {{0x0112, kShort, 1, 1}, {0x8769, kLong, 1, 0}},
                      {{0xA002, kShort, 1, 100}, {0xA003, kShort, 1, 75}});
    c.spoil(t);
    std::vector<uint8_t> before = t.bytes;
    transform::updateExifDimensions(t.bytes.data(), static_cast<uint32_t>(t.bytes.size()), 300, 200);
    EXPECT_EQ(t.bytes, before) << c.name;
  }
}

// With one IFD0 entry the Exif IFD starts at 26 and its width entry at 40; the length 46 ends 6
// bytes into that entry, though the buffer itself is longer.
TEST(ExifDimensions, EntriesThatDoNotFitAreNotTouched) {
  Tiff t = makeTiff(true, {{0x8769, kLong, 1, 0}}, {{0x9000, 7, 4, 0}, {0xA002, kShort, 1, 100}});
  // Cut the data inside the width entry: it no longer fits and stays as it was.
  uint32_t length = static_cast<uint32_t>(8 + 2 + 12 + 4 + 2 + 12 + 6);
  std::vector<uint8_t> before = t.bytes;
  transform::updateExifDimensions(t.bytes.data(), length, 300, 200);
  EXPECT_EQ(t.bytes, before);
}

} // namespace
