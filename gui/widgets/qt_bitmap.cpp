// SPDX-License-Identifier: MIT
// Packed bitmaps seen as Qt images, and Qt images made into packed bitmaps.
#include "gui/widgets/qt_bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"

namespace gui {

namespace {

constexpr int kGreyBits = 8;        // grey or palette bitmaps
constexpr int kColorBits = 24;      // blue-green-red bitmaps
constexpr int kGreyLevels = 256;    // entries of a grey palette
constexpr int kFileHeaderSize = 14; // "BM", file size, two reserved words, offset of the bits

// Writes `v` little-endian, low byte first, as the BMP header stores it. For example, 1078 (0x436)
// becomes the bytes 0x36, 0x04, 0, 0.
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
}

} // namespace

// The image wraps the bitmap's own rows in place, with the bitmap's padded stride, so no pixels
// are copied. Row 0 of the image is the bottom row of the picture.
QImage storedRows(const uint8_t* packed) {
  const int width = int(pixels::BitmapWidth(packed));
  const int height = int(pixels::BitmapHeight(packed));
  const int bits = pixels::bitmapBitCount(packed);
  const qsizetype stride = pixels::bitmapStride(width, bits);
  auto* rows = const_cast<uchar*>(pixels::BitmapBits(packed));
  // A 24-bit pixel is stored as blue, green, red, which matches Format_BGR888 byte for byte.
  if (bits == kColorBits) return QImage(rows, width, height, stride, QImage::Format_BGR888);
  if (bits != kGreyBits) return QImage();
  std::vector<uint32_t> palette;
  pixels::CreateBitmapPalette(packed, palette);
  // An 8-bit bitmap whose palette is a plain grey ramp becomes Grayscale8, which scaledDown can
  // average directly. Any other palette becomes Indexed8 with that palette as its colour table.
  if (pixels::bitmapIsGreyRamp(palette)) return QImage(rows, width, height, stride, QImage::Format_Grayscale8);
  QImage image(rows, width, height, stride, QImage::Format_Indexed8);
  image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  return image;
}

// Row y of the result is stored row height-1-(top+y). For example, with 100 stored rows and region
// top 10, result row 0 comes from stored row 89. Copying the colour table keeps Indexed8 colours,
// and a null result (empty region) is returned untouched.
QImage topDownRegion(const QImage& rows, const QRect& region) {
  QImage result(region.size(), rows.format());
  if (result.isNull()) return result;
  result.setColorTable(rows.colorTable());
  // This gives 1 for the 8-bit formats and 3 for BGR888.
  const int bytesPerPixel = rows.depth() / 8;
  const size_t rowBytes = size_t(region.width()) * size_t(bytesPerPixel);
  for (int y = 0; y < region.height(); ++y) {
    const uchar* source = rows.constScanLine(rows.height() - 1 - (region.top() + y));
    std::memcpy(result.scanLine(y), source + size_t(region.left()) * size_t(bytesPerPixel), rowBytes);
  }
  return result;
}

