// SPDX-License-Identifier: MIT
// The Exif reader and editor: both byte orders, the thumbnail laid out anew,
// and damaged structures read without a read outside the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/exif_writer.h"
#include "support/jpeg_writer.h"
#include "support/test_files.h"
#include "codec/decoder/decompress_session.h"
#include "transform/exif.h"

namespace {

using testsupport::exifGet16;
using testsupport::exifGet32;
using testsupport::ExifLayout;
using testsupport::exifPut16;
using testsupport::exifPut32;
using testsupport::ExifSpec;
using Bytes = std::vector<uint8_t>;

// A small baseline colour JPEG of width x height.
Bytes smallJpeg(uint32_t width, uint32_t height, unsigned seed) {
  return testsupport::writeCoefImage(testsupport::randomCoefImage(8, width, height, true, seed), {});
}

// The values the tests read back or spoil: orientation 6, dimensions 640 x 480 and a 24 x 16
// thumbnail.
ExifSpec fullSpec(bool bigEndian) {
  ExifSpec spec;
  spec.bigEndian = bigEndian;
  spec.orientation = 6;
  spec.dimensions = true;
  spec.width = 640;
  spec.height = 480;
  spec.thumbnail = smallJpeg(24, 16, 1);
  return spec;
}

transform::ExifInfo read(const Bytes& payload) { return transform::readExif(payload.data(), payload.size()); }

// Returns the edited payload; the editor appends its messages to `notes`, which the tests check by
// word.
Bytes edit(const Bytes& payload, const transform::ExifEdit& change, std::vector<std::string>& notes) {
  return transform::editExif(payload.data(), payload.size(), change, notes);
}

// Matches by substring, so a test names only a few words of a message.
bool mentions(const std::vector<std::string>& lines, const std::string& word) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(word) != std::string::npos; });
}

// Cuts the thumbnail out at the offset and length that the read reported; the caller relies on
// both lying inside the payload.
Bytes thumbnailOf(const Bytes& payload, const transform::ExifInfo& info) {
  return Bytes(payload.begin() + info.thumbnailOffset, payload.begin() + info.thumbnailOffset + info.thumbnailLength);
}

class ExifByteOrder : public ::testing::TestWithParam<bool> {};

// The thumbnail's offset must match where makeExif placed it, and its size 24 x 16 comes from the
// embedded JPEG.
TEST_P(ExifByteOrder, ReadsOrientationAndThumbnail) {
  ExifSpec spec = fullSpec(GetParam());
  ExifLayout layout;
  Bytes payload = testsupport::makeExif(spec, &layout);
  transform::ExifInfo info = read(payload);
  EXPECT_TRUE(info.present);
  EXPECT_TRUE(info.parsed);
  EXPECT_EQ(info.bigEndian, GetParam());
  EXPECT_EQ(info.orientation, 6);
  EXPECT_EQ(info.thumbnailOffset, layout.thumbnail);
  EXPECT_EQ(info.thumbnailLength, spec.thumbnail.size());
  EXPECT_EQ(info.thumbnailWidth, 24u);
  EXPECT_EQ(info.thumbnailHeight, 16u);
  EXPECT_TRUE(info.problems.empty()) << info.problems.front();
}

// With both dimensions stored as SHORTs, a width of 70000 (above 65535) must turn its entry into a
// LONG in place, while the height 300 still fits a SHORT; the payload keeps its size.
TEST_P(ExifByteOrder, InPlaceEditsChangeOnlyTheirEntries) {
  ExifSpec spec = fullSpec(GetParam());
  spec.shortDimensions = true;
  ExifLayout layout;
  Bytes payload = testsupport::makeExif(spec, &layout);
  transform::ExifEdit change;
  change.setOrientation = true;
  change.setDimensions = true;
  change.width = 70000; // needs a LONG
  change.height = 300;
  std::vector<std::string> notes;
  Bytes out = edit(payload, change, notes);
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(out.size(), payload.size());
  // change.orientation keeps its default, which reads back as 1.
  EXPECT_EQ(read(out).orientation, 1);
  // The width is the Exif IFD's entry 1 and the height its entry 2, each 12 bytes long after the
  // 2-byte count.
  const size_t x = layout.exifIfd + 2 + 12, y = x + 12;
  EXPECT_EQ(exifGet16(out, x + 2), 4u); // a SHORT too small becomes a LONG
  EXPECT_EQ(exifGet32(out, x + 8), 70000u);
  EXPECT_EQ(exifGet16(out, y + 2), 3u); // one that holds the value stays a SHORT
  EXPECT_EQ(exifGet16(out, y + 8), 300u);
  // At most 10 bytes may differ: 2 for the orientation value, 2 type and 4 value bytes of the
  // width, 2 for the height; a new byte equal to the old one is not counted, hence a bound rather
  // than an exact number.
  size_t changed = 0;
  for (size_t i = 0; i < out.size(); i++) changed += out[i] != payload[i];
  EXPECT_LE(changed, 2u + 2 + 4 + 2); // orientation value; type and value of the width, the height's value
}

