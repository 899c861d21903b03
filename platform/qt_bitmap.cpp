// Packed bitmaps seen as Qt images, and Qt images made into packed bitmaps.
#include "platform/qt_bitmap.h"

#include <cstring>
#include <vector>

#include "gui/bitmap_loader.h"
#include "gui/packed_bitmap.h"

namespace platform {

namespace {

constexpr int kGreyBits = 8;        // grey or palette bitmaps
constexpr int kColorBits = 24;      // blue-green-red bitmaps
constexpr int kGreyLevels = 256;    // entries of a grey palette
// The file header holds "BM", the total size at offset 2 and the offset of the pixel rows at
// offset 10; the reserved words in between stay zero.
constexpr int kFileHeaderSize = 14; // "BM", file size, two reserved words, offset of the bits

void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
}

} // namespace

QImage storedRows(const uint8_t* packed) {
  const int width = int(BitmapWidth(packed));
  const int height = int(BitmapHeight(packed));
  const int bits = BitmapBitCount(packed);
  const qsizetype stride = BitmapStride(width, bits);
  auto* rows = const_cast<uchar*>(BitmapBits(packed));
  if (bits == kColorBits) return QImage(rows, width, height, stride, QImage::Format_BGR888);
  if (bits != kGreyBits) return QImage();
  std::vector<uint32_t> palette;
  CreateBitmapPalette(packed, palette);
  if (BitmapIsGreyRamp(palette)) return QImage(rows, width, height, stride, QImage::Format_Grayscale8);
  QImage image(rows, width, height, stride, QImage::Format_Indexed8);
  image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  return image;
}

QImage topDownRegion(const QImage& rows, const QRect& region) {
  QImage result(region.size(), rows.format());
  if (result.isNull()) return result;
  result.setColorTable(rows.colorTable());
  const int bytesPerPixel = rows.depth() / 8;
  const size_t rowBytes = size_t(region.width()) * size_t(bytesPerPixel);
  for (int y = 0; y < region.height(); ++y) {
    const uchar* source = rows.constScanLine(rows.height() - 1 - (region.top() + y));
    std::memcpy(result.scanLine(y), source + size_t(region.left()) * size_t(bytesPerPixel), rowBytes);
  }
  return result;
}

// Greyscale images become 8-bit with a grey ramp palette and all others 24-bit; rows are written
// bottom-up, so QImage row y goes to stored row height − 1 − y.
GlobalHandle packedBitmapFrom(const QImage& image) {
  if (image.isNull()) return nullptr;
  const bool grey = image.isGrayscale();
  const QImage pixels = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
  const int bits = grey ? kGreyBits : kColorBits;
  GlobalHandle handle = CreateBitmapBlock(pixels.width(), pixels.height(), bits);
  // globalLock returns null for a null handle, so a failed CreateBitmapBlock also ends here, and
  // globalFree ignores null.
  auto* packed = static_cast<uint8_t*>(globalLock(handle));
  if (packed == nullptr) {
    globalFree(handle);
    return nullptr;
  }
  // Each grey entry writes blue, green and red; the fourth, reserved byte is not written.
  uint8_t* palette = packed + kBitmapHeaderSize;
  if (grey)
    for (int i = 0; i < kGreyLevels; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = uint8_t(i);
  uint8_t* rows = const_cast<uint8_t*>(BitmapBits(packed));
  const size_t stride = size_t(BitmapStride(pixels.width(), bits));
  const size_t rowBytes = size_t(pixels.width()) * size_t(bits / 8);
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(rows + stride * size_t(pixels.height() - 1 - y), pixels.constScanLine(y), rowBytes);
  globalUnlock(handle);
  return handle;
}

// The file size counts the 14 header bytes plus `size`, and the rows' offset counts the file
// header, the bitmap header and the colour table.
QByteArray bmpFileBytes(const uint8_t* packed, size_t size) {
  QByteArray file(qsizetype(kFileHeaderSize), '\0');
  file[0] = 'B';
  file[1] = 'M';
  put32(file.data() + 2, uint32_t(kFileHeaderSize + size));
  put32(file.data() + 10, uint32_t(kFileHeaderSize + (BitmapBits(packed) - packed)));
  file.append(reinterpret_cast<const char*>(packed), qsizetype(size));
  return file;
}

} // namespace platform
