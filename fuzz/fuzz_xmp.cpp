// SPDX-License-Identifier: MIT
// Fuzz target: the XMP reader and rewriter on arbitrary packet text. Every
// input must be read without a crash or an access outside the data; a
// rewrite must give a payload that fits one APP1 segment, leave a packet it
// cannot read as it was, and find the new values where it replaced any.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transform/xmp.h"

namespace {

const std::string kSignature("http://ns.adobe.com/xap/1.0/\0", transform::kXmpHeaderSize);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view packet(reinterpret_cast<const char*>(data), size);
  const transform::XmpFind before = transform::findXmpProperty(packet, transform::kXmpOrientation);
  std::vector<uint8_t> payload(kSignature.begin(), kSignature.end());
  payload.insert(payload.end(), data, data + size);
  std::vector<std::string> notes;
  int replaced = 0;
  const std::vector<uint8_t> out = transform::editXmpPayload(
      payload.data(), payload.size(), {{transform::kXmpOrientation, "1"}, {transform::kXmpPixelXDimension, "4000"}},
      &replaced, notes);
  if (out.size() > transform::kMaxXmpPacket + transform::kXmpHeaderSize && out != payload) __builtin_trap();
  if (!before.readable && out != payload) __builtin_trap();
  if (replaced == 0) return 0;
  const std::string_view rewritten(reinterpret_cast<const char*>(out.data()) + transform::kXmpHeaderSize,
                                   out.size() - transform::kXmpHeaderSize);
  const transform::XmpFind after = transform::findXmpProperty(rewritten, transform::kXmpOrientation);
  if (!after.readable) __builtin_trap();
  for (const transform::XmpValue& value : after.found)
    if (value.text != "1") __builtin_trap();
  return 0;
}
