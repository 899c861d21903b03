// SPDX-License-Identifier: MIT
// The ICC profile of a grayscale output: a profile of colour data no longer
// describes the samples, so it is left out; a grey one stays. The profile
// travels in APP2 segments "ICC_PROFILE\0", each with its sequence number
// and the count of segments, ahead of its part of the profile.
#include <cstring>

#include "transform/driver_support.h"

namespace transform {

namespace {

constexpr int kApp2 = codec::kAPP0 + 2;                   // ICC profile segments
constexpr char kIccSignature[] = "ICC_PROFILE";           // then a zero byte
constexpr size_t kIccHeadSize = sizeof kIccSignature + 2; // signature, sequence number, count
constexpr size_t kColourSpaceAt = 16;                     // ICC.1 7.2.6: the data colour space in the profile header
constexpr size_t kSignatureSize = 4;                      // four characters
constexpr char kGray[] = "GRAY";

// The data colour space of the profile (from its first segment), blanks
// kept; empty when the header cannot be read.
std::string colourSpace(const codec::DecompressSession* source) {
  constexpr uint8_t kFirstPart = 1;
  for (const codec::SavedMarker* m = source->markerList; m != nullptr; m = m->next) {
    if (!isIccMarker(m) || m->data[sizeof kIccSignature] != kFirstPart) continue;
    if (m->dataLength < kIccHeadSize + kColourSpaceAt + kSignatureSize) return {};
    return std::string(reinterpret_cast<const char*>(m->data) + kIccHeadSize + kColourSpaceAt, kSignatureSize);
  }
  return {};
}

// "RGB" for "RGB ", and printable characters only.
std::string shown(const std::string& signature) {
  std::string text;
  for (char c : signature)
    if (c > ' ' && c <= '~') text += c;
  return text;
}

} // namespace

bool isIccMarker(const codec::SavedMarker* m) {
  return m->marker == kApp2 && m->dataLength >= kIccHeadSize &&
         std::memcmp(m->data, kIccSignature, sizeof kIccSignature) == 0;
}

void keepGrayProfileOnly(DriverCall& call) {
  codec::DecompressSession* source = &call.base;
  bool present = false;
  for (const codec::SavedMarker* m = source->markerList; m != nullptr; m = m->next) present = present || isIccMarker(m);
  if (!present) return;
  const std::string space = colourSpace(source);
  if (space == kGray) return;
  forgetMarkers(source, isIccMarker);
  logNote(call.options, space.empty() || shown(space).empty()
                            ? "the ICC profile cannot be read and was left out of the grayscale output"
                            : "the " + shown(space) +
                                  " ICC profile was left out: it does not describe the "
                                  "grayscale output");
}

} // namespace transform
