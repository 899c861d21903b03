// SPDX-License-Identifier: MIT
// Rewriting an Exif payload: the orientation and pixel dimensions in place,
// and the thumbnail by laying IFD1 and the thumbnail out anew at the end of
// the data (Exif 2.3 section 4.5.4: the thumbnail follows IFD1). Everything
// else stays byte for byte where it was.
#include <algorithm>
#include <cstring>

#include "transform/exif.h"
#include "transform/exif_structure.h"

namespace transform {

namespace {

using exif::Entry;
using exif::Ifd;
using exif::kCountSize;
using exif::kEntrySize;
using exif::kHeaderSize;
using exif::kLinkSize;

constexpr uint16_t kJpegCompression = 6; // IFD1 Compression of a JPEG thumbnail
constexpr uint32_t kFirstIfdField = 4;   // TIFF header offset of IFD0's offset

// One edit in progress: the output and what the source looked like.
struct Rewrite {
  const uint8_t* tiff;             // the source TIFF data
  uint32_t tiffLength;             // its length
  const exif::Structure& s;        // its structure
  std::vector<uint8_t> out;        // the payload being written
  std::vector<std::string>& notes; // what the caller is told

  // Numbers into out, in the source's byte order.
  exif::TiffWriter writer() { return {out, kHeaderSize, s.bigEndian}; }
};

uint32_t tiffSize(const Rewrite& r) { return static_cast<uint32_t>(r.out.size() - kHeaderSize); }

void padToWord(Rewrite& r) {
  if (tiffSize(r) % 2 != 0) r.out.push_back(0);
}

// A well-formed orientation in 1..8 is overwritten in its own type; anything
// else stays, with a note that says why.
bool setOrientation(Rewrite& r, int orientation) {
  const Entry* entry = r.s.ifd0.find(exif::kTagOrientation);
  if (entry == nullptr) return orientation != 1; // absent means 1; other values need a new entry
  const exif::TiffReader reader{r.tiff, r.tiffLength, r.s.bigEndian};
  uint32_t old = 0;
  if (!exif::readNumber(reader, *entry, &old)) {
    r.notes.push_back(exif::notANumber("the Exif orientation tag", *entry) + "; left as it was");
    return false;
  }
  if (old < exif::kMinOrientation || old > exif::kMaxOrientation) {
    r.notes.push_back("the Exif orientation tag holds " + std::to_string(old) + ", not a value 1..8; left as it was");
    return false;
  }
  exif::TiffWriter writer = r.writer();
  exif::writeNumber(writer, *entry, static_cast<uint32_t>(orientation));
  return false;
}

// One size tag of an IFD set to `value` where it holds a number (Exif 2.3
// section 4.6.5 C: PixelXDimension and PixelYDimension are SHORT or LONG).
void setSizeTag(Rewrite& r, const Ifd& ifd, uint16_t tag, uint32_t value, const char* what) {
  const Entry* entry = ifd.find(tag);
  if (entry == nullptr) return;
  const exif::TiffReader reader{r.tiff, r.tiffLength, r.s.bigEndian};
  uint32_t old = 0;
  if (!exif::readNumber(reader, *entry, &old)) {
    r.notes.push_back(exif::notANumber(std::string("the Exif ") + what + " tag", *entry) + "; left as it was");
    return;
  }
  exif::TiffWriter writer = r.writer();
  exif::writeNumber(writer, *entry, value);
}

// The primary image's size: the Exif IFD's pixel dimensions and IFD0's
// ImageWidth and ImageLength, where the file has them.
void setDimensions(Rewrite& r, uint32_t width, uint32_t height) {
  setSizeTag(r, r.s.exifIfd, exif::kTagPixelX, width, "PixelXDimension");
  setSizeTag(r, r.s.exifIfd, exif::kTagPixelY, height, "PixelYDimension");
  setSizeTag(r, r.s.ifd0, exif::kTagImageWidth, width, "ImageWidth");
  setSizeTag(r, r.s.ifd0, exif::kTagImageLength, height, "ImageLength");
}

// Where IFD1 and the thumbnail start when they are the last parts of the data
// (only zero padding after them), so that they can be cut and laid out anew;
// the end of the data otherwise.
uint32_t tailStart(const Rewrite& r) {
  const Ifd& ifd1 = r.s.ifd1;
  if (ifd1.offset == 0) return r.tiffLength;
  uint32_t start = ifd1.offset, end = ifd1.end;
  if (r.s.thumbnailLength != 0) {
    start = std::min(start, r.s.thumbnailOffset);
    end = std::max(end, r.s.thumbnailOffset + r.s.thumbnailLength);
  }
  const bool zeroAfter = std::all_of(r.tiff + end, r.tiff + r.tiffLength, [](uint8_t b) { return b == 0; });
  if (start >= r.s.otherEnd && zeroAfter) return start;
  return r.tiffLength;
}

// Writes an IFD at the end of the output with the given entries and a zero
// link; gives its TIFF offset. Value fields are copied from the source entry
// at `at`, or left zero for new entries (at 0).
uint32_t appendIfd(Rewrite& r, const std::vector<Entry>& entries) {
  padToWord(r);
  const uint32_t offset = tiffSize(r);
  r.out.resize(r.out.size() + kCountSize + kEntrySize * entries.size() + kLinkSize, 0);
  r.writer().put16(offset, static_cast<uint32_t>(entries.size()));
  uint32_t at = offset + kCountSize;
  for (const Entry& entry : entries) {
    r.writer().put16(at, entry.tag);
    r.writer().put16(at + 2, entry.type);
    r.writer().put32(at + 4, entry.count);
    if (entry.at != 0)
      std::memcpy(&r.out[kHeaderSize + at + exif::kValueField], r.tiff + entry.at + exif::kValueField,
                  exif::kInlineSize);
    at += kEntrySize;
  }
  return offset;
}

// IFD0 copied to the end with an orientation entry added in tag order; its
// values stay where they were. Gives the TIFF offset of the new IFD0's link.
uint32_t appendIfd0WithOrientation(Rewrite& r, int orientation) {
  std::vector<Entry> entries = r.s.ifd0.entries;
  auto place =
      std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.tag > exif::kTagOrientation; });
  const size_t index = static_cast<size_t>(place - entries.begin());
  entries.insert(place, Entry{0, exif::kTagOrientation, exif::kTypeShort, 1, 0});
  const uint32_t offset = appendIfd(r, entries);
  const uint32_t valueAt = offset + kCountSize + kEntrySize * static_cast<uint32_t>(index) + exif::kValueField;
  r.writer().put16(valueAt, static_cast<uint32_t>(orientation));
  r.writer().put32(kFirstIfdField, offset);
  return offset + kCountSize + kEntrySize * static_cast<uint32_t>(entries.size());
}