namespace {

// Averages f x f blocks of 24-bit blue-green-red or 8-bit grey stored rows
// (bottom-up) into a top-down RGB32 image; partial blocks at the right and
// bottom average the pixels they have.
QImage averageBlocks(const QImage& rows, int f) {
  const int w = rows.width(), h = rows.height();
  const int bytesPerPixel = rows.depth() / 8;
  // The division rounds up, so a partial block still gets a pixel. For example, w = 10 with f = 4
  // gives 3 columns, the last covering only 2 source columns.
  QImage result((w + f - 1) / f, (h + f - 1) / f, QImage::Format_RGB32);
  std::vector<uint32_t> sums(size_t(result.width()) * 3);
  for (int oy = 0; oy < result.height(); ++oy) {
    // The sums hold one band of f rows, so they are cleared before each band.
    std::fill(sums.begin(), sums.end(), 0);
    // The last band may be short: with h = 10 and f = 4, band 2 has 10-8 = 2 rows.
    const int rowsInBlock = std::min(f, h - oy * f);
    for (int dy = 0; dy < rowsInBlock; ++dy) {
      const uchar* p = rows.constScanLine(h - 1 - (oy * f + dy));
      // `x` and `p` run once across the whole stored row, while `ox` moves block by block.
      for (int ox = 0, x = 0; ox < result.width(); ++ox) {
        uint32_t* s = &sums[size_t(ox) * 3];
        for (const int end = std::min(w, x + f); x < end; ++x, p += bytesPerPixel) {
          // A grey byte counts toward all three channels. In BGR888 the red byte sits at offset 2.
          const bool grey = bytesPerPixel == 1;
          s[0] += p[grey ? 0 : 2]; // red
          s[1] += p[grey ? 0 : 1]; // green
          s[2] += p[0];            // blue
        }
      }
    }
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(oy));
    for (int ox = 0; ox < result.width(); ++ox) {
      // `n` counts only the pixels the block really has: for the last column above, min(4, 10-8)
      // times rowsInBlock.
      const uint32_t n = uint32_t(std::min(f, w - ox * f) * rowsInBlock);
      const uint32_t* s = &sums[size_t(ox) * 3];
      // Adding n/2 before dividing rounds to nearest, so a sum of 7 over n = 2 gives 4.
      out[ox] = qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
    }
  }
  return result;
}

} // namespace

QImage scaledDown(const QImage& rows, QSize size) {
  // `f` is the largest whole factor that fits both axes; the max with 1 avoids dividing by zero.
  // For example, 4000x3000 rows to 800x700 gives min(5, 4) = 4, so the image is averaged to
  // 1000x750, then smoothed to 800x700.
  const int f = std::min(rows.width() / std::max(size.width(), 1), rows.height() / std::max(size.height(), 1));
  const bool direct = rows.format() == QImage::Format_BGR888 || rows.format() == QImage::Format_Grayscale8;
  // With a factor below 2, or a format averageBlocks cannot read (such as Indexed8), Qt scales the
  // stored rows and mirrors them to top-down. averageBlocks already writes top-down rows, so its
  // result is not mirrored.
  if (f < 2 || !direct) return rows.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).mirrored(false, true);
  return averageBlocks(rows, f).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

platform::GlobalHandle packedBitmapFrom(const QImage& image) {
  if (image.isNull()) return nullptr;
  const bool grey = image.isGrayscale();
  // The conversion gives rows in the bitmap's own byte order: one grey byte, or blue, green, red.
  const QImage pixels = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
  const int bits = grey ? kGreyBits : kColorBits;
  platform::GlobalHandle handle = pixels::createBitmapBlock(pixels.width(), pixels.height(), bits);
  auto* packed = static_cast<uint8_t*>(platform::globalLock(handle));
  // A block that cannot be locked is freed here, so a failure hands back nothing to free.
  if (packed == nullptr) {
    platform::globalFree(handle);
    return nullptr;
  }
  uint8_t* palette = packed + pixels::kBitmapHeaderSize;
  if (grey)
    for (int i = 0; i < kGreyLevels; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = uint8_t(i);
  uint8_t* rows = const_cast<uint8_t*>(pixels::BitmapBits(packed));
  const size_t stride = size_t(pixels::bitmapStride(pixels.width(), bits));
  const size_t rowBytes = size_t(pixels.width()) * size_t(bits / 8);
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(rows + stride * size_t(pixels.height() - 1 - y), pixels.constScanLine(y), rowBytes);
  platform::globalUnlock(handle);
  return handle;
}

QByteArray bmpFileBytes(const uint8_t* packed, size_t size) {
  QByteArray file(qsizetype(kFileHeaderSize), '\0');
  file[0] = 'B';
  file[1] = 'M';
  // The size field counts the 14-byte file header plus the whole block.
  put32(file.data() + 2, uint32_t(kFileHeaderSize + size));
  // The offset to the pixels is the header plus the distance from the block's start to its bits
  // (the bitmap header and any palette). For example, bits 1064 bytes into the block give 1078.
  // The reserved words stay zero from the fill.
  put32(file.data() + 10, uint32_t(kFileHeaderSize + (pixels::BitmapBits(packed) - packed)));
  file.append(reinterpret_cast<const char*>(packed), qsizetype(size));
  return file;
}

} // namespace gui
