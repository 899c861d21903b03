// SPDX-License-Identifier: MIT
// The packed bitmap helpers on hand-built bitmaps of both header kinds, and
// on the loader's own bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"
#include "support/test_files.h"

namespace {

// These are the two header lengths the helpers recognise; each builder writes its length into the
// header's first 32-bit field.
constexpr size_t kInfoSize = 40;
constexpr size_t kCoreSize = 12;

// The fields are little-endian, low byte first. put32 is built from two put16 calls.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// Rows are padded to whole 32-bit words. For example, width 9 at 1 bit gives (9 + 31) / 32 * 4 = 4
// bytes, and width 17 at 24 bits gives (408 + 31) / 32 * 4 = 52 bytes.
size_t stride(uint64_t width, int bits) { return size_t((width * uint64_t(bits) + 31) / 32 * 4); }

// Colour entry i holds blue i, green 2i, red 3i (low bytes).
void fillColors(std::vector<uint8_t>& b, size_t at, uint32_t count, size_t entry) {
  for (uint32_t i = 0; i < count; ++i, at += entry) {
    b[at] = uint8_t(i);
    b[at + 1] = uint8_t(2 * i);
    b[at + 2] = uint8_t(3 * i);
  }
}

// A packed bitmap with a 40-byte information header, its colour table and rows.
std::vector<uint8_t> infoBitmap(int32_t width, int32_t height, int bits, uint32_t colorsUsed = 0,
                                uint32_t compression = 0) {
  // An explicit colours-used value wins. Otherwise the depths 1, 4 and 8 get a full table of 2, 16
  // or 256 entries, and deeper images get none.
  uint32_t colors = colorsUsed != 0 ? colorsUsed : bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  // Absolute values are used so that a negative, top-down height still sizes the row area by its
  // row count.
  std::vector<uint8_t> b(kInfoSize + colors * 4 +
                         stride(uint64_t(std::abs(int64_t(width))), bits) * size_t(std::abs(int64_t(height))));
  put32(b, 0, kInfoSize);
  put32(b, 4, uint32_t(width));
  put32(b, 8, uint32_t(height));
  put16(b, 12, 1);
  // Offset 12 holds the plane count, 14 the depth, 16 the compression and 32 the colours used.
  // Fields that are not written stay zero.
  put16(b, 14, uint32_t(bits));
  put32(b, 16, compression);
  put32(b, 32, colorsUsed);
  fillColors(b, kInfoSize, colors, 4);
  return b;
}

// A packed bitmap with a 12-byte core header and 3-byte colour entries.
std::vector<uint8_t> coreBitmap(uint16_t width, uint16_t height, int bits) {
  // The core header has no colours-used field, so the table size follows from the depth alone,
  // with 3-byte entries.
  uint32_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  std::vector<uint8_t> b(kCoreSize + colors * 3 + stride(width, bits) * height);
  put32(b, 0, kCoreSize);
  put16(b, 4, width);
  put16(b, 6, height);
  put16(b, 8, 1);
  put16(b, 10, uint32_t(bits));
  fillColors(b, kCoreSize, colors, 3);
  return b;
}

// Palette size is colours times entry size. For example, 17 * 4 = 68 for the info header and 16 *
// 3 = 48 for the core header. A 24-bit image still carries a table when colours used is set. A
// top-down height of -5 reads back as 0xFFFFFFFB, and a core width of 40000 fits only because the
// field is unsigned.
TEST(PackedBitmap, HeaderFieldsOfBothKinds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bitmap;
    uint32_t width, height;
    int bits;
    uint32_t colors;
    size_t paletteSize;
  };
  const Case cases[] = {
      {"info 1 bit", infoBitmap(9, 3, 1), 9, 3, 1, 2, 8},
      {"info 4 bits", infoBitmap(5, 2, 4), 5, 2, 4, 16, 64},
      {"info 8 bits", infoBitmap(17, 17, 8), 17, 17, 8, 256, 1024},
      {"info 8 bits, 17 colours used", infoBitmap(3, 3, 8, 17), 3, 3, 8, 17, 68},
      {"info 24 bits", infoBitmap(17, 5, 24), 17, 5, 24, 0, 0},
      {"info 24 bits, 5 colours used", infoBitmap(4, 4, 24, 5), 4, 4, 24, 5, 20},
      {"info 32 bits", infoBitmap(4, 4, 32), 4, 4, 32, 0, 0},
      {"info top-down", infoBitmap(6, -5, 24), 6, 0xFFFFFFFB, 24, 0, 0},
      {"core 1 bit", coreBitmap(9, 3, 1), 9, 3, 1, 2, 6},
      {"core 4 bits", coreBitmap(5, 2, 4), 5, 2, 4, 16, 48},
      {"core 8 bits", coreBitmap(40000, 1, 8), 40000, 1, 8, 256, 768},
      {"core 24 bits", coreBitmap(7, 3, 24), 7, 3, 24, 0, 0},
  };
  for (const Case& c : cases) {
    const uint8_t* p = c.bitmap.data();
    EXPECT_EQ(pixels::BitmapWidth(p), c.width) << c.name;
    EXPECT_EQ(pixels::BitmapHeight(p), c.height) << c.name;
    EXPECT_EQ(pixels::bitmapBitCount(p), c.bits) << c.name;
    EXPECT_EQ(pixels::BitmapColorCount(p), c.colors) << c.name;
    EXPECT_EQ(pixels::BitmapPaletteSize(p), c.paletteSize) << c.name;
    // The header length is chosen by the case name, which starts with "core" for core-header
    // cases.
    const size_t header = c.name[0] == 'c' ? kCoreSize : kInfoSize;
    // The pixels begin right after the header and its colour table.
    EXPECT_EQ(pixels::BitmapBits(p), p + header + c.paletteSize) << c.name;
    EXPECT_TRUE(pixels::bitmapFits(p, c.bitmap.size())) << c.name;
  }
}