// IFD1 (its own entries, or a minimal one) and the thumbnail after it.
void appendThumbnail(Rewrite& r, uint32_t linkAt, const uint8_t* thumbnail, uint32_t length) {
  std::vector<Entry> entries = r.s.ifd1.entries;
  if (entries.empty()) entries.push_back({0, exif::kTagCompression, exif::kTypeShort, 1, 0});
  for (uint16_t tag : {exif::kTagThumbnailOffset, exif::kTagThumbnailLength}) {
    if (std::none_of(entries.begin(), entries.end(), [tag](const Entry& e) { return e.tag == tag; }))
      entries.push_back({0, tag, exif::kTypeLong, 1, 0});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  const uint32_t ifd1 = appendIfd(r, entries);
  r.writer().put32(linkAt, ifd1);
  const uint32_t first = ifd1 + kCountSize;
  for (size_t i = 0; i < entries.size(); i++) {
    const uint32_t entryAt = first + kEntrySize * static_cast<uint32_t>(i);
    const uint32_t valueAt = entryAt + exif::kValueField;
    const Entry& entry = entries[i];
    const uint32_t bytes = exif::valueBytes(entry);
    if (entry.tag == exif::kTagCompression && entry.at == 0) {
      r.writer().put16(valueAt, kJpegCompression);
    } else if (entry.tag == exif::kTagThumbnailOffset || entry.tag == exif::kTagThumbnailLength) {
      r.writer().put16(entryAt + 2, exif::kTypeLong); // written as LONG whatever they were
      r.writer().put32(entryAt + 4, 1);
    } else if (bytes > exif::kInlineSize && exif::TiffReader{r.tiff, r.tiffLength, false}.fits(entry.value, bytes)) {
      padToWord(r);
      r.writer().put32(valueAt, tiffSize(r));
      r.out.insert(r.out.end(), r.tiff + entry.value, r.tiff + entry.value + bytes);
    }
  }
  padToWord(r);
  const uint32_t thumbnailAt = tiffSize(r);
  r.out.insert(r.out.end(), thumbnail, thumbnail + length);
  uint32_t width = 0, height = 0; // IFD1's own size tags, where it has them, follow the thumbnail
  const bool sized = exif::frameSize(thumbnail, length, &width, &height);
  const exif::TiffReader reader{r.tiff, r.tiffLength, r.s.bigEndian};
  exif::TiffWriter writer = r.writer();
  for (size_t i = 0; i < entries.size(); i++) {
    const uint32_t entryAt = first + kEntrySize * static_cast<uint32_t>(i);
    const uint32_t valueAt = entryAt + exif::kValueField;
    const uint16_t tag = entries[i].tag;
    uint32_t old = 0;
    if (tag == exif::kTagThumbnailOffset) writer.put32(valueAt, thumbnailAt);
    if (tag == exif::kTagThumbnailLength) writer.put32(valueAt, length);
    if (sized && (tag == exif::kTagImageWidth || tag == exif::kTagImageLength) && entries[i].at != 0 &&
        exif::readNumber(reader, entries[i], &old))
      exif::writeNumber(writer, Entry{entryAt, tag, entries[i].type, 1, 0},
                        tag == exif::kTagImageWidth ? width : height);
  }
}

// Lays the end of the data out anew: a new IFD0 when an orientation entry is
// added, then IFD1 with the thumbnail unless it is removed.
void relayout(Rewrite& r, const ExifEdit& edit, bool addOrientation, bool withThumbnail) {
  const uint32_t cut = tailStart(r);
  if (cut == r.tiffLength && r.s.ifd1.offset != 0 && edit.thumbnail != ExifEdit::Keep)
    r.notes.push_back("the Exif thumbnail is not at the end of the Exif data; the old one stays unreferenced");
  r.out.resize(kHeaderSize + cut);
  uint32_t linkAt = r.s.ifd0.linkAt;
  if (addOrientation) linkAt = appendIfd0WithOrientation(r, edit.orientation);
  if (linkAt == 0) {
    r.notes.push_back("IFD0 has no link to IFD1; the Exif thumbnail is left as it was");
    return;
  }
  const bool keepOld = edit.thumbnail == ExifEdit::Keep;
  if (keepOld && cut == r.tiffLength) {
    r.writer().put32(linkAt, r.s.ifd0.next); // IFD1 stays where it is
    return;
  }
  r.writer().put32(linkAt, 0);
  const bool nothingNew = edit.thumbnail == ExifEdit::Replace && edit.newThumbnail.empty();
  if (!withThumbnail || edit.thumbnail == ExifEdit::Remove || nothingNew) return;
  if (keepOld && r.s.thumbnailLength != 0)
    appendThumbnail(r, linkAt, r.tiff + r.s.thumbnailOffset, r.s.thumbnailLength);
  else if (keepOld && r.s.ifd1.offset != 0)
    r.writer().put32(linkAt, appendIfd(r, r.s.ifd1.entries));
  else if (!keepOld)
    appendThumbnail(r, linkAt, edit.newThumbnail.data(), static_cast<uint32_t>(edit.newThumbnail.size()));
}

std::vector<uint8_t> rewrite(const uint8_t* payload, size_t length, const exif::Structure& s, const ExifEdit& edit,
                             bool withThumbnail, std::vector<std::string>& notes) {
  Rewrite r{payload + kHeaderSize, static_cast<uint32_t>(length - kHeaderSize), s,
            std::vector<uint8_t>(payload, payload + length), notes};
  bool addOrientation = false;
  if (edit.setOrientation) addOrientation = setOrientation(r, edit.orientation);
  if (edit.setDimensions) setDimensions(r, edit.width, edit.height);
  if (addOrientation || edit.thumbnail != ExifEdit::Keep) relayout(r, edit, addOrientation, withThumbnail);
  return std::move(r.out);
}

} // namespace

