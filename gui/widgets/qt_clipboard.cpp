// SPDX-License-Identifier: MIT
// Clipboard images: PNG and BMP out; PNG, BMP, JPEG and a QImage's pixels in.
#include "gui/widgets/qt_clipboard.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryFile>

#include <string>
#include <utility>

#include "gui/widgets/qt_bitmap.h"
#include "pixels/bitmap_loader.h"
#include "pixels/packed_bitmap.h"
#include "platform/widgets/qt_file_names.h"

namespace gui {

namespace {

constexpr const char* kPng = "image/png";   // offered and taken
constexpr const char* kBmp = "image/bmp";   // offered and taken
constexpr const char* kJpeg = "image/jpeg"; // taken, through the program's own decoder

// Clipboard data that renders its bitmap on request.
class BitmapMimeData : public QMimeData {
 public:
  explicit BitmapMimeData(platform::GlobalHandle bitmap) : m_bitmap(bitmap) {}
  ~BitmapMimeData() override { platform::globalFree(m_bitmap); }

  QStringList formats() const override { return {kPng, kBmp}; }
  bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    const auto* packed = static_cast<const uint8_t*>(platform::globalLock(m_bitmap));
    if (packed == nullptr) return {};
    QByteArray bytes;
    if (mimeType == kBmp) {
      bytes = bmpFileBytes(packed, platform::globalSize(m_bitmap));
    } else if (mimeType == kPng) {
      const QImage rows = storedRows(packed);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      topDownRegion(rows, rows.rect()).save(&buffer, "PNG");
    }
    platform::globalUnlock(m_bitmap);
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
  }

 private:
  platform::GlobalHandle m_bitmap; // the copied bitmap, owned
};

// JPEG data decoded by the program's loader through a temporary file.
platform::GlobalHandle jpegBitmap(const QByteArray& jpeg, std::optional<platform::Message>* failure) {
  QTemporaryFile file;
  if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush()) return nullptr;
  int blockWidth = 0, blockHeight = 0;
  std::string text;
  const std::string path = platform::encodeFileName(file.fileName());
  platform::GlobalHandle bitmap = pixels::LoadJpegBitmap(path.c_str(), &blockWidth, &blockHeight, nullptr, &text);
  if (!text.empty() && failure != nullptr)
    *failure = platform::Message{text, pixels::kLoadErrorCaption, platform::MessageIcon::Warning};
  return bitmap;
}

// Whether the data holds an image as pixels (a QImage another Qt program,
// or this one, put there) and nothing JPEG that Qt would decode to give it.
bool holdsDecodedImage(const QMimeData* data) {
  if (!data->hasImage()) return false;
  for (const QString& format : data->formats())
    if (format.contains("jpeg", Qt::CaseInsensitive) || format.contains("jpg", Qt::CaseInsensitive)) return false;
  return true;
}

} // namespace

QMimeData* bitmapMimeData(platform::GlobalHandle bitmap) {
  return new BitmapMimeData(pixels::CopyBitmapHandle(bitmap));
}

bool clipboardHasBitmap(const QMimeData* data) {
  return data != nullptr &&
         (data->hasFormat(kPng) || data->hasFormat(kBmp) || data->hasFormat(kJpeg) || holdsDecodedImage(data));
}

platform::GlobalHandle clipboardBitmap(const QMimeData* data, std::optional<platform::Message>* failure) {
  if (data == nullptr) return nullptr;
  // Each reader is named: no image format plugin is ever asked to guess.
  if (data->hasFormat(kPng)) return packedBitmapFrom(QImage::fromData(data->data(kPng), "PNG"));
  if (data->hasFormat(kBmp)) return packedBitmapFrom(QImage::fromData(data->data(kBmp), "BMP"));
  if (data->hasFormat(kJpeg)) return jpegBitmap(data->data(kJpeg), failure);
  if (holdsDecodedImage(data)) return packedBitmapFrom(qvariant_cast<QImage>(data->imageData()));
  return nullptr;
}

} // namespace gui
