// SPDX-License-Identifier: MIT
// Default decompression parameters and the colour-space guess, made once the
// first scan header has been read.
#include <initializer_list>

#include "codec/decoder/decompress_defaults.h"

namespace codec {
namespace {

// Picks the file's colour space and the matching output colour space from the component count,
// component IDs and JFIF/Adobe markers, then fills every output parameter with its default.
// setDecompressDefaults runs guessColorSpace first, so a caller may override jpegColorSpace,
// outColorSpace or any default afterwards. Both helpers test component IDs before markers, so an
// ID pattern wins over a contradicting marker.
constexpr int kAdobeTransformNone = 0;  // APP14 transform: RGB or CMYK as stored
constexpr int kAdobeTransformYCbCr = 1; // APP14 transform: YCbCr
constexpr int kAdobeTransformYcck = 2;  // APP14 transform: YCCK
constexpr int kDefaultDitherMode = 2;   // Floyd-Steinberg
constexpr int kDefaultColors = 256;

// Compares the first ids.size() component IDs, in frame order, with ids. Callers pass only as many
// IDs as componentCount holds (3 or 4), which keeps the index in range.
bool idsAre(const DecompressSession* session, std::initializer_list<int> ids) {
  int ci = 0;
  for (int id : ids) {
    if (session->components[ci++].componentId != id) return false;
  }
  return true;
}

ColorSpace guessThreeComponents(DecompressSession* session) {
  if (idsAre(session, {1, 2, 3})) return YCbCr;
  if (idsAre(session, {1, 0x22, 0x23})) return YCbCr2;
  if (idsAre(session, {'R', 'G', 'B'})) return RGB;
  if (idsAre(session, {'r', 'g', 'b'})) return RGB2;
  if (session->sawJfifMarker) return YCbCr;
  if (session->sawAdobeMarker) {
    switch (session->adobeTransform) {
      case kAdobeTransformNone: return RGB;
      case kAdobeTransformYCbCr: return YCbCr;
      // Any other code, for example 2 (YCCK) on a three-component file, is warned about and read
      // as YCbCr.
      default: warn(session, kWarnAdobeTransform, {session->adobeTransform}); return YCbCr;
    }
  }
  const ComponentInfo* comps = session->components;
  // Nothing identifies the space, for example IDs 5, 6, 7. They are traced at level 1 and the file
  // is still read as YCbCr.
  trace(session, 1, kTraceUnknownIds, {comps[0].componentId, comps[1].componentId, comps[2].componentId});
  return YCbCr;
}

ColorSpace guessFourComponents(DecompressSession* session) {
  if (idsAre(session, {1, 2, 3, 4})) return YCCK;
  if (idsAre(session, {'C', 'M', 'Y', 'K'})) return CMYK;
  // With no recognised ID pattern, an Adobe marker with a nonzero transform means YCCK, and an
  // unexpected code such as 1 is warned about first. JFIF is not consulted for four components.
  if (session->sawAdobeMarker && session->adobeTransform != kAdobeTransformNone) {
    if (session->adobeTransform != kAdobeTransformYcck) {
      warn(session, kWarnAdobeTransform, {session->adobeTransform});
    }
    return YCCK;
  }
  return CMYK;
}

} // namespace

void guessColorSpace(DecompressSession* session) {
  switch (session->componentCount) {
    case 1:
      session->jpegColorSpace = Grayscale;
      session->outColorSpace = Grayscale;
      break;
    case 3:
      session->jpegColorSpace = guessThreeComponents(session);
      session->outColorSpace = RGB;
      break;
    case 4:
      session->jpegColorSpace = guessFourComponents(session);
      session->outColorSpace = CMYK;
      break;
    default:
      session->jpegColorSpace = Unknown;
      session->outColorSpace = Unknown;
      break;
  }
}

void setDecompressDefaults(DecompressSession* session) {
  guessColorSpace(session);
  // An equal numerator and denominator give 1:1 scaling, e.g. 8/8 for an 8-point block.
  session->scaleNum = static_cast<uint32_t>(session->blockSize);
  session->scaleDenom = static_cast<uint32_t>(session->blockSize);
  session->outputGamma = 1.0;
  session->bufferedImage = false;
  session->rawDataOut = false;
  session->dctMethod = 0;
  session->fancyUpsampling = true;
  session->blockSmoothing = true;
  session->quantizeColors = false;
  session->ditherMode = kDefaultDitherMode;
  session->twoPassQuantize = true;
  session->desiredColors = kDefaultColors;
  session->colormap = nullptr;
  session->enableOnePassQuant = false;
  session->enableExternalQuant = false;
  session->enableTwoPassQuant = false;
  session->threads = 1;
}

} // namespace codec