TEST(PackedBitmap, PaletteFromEitherEntrySize) {
  // These are three routes to the same 16 colours: 4-byte entries, 3-byte entries, and a 24-bit
  // image with colours used set to 16. Each entry is expanded to full alpha with red 3i, green 2i
  // and blue i.
  for (const std::vector<uint8_t>& bitmap : {infoBitmap(2, 2, 4), coreBitmap(2, 2, 4), infoBitmap(2, 2, 24, 16)}) {
    std::vector<uint32_t> palette;
    ASSERT_TRUE(pixels::CreateBitmapPalette(bitmap.data(), palette));
    ASSERT_EQ(palette.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(palette[i], 0xFF000000u | 3 * i << 16 | 2 * i << 8 | i) << i;
    EXPECT_FALSE(pixels::bitmapIsGreyRamp(palette));
  }
  // The palette is pre-filled so the test can show that a failed call leaves it empty rather than
  // stale.
  std::vector<uint32_t> palette(3, 0);
  EXPECT_FALSE(pixels::CreateBitmapPalette(infoBitmap(2, 2, 24).data(), palette)) << "no colour table";
  EXPECT_TRUE(palette.empty());
}

TEST(PackedBitmap, GreyRampOfTheLoadersGreyBitmapsOnly) {
  struct Case {
    const char* fixture;
    bool grey;
  };
  // The grey fixture loads with a colour table that is a grey ramp. The colour fixture has no
  // table, so CreateBitmapPalette fails and its empty palette is not a ramp.
  for (const Case c : {Case{"gray_17x17.jpg", true}, Case{"ff420_17x17_q5.jpg", false}}) {
    int blockWidth = 0, blockHeight = 0;
    platform::GlobalHandle handle =
        pixels::LoadJpegBitmap(testsupport::fixturePath(c.fixture).c_str(), &blockWidth, &blockHeight);
    ASSERT_NE(handle, nullptr) << c.fixture;
    const auto* p = static_cast<const uint8_t*>(platform::globalLock(handle));
    EXPECT_TRUE(pixels::bitmapFits(p, platform::globalSize(handle))) << c.fixture;
    std::vector<uint32_t> palette;
    EXPECT_EQ(pixels::CreateBitmapPalette(p, palette), c.grey) << c.fixture;
    EXPECT_EQ(pixels::bitmapIsGreyRamp(palette), c.grey) << c.fixture;
    platform::globalUnlock(handle);
    platform::globalFree(handle);
  }
  std::vector<uint32_t> ramp;
  // A ramp needs exactly 256 entries with red = green = blue = index and full alpha; one flipped
  // bit or one missing entry breaks it.
  for (uint32_t i = 0; i < 256; ++i) ramp.push_back(0xFF000000u | i << 16 | i << 8 | i);
  EXPECT_TRUE(pixels::bitmapIsGreyRamp(ramp));
  ramp[200] ^= 1;
  EXPECT_FALSE(pixels::bitmapIsGreyRamp(ramp)) << "one entry off";
  ramp.pop_back();
  EXPECT_FALSE(pixels::bitmapIsGreyRamp(ramp)) << "255 entries";
}

TEST(PackedBitmap, RefusesBlocksShorterThanTheHeaderClaims) {
  // withField takes its vector by value, so each case patches a copy and the shared fixtures stay
  // intact.
  auto withField = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    put32(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bitmap;
    size_t blockSize;
  };
  const std::vector<uint8_t> grey = infoBitmap(17, 17, 8);
  const std::vector<uint8_t> core = coreBitmap(17, 17, 8);
  // In "colour table cut" the block ends one byte inside the 1024-byte table. In "colours used
  // beyond the block", 0x40000000 four-byte entries come to 2^32 bytes, which would wrap to zero
  // in 32 bits. "largest sizes" and "most negative height" push width, height and sign to their
  // limits, and they must still be refused in a 44-byte block.
  const Case cases[] = {
      {"last row one byte short", grey, grey.size() - 1},
      {"header only", grey, kInfoSize},
      {"colour table cut", grey, kInfoSize + 1023},
      {"fewer bytes than the header size", grey, 3},
      {"core rows short", core, core.size() - 1},
      {"core header cut", core, kCoreSize - 1},
      {"unknown header size", withField(grey, 0, 20), grey.size()},
      {"header size beyond the block", withField(grey, 0, 4096), grey.size()},
      {"colours used beyond the block", withField(grey, 32, 0x40000000), grey.size()},
      {"run-length compressed", withField(grey, 16, 1), grey.size()},
      {"bit fields", withField(infoBitmap(2, 2, 32), 16, 3), infoBitmap(2, 2, 32).size()},
      {"no such depth", withField(grey, 14, 3), grey.size()},
      {"core with 16 bits", withField(core, 10, 16), core.size()},
      {"largest sizes", withField(withField(infoBitmap(1, 1, 32), 4, 0x7FFFFFFF), 8, 0x7FFFFFFF), 44},
      {"most negative height", withField(infoBitmap(1, 1, 24), 8, 0x80000000), 44},
  };
  for (const Case& c : cases) EXPECT_FALSE(pixels::bitmapFits(c.bitmap.data(), c.blockSize)) << c.name;
  EXPECT_FALSE(pixels::bitmapFits(nullptr, 100));
  // A 24-bit image has no table, and zero rows need no bytes, so the bare 40-byte header is a
  // complete block.
  EXPECT_TRUE(pixels::bitmapFits(infoBitmap(0, 0, 24).data(), kInfoSize)) << "an empty image holds no rows";
}

TEST(PackedBitmap, CopiedHandleIsEqualAndIndependent) {
  platform::GlobalHandle original = pixels::createBitmapBlock(17, 5, 24);
  ASSERT_NE(original, nullptr);
  auto* bytes = static_cast<uint8_t*>(platform::globalLock(original));
  pixels::BitmapBits(bytes)[0] = 0x5A;
  platform::GlobalHandle copy = pixels::CopyBitmapHandle(original);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(platform::globalSize(copy), platform::globalSize(original));
  auto* copied = static_cast<uint8_t*>(platform::globalLock(copy));
  EXPECT_EQ(std::memcmp(copied, bytes, platform::globalSize(original)), 0);
  // For a 24-bit info bitmap the pixels start at offset 40. Writing the copy's first pixel byte
  // must leave the 0x5A in the original untouched.
  copied[kInfoSize] = 0xA5;
  EXPECT_EQ(pixels::BitmapBits(bytes)[0], 0x5A) << "the copy has bytes of its own";
  platform::globalUnlock(copy);
  platform::globalUnlock(original);
  platform::globalFree(copy);
  platform::globalFree(original);
  // A null handle copies to null.
  EXPECT_EQ(pixels::CopyBitmapHandle(nullptr), nullptr);
}

} // namespace
