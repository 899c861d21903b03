// SPDX-License-Identifier: MIT
// Loading a JPEG file as a packed device-independent bitmap for display.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/global_memory.h"
#include "platform/message.h"

namespace pixels {

// Layout of the packed bitmap.
constexpr int kBitmapHeaderSize = 40;    // bitmap information header
constexpr int kBitmapColorEntrySize = 4; // blue, green, red, 0

// Row stride of a packed bitmap: whole 32-bit words.
constexpr long bitmapStride(long width, int bits) { return (width * bits + 31) / 32 * 4; }

constexpr const char* kLoadErrorCaption = "JPEG Error"; // caption of the loader's own failures

// Converts one decoded CMYK row (inverted inks, as stored by Adobe files)
// to blue, green, red, as the bitmap holds them.
void cmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width);

// Allocates a zero-filled packed bitmap of the given size (depth rounded up to
// 1, 4, 8 or 24) with its header written; the handle is unlocked; null on failure.
platform::GlobalHandle createBitmapBlock(long width, long height, int bits);

// Decodes a JPEG file to a packed bitmap (8-bit grey with a grey palette, or
// 24-bit blue-green-red) and reports its block grid step; null on failure.
// With `damage`, the first warning about lost or concealed image data (a
// file cut short, a bad code) is kept there; it stays empty for an intact
// file. With `failure`, the loader's own message when it failed ("Image is
// too large...", to be shown with kLoadErrorCaption); empty when none is due.
// Nothing is shown.
platform::GlobalHandle LoadJpegBitmap(const char* path, int* blockWidth, int* blockHeight,
                                      std::string* damage = nullptr, std::string* failure = nullptr);

// What loadBitmap is asked for.
struct BitmapLoadRequest {
  int roomWidth = 0;                         // device pixels a fitted view offers; 0: decode at full size
  int roomHeight = 0;                        // likewise, vertically
  const std::atomic<bool>* cancel = nullptr; // when set (from any thread), reading stops and no bitmap comes
  int threads = 1;                           // processor threads the decode may use (2 or more: the entropy decoding
                                             // beside the pixel path); the bitmap is the same with any number
};

// The threads a load should use on this machine: one per processor.
int loadThreads();

// What loadBitmap gives. Nothing is shown: the caller shows `failure` (failureMessage).
struct BitmapLoadResult {
  platform::GlobalHandle bitmap = nullptr; // the packed bitmap, or null
  int imageWidth = 0;                      // the full image's width from the frame header, pixels
  int imageHeight = 0;                     // the full image's height, pixels
  int blockWidth = 8;                      // horizontal block grid step, image pixels
  int blockHeight = 8;                     // vertical block grid step, image pixels
  int scale = 1;                           // image pixels per bitmap pixel: 1, 2, 4 or 8
  std::string damage;                      // the first warning about lost data; empty for an intact file
  std::string failure;                     // the message box text when the load failed; empty when none is due
};

// The DCT scale (1, 2, 4 or 8: image pixels per bitmap pixel) of the first
// bitmap of a width x height image fitted into roomWidth x roomHeight: the
// coarsest whose bitmap is still at least as large as the fitted image; 1
// when the fitted zoom is above 1/2 or there is no room.
int firstPaintScale(int width, int height, int roomWidth, int roomHeight);

// Decodes a JPEG file to a packed bitmap like LoadJpegBitmap, at the first
// paint scale for the request's room, showing nothing; safe on any thread.
BitmapLoadResult loadBitmap(const char* path, const BitmapLoadRequest& request);

// The loader's failure as a message to show (a warning captioned
// kLoadErrorCaption); none when the load gave no failure text.
std::optional<platform::Message> failureMessage(const BitmapLoadResult& result);

} // namespace pixels