// layout comes from the spec with a thumbnail; the source without IFD1 is built from the same spec
// minus its thumbnail.
TEST_P(ExifByteOrder, ThumbnailReplacedRemovedOrAdded) {
  ExifSpec spec = fullSpec(GetParam());
  ExifLayout layout;
  const Bytes payload = testsupport::makeExif(spec, &layout);
  struct Case {
    const char* name;
    bool withIfd1;                         // the source has a thumbnail
    transform::ExifEdit::Thumbnail action; // what is asked
    Bytes thumbnail;                       // the new one
  };
  const Case cases[] = {
      {"larger", true, transform::ExifEdit::Replace, smallJpeg(64, 48, 2)},
      {"smaller", true, transform::ExifEdit::Replace, smallJpeg(8, 8, 3)},
      {"removed", true, transform::ExifEdit::Remove, {}},
      {"added", false, transform::ExifEdit::Replace, smallJpeg(16, 16, 4)},
  };
  for (const Case& c : cases) {
    ExifSpec from = spec;
    if (!c.withIfd1) from.thumbnail.clear();
    const Bytes source = testsupport::makeExif(from);
    transform::ExifEdit change;
    change.thumbnail = c.action;
    change.newThumbnail = c.thumbnail;
    std::vector<std::string> notes;
    const Bytes out = edit(source, change, notes);
    EXPECT_TRUE(notes.empty()) << c.name << ": " << notes.front();
    transform::ExifInfo info = read(out);
    EXPECT_TRUE(info.problems.empty()) << c.name << ": " << info.problems.front();
    EXPECT_EQ(info.orientation, 6) << c.name;
    EXPECT_EQ(thumbnailOf(out, info), c.thumbnail) << c.name;
    // Everything before IFD1 stays byte for byte, apart from IFD0's link to IFD1.
    const size_t kept = c.withIfd1 ? layout.ifd1 : source.size();
    // The output must reach at least the kept prefix plus the new thumbnail, so the slice below
    // stays inside it.
    ASSERT_GE(out.size(), c.action == transform::ExifEdit::Remove ? kept : kept + c.thumbnail.size()) << c.name;
    Bytes before(out.begin(), out.begin() + static_cast<long>(kept));
    // IFD0's link to IFD1 sits after its three entries; copying the source's link in lets the
    // whole prefix be compared.
    exifPut32(before, layout.ifd0 + 2 + 12 * 3, exifGet32(source, layout.ifd0 + 2 + 12 * 3));
    EXPECT_EQ(before, Bytes(source.begin(), source.begin() + static_cast<long>(kept))) << c.name;
    // Removing leaves nothing after the place where IFD1 began.
    if (c.action == transform::ExifEdit::Remove) {
      EXPECT_EQ(out.size(), kept) << c.name;
    }
  }
}