std::vector<uint8_t> editExif(const uint8_t* payload, size_t length, const ExifEdit& edit,
                              std::vector<std::string>& notes) {
  std::vector<uint8_t> original(payload, payload + length);
  if (!isExifPayload(payload, length) || length > kMaxExifPayload) {
    notes.push_back("the segment is not Exif data of one APP1 segment; copied unchanged");
    return original;
  }
  const exif::TiffReader tiff{payload + kHeaderSize, static_cast<uint32_t>(length - kHeaderSize), false};
  const exif::Structure s = exif::parseStructure(tiff);
  if (!s.parsed) {
    notes.push_back("the Exif data cannot be read (" + s.problems.front() + "); copied unchanged");
    return original;
  }
  ExifEdit checked = edit;
  if (checked.setOrientation && (edit.orientation < static_cast<int>(exif::kMinOrientation) ||
                                 edit.orientation > static_cast<int>(exif::kMaxOrientation))) {
    notes.push_back("orientation " + std::to_string(edit.orientation) + " is not a value 1..8; not written");
    checked.setOrientation = false;
  }
  std::vector<uint8_t> out = rewrite(payload, length, s, checked, true, notes);
  if (out.size() <= kMaxExifPayload) return out;
  std::vector<std::string> ignored;
  out = rewrite(payload, length, s, checked, false, ignored);
  notes.push_back("the Exif thumbnail does not fit in the Exif segment and was left out");
  return out;
}

} // namespace transform
