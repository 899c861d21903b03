// SPDX-License-Identifier: MIT
// Fuzz target: the Exif reader and editor on arbitrary TIFF bytes. The first
// byte chooses the edit (bit 0 set the orientation to bits 1-3 plus 1, bit 4
// set the pixel dimensions, bits 5-6 keep, replace or remove the thumbnail);
// the rest follows an "Exif\0\0" header. Every input must be read and edited
// without a crash or an access outside the data, the edit must fit one APP1
// segment, and data that was readable must stay readable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transform/exif.h"

namespace {

// A minimal JPEG stream: SOI, a frame header of 8 x 8 grey, EOI.
const std::vector<uint8_t> kThumbnail = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9};

constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::vector<uint8_t> payload(kExifHeader, kExifHeader + sizeof kExifHeader);
  payload.insert(payload.end(), data + 1, data + size);

  const transform::ExifInfo info = transform::readExif(payload.data(), payload.size());
  transform::ExifEdit edit;
  edit.setOrientation = (options & 1u) != 0;
  edit.orientation = ((options >> 1) & 7u) + 1;
  edit.setDimensions = (options & 16u) != 0;
  edit.width = 4000;
  edit.height = 3000;
  edit.thumbnail = static_cast<transform::ExifEdit::Thumbnail>(((options >> 5) & 3u) % 3);
  if (edit.thumbnail == transform::ExifEdit::Replace) edit.newThumbnail = kThumbnail;
  std::vector<std::string> notes;
  const std::vector<uint8_t> out = transform::editExif(payload.data(), payload.size(), edit, notes);
  const transform::ExifInfo again = transform::readExif(out.data(), out.size());
  const bool fits = out.size() <= transform::kMaxExifPayload || out == payload;
  if (!fits || (info.parsed && !again.parsed)) __builtin_trap();
  return 0;
}