// With orientation 0 the spec has no orientation entry; adding one must keep the thumbnail
// reachable and unchanged.
TEST_P(ExifByteOrder, MissingOrientationIsAddedWithANewIfd0) {
  ExifSpec spec = fullSpec(GetParam());
  spec.orientation = 0;
  const Bytes payload = testsupport::makeExif(spec);
  transform::ExifEdit change;
  change.setOrientation = true;
  change.orientation = 8;
  std::vector<std::string> notes;
  const Bytes out = edit(payload, change, notes);
  transform::ExifInfo info = read(out);
  EXPECT_TRUE(info.problems.empty()) << info.problems.front();
  EXPECT_EQ(info.orientation, 8);
  EXPECT_EQ(thumbnailOf(out, info), spec.thumbnail);
  // Orientation 1 needs no entry: the data stays as it was.
  change.orientation = 1;
  // notes is not cleared here, so this also checks that the first edit wrote none.
  EXPECT_EQ(edit(payload, change, notes), payload);
  EXPECT_TRUE(notes.empty());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// A thumbnail as large as the whole payload limit cannot fit beside the TIFF structure; its bytes
// FF D8 are the JPEG start-of-image marker, so it looks like a JPEG. The editor leaves it out,
// notes why and keeps the rest.
TEST(ExifEditor, ThumbnailThatDoesNotFitIsLeftOut) {
  const Bytes payload = testsupport::makeExif(fullSpec(false));
  transform::ExifEdit change;
  change.thumbnail = transform::ExifEdit::Replace;
  change.newThumbnail = Bytes(transform::kMaxExifPayload, 0xFF);
  change.newThumbnail[1] = 0xD8;
  std::vector<std::string> notes;
  const Bytes out = edit(payload, change, notes);
  EXPECT_LE(out.size(), transform::kMaxExifPayload);
  EXPECT_TRUE(mentions(notes, "does not fit"));
  transform::ExifInfo info = read(out);
  EXPECT_EQ(info.thumbnailLength, 0u);
  EXPECT_EQ(info.orientation, 6);
}

// Bytes after the thumbnail make it not the last part, so the new one is appended and the old
// bytes stay.
TEST(ExifEditor, ThumbnailNotLastIsAppendedAndTheOldKept) {
  Bytes payload = testsupport::makeExif(fullSpec(true));
  const Bytes trailer = {'o', 't', 'h', 'e', 'r'}; // data after the thumbnail
  payload.insert(payload.end(), trailer.begin(), trailer.end());
  transform::ExifEdit change;
  change.thumbnail = transform::ExifEdit::Replace;
  change.newThumbnail = smallJpeg(16, 8, 5);
  std::vector<std::string> notes;
  const Bytes out = edit(payload, change, notes);
  EXPECT_TRUE(mentions(notes, "not at the end"));
  ASSERT_GT(out.size(), payload.size());
  // From offset 56 on (the 6-byte Exif header, the 8-byte TIFF header, IFD0's count, three entries
  // and link) the input reappears unchanged in the output, old thumbnail and trailer included.
  EXPECT_TRUE(std::equal(payload.begin() + 6 + 8 + 2 + 36 + 4, payload.end(), out.begin() + 6 + 8 + 2 + 36 + 4));
  EXPECT_EQ(thumbnailOf(out, read(out)), change.newThumbnail);
}

// Each damaged structure: read without a crash, named in a problem line, and
// either edited around or copied untouched.
TEST(ExifBadInput, EachOddPartIsNamedAndNothingIsReadOutside) {
  struct Case {
    const char* name;
    std::function<void(Bytes&, const ExifLayout&)> spoil;
    bool parsed;         // the structure can still be read
    const char* problem; // words of the expected problem line
  };
  // Offsets inside the TIFF data count from its header, which follows the 6-byte Exif header, so 6
  // + 4 is the IFD0 offset. ifd1 + 2 + 12 + 8 and ifd1 + 2 + 24 + 8 are the values of IFD1's
  // entries 1 and 2, the thumbnail's offset and length; 0xFFFFFFF0 makes offset plus length wrap
  // in 32 bits. ifd0 + 2 + 24 + 8 is the Exif pointer's value and ifd0 + 2 + 36 is IFD0's link to
  // IFD1; setting either to 8 points back at IFD0.
  const Case cases[] = {
      {"orientation 9", [](Bytes& p, const ExifLayout& l) { exifPut16(p, l.orientationEntry + 8, 9); }, true,
       "outside 1..8"},
      {"orientation 0", [](Bytes& p, const ExifLayout& l) { exifPut16(p, l.orientationEntry + 8, 0); }, true,
       "outside 1..8"},
      {"orientation as ASCII", [](Bytes& p, const ExifLayout& l) { exifPut16(p, l.orientationEntry + 2, 2); }, true,
       "orientation tag is stored as 1 ASCII"},
      {"thumbnail not a JPEG", [](Bytes& p, const ExifLayout& l) { p[l.thumbnail] = 'P'; }, true, "not a JPEG"},
      {"thumbnail beyond the data", [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd1 + 2 + 12 + 8, 60000); },
       true, "outside the Exif segment"},
      {"thumbnail length overflows",
       [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd1 + 2 + 24 + 8, 0xFFFFFFF0u); }, true,
       "outside the Exif segment"},
      {"IFD1 loops to IFD0", [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd0 + 2 + 36, 8); }, true, "loops"},
      {"Exif IFD loops to IFD0", [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd0 + 2 + 24 + 8, 8); }, true,
       "loops"},
      {"Exif IFD beyond the data", [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd0 + 2 + 24 + 8, 0xFFFFFF); },
       true, "outside the Exif segment"},
      {"too many IFD1 entries", [](Bytes& p, const ExifLayout& l) { exifPut16(p, l.ifd1, 0xFFFF); }, true,
       "entries lie outside"},
      {"value count overflows", [](Bytes& p, const ExifLayout& l) { exifPut32(p, l.ifd0 + 2 + 4, 0x40000000); }, true,
       "values of tag 0x010F"},
      {"IFD0 beyond the data", [](Bytes& p, const ExifLayout&) { exifPut32(p, 6 + 4, 0xFFFFFFFFu); }, false,
       "IFD0 offset"},
      {"IFD0 inside the header", [](Bytes& p, const ExifLayout&) { exifPut32(p, 6 + 4, 2); }, false, "IFD0 offset"},
      {"unknown byte order", [](Bytes& p, const ExifLayout&) { p[6] = p[7] = 'X'; }, false, "byte order"},
      {"no 42", [](Bytes& p, const ExifLayout&) { exifPut16(p, 6 + 2, 43); }, false, "42"},
      {"header cut short", [](Bytes& p, const ExifLayout&) { p.resize(11); }, false, "cut short"},
      {"IFD0 cut short", [](Bytes& p, const ExifLayout& l) { p.resize(l.ifd0 + 2 + 12 + 5); }, true,
       "entries lie outside"},
  };
  // Every case in both byte orders, each on a freshly built payload with its own layout.
  for (bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? " MM" : " II"));
      ExifLayout layout;
      Bytes payload = testsupport::makeExif(fullSpec(bigEndian), &layout);
      c.spoil(payload, layout);
      // An exact-size copy, so that the sanitizers see any read past the end.
      const Bytes exact = payload;
      transform::ExifInfo info = read(exact);
      EXPECT_TRUE(info.present);
      EXPECT_EQ(info.parsed, c.parsed);
      EXPECT_TRUE(mentions(info.problems, c.problem)) << (info.problems.empty() ? "" : info.problems.front());

      // Every kind of edit at once, so each damaged part is met by the editor as well as the
      // reader.
      transform::ExifEdit change;
      change.setOrientation = true;
      change.setDimensions = true;
      change.width = 10;
      change.height = 20;
      change.thumbnail = transform::ExifEdit::Replace;
      change.newThumbnail = smallJpeg(8, 8, 6);
      std::vector<std::string> notes;
      const Bytes out = edit(exact, change, notes);
      // A structure that cannot be read is copied byte for byte with a note.
      if (!c.parsed) {
        EXPECT_EQ(out, exact);
        EXPECT_TRUE(mentions(notes, "copied unchanged"));
        continue;
      }
      // Whatever the editor kept or rebuilt must parse and stay within the payload limit.
      transform::ExifInfo again = read(out);
      EXPECT_TRUE(again.parsed);
      EXPECT_LE(out.size(), transform::kMaxExifPayload);
      // Values other than 6, the unspoiled one, and 0 are expected to survive the orientation edit
      // unchanged.
      if (info.orientation != 6 && info.orientation != 0) {
        EXPECT_EQ(again.orientation, info.orientation); // odd values stay as they were
      }
    }
  }
}

// A payload without the Exif header is not present, and edits return it as it was.
TEST(ExifBadInput, NotExifAndEditsOutOfRange) {
  const Bytes other = {'J', 'F', 'I', 'F', 0};
  EXPECT_FALSE(read(other).present);
  std::vector<std::string> notes;
  EXPECT_EQ(edit(other, {}, notes), other);
  EXPECT_TRUE(mentions(notes, "copied unchanged"));

  const Bytes payload = testsupport::makeExif(fullSpec(false));
  // An orientation outside 1..8 rejects the whole edit, leaving the payload unchanged.
  transform::ExifEdit change;
  change.setOrientation = true;
  change.orientation = 9;
  notes.clear();
  EXPECT_EQ(edit(payload, change, notes), payload);
  EXPECT_TRUE(mentions(notes, "not a value 1..8"));
}

// A chain of saved markers: APP0 (0xE0) with JFIF, then two APP1 (0xE1) segments, of which only
// the one holding Exif data is counted; linking a second Exif segment raises the count to 2, and
// an empty chain counts 0.
TEST(ExifSegments, CountedAmongSavedMarkersWithTheirNote) {
  Bytes exif = testsupport::makeExif(fullSpec(false)), xmp = {'h', 't', 't', 'p', ':'}, jfif = {'J', 'F', 'I', 'F', 0};
  codec::SavedMarker third{nullptr, 0xE1, uint32_t(exif.size()), uint32_t(exif.size()), exif.data()};
  codec::SavedMarker second{&third, 0xE1, uint32_t(xmp.size()), uint32_t(xmp.size()), xmp.data()};
  codec::SavedMarker first{&second, 0xE0, uint32_t(jfif.size()), uint32_t(jfif.size()), jfif.data()};
  EXPECT_EQ(transform::countExifSegments(&first), 1);
  codec::SavedMarker extra{nullptr, 0xE1, uint32_t(exif.size()), uint32_t(exif.size()), exif.data()};
  third.next = &extra;
  EXPECT_EQ(transform::countExifSegments(&first), 2);
  EXPECT_EQ(transform::countExifSegments(nullptr), 0);
  EXPECT_NE(transform::extraExifSegmentsNote(2).find("2 Exif segments"), std::string::npos);
}

// The fuzz target's seeds (an options byte, then TIFF data) read and edited
// every way; under the sanitizers this shows any read outside the data.
TEST(ExifBadInput, FuzzSeedsReadAndEditEveryWay) {
  const std::string dir = QK_FUZZ_CORPUS "/exif/";
  for (const char* name : {"seed_ii_0", "seed_ii_1", "seed_ii_2", "seed_mm_0", "seed_mm_1", "seed_mm_2"}) {
    Bytes payload = testsupport::readFileBytes(dir + name);
    ASSERT_FALSE(payload.empty()) << name;
    // Replaces the seed's leading options byte with the 6-byte Exif header the reader expects.
    payload.erase(payload.begin());
    payload.insert(payload.begin(), {'E', 'x', 'i', 'f', 0, 0});
    // The whole payload, its first half, 20 bytes and the bare 6-byte header, so cut structures
    // are read and edited too.
    for (size_t cut : {payload.size(), payload.size() / 2, size_t{20}, size_t{6}}) {
      const Bytes part(payload.begin(), payload.begin() + static_cast<long>(cut));
      const transform::ExifInfo info = read(part);
      // Each thumbnail action with orientation and dimensions set; the edit must not change
      // whether the result parses.
      for (auto action : {transform::ExifEdit::Keep, transform::ExifEdit::Replace, transform::ExifEdit::Remove}) {
        transform::ExifEdit change;
        change.setOrientation = change.setDimensions = true;
        change.orientation = 3;
        change.thumbnail = action;
        change.newThumbnail = smallJpeg(8, 8, 7);
        std::vector<std::string> notes;
        const Bytes out = edit(part, change, notes);
        EXPECT_EQ(read(out).parsed, info.parsed) << name << " cut at " << cut;
      }
    }
  }
}

} // namespace
