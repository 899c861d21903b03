// SPDX-License-Identifier: MIT
// Writing a JPEG file from stored DCT coefficients: taking the frame
// parameters over from a decoder session, and starting the output.
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"

namespace codec {

namespace {

constexpr int kMaxJfifMajor = 2; // JFIF versions 1.x and 2.x are carried over

// Takes the decoder's quantization tables into the encoder's slots.
void copyQuantTables(DecompressSession* source, CompressSession* dest) {
  // Only slots the decoder filled are touched, and sentTable false makes each copied table be
  // written again in the new file.
  for (int slot = 0; slot < kNumQuantTables; slot++) {
    const QuantTable* from = source->quantTables[slot];
    if (from == nullptr) continue;
    QuantTable*& to = dest->quantTables[slot];
    if (to == nullptr) to = allocQuantTable(dest);
    std::memcpy(to->quantValues, from->quantValues, sizeof(to->quantValues));
    to->sentTable = false;
  }
}

// Component ids, sampling and quantization slots; the table a component's
// data were coded with must still be the one in its slot.
void copyComponents(DecompressSession* source, CompressSession* dest) {
  // The loop runs over dest->componentCount, which the caller sets and range-checks before calling
  // this.
  for (int ci = 0; ci < dest->componentCount; ci++) {
    const ComponentInfo& in = source->components[ci];
    ComponentInfo& out = dest->components[ci];
    out.componentId = in.componentId;
    out.hSampling = in.hSampling;
    out.vSampling = in.vSampling;
    out.quantTableNo = in.quantTableNo;
    const int slot = in.quantTableNo;
    // An out-of-range slot, or one the source never filled, is fatal, because the copied
    // coefficients would have no table to go with them.
    if (slot < 0 || slot >= kNumQuantTables || source->quantTables[slot] == nullptr) fatal(dest, kNoQuantTable, {slot});
    // in.quantTable is the table the component's data were coded with, while the slot now holds
    // the source's final table for that slot, so any difference between their values is fatal
    // rather than pairing the coefficients with the wrong table.
    const QuantTable* latched = in.quantTable;
    if (latched != nullptr &&
        std::memcmp(latched->quantValues, dest->quantTables[slot]->quantValues, sizeof(latched->quantValues)) != 0)
      fatal(dest, kMismatchedQuantTable, {slot});
  }
}

} // namespace

void copyCriticalParameters(DecompressSession* source, CompressSession* dest) {
  requireState(dest, kCStateStart);
  dest->imageWidth = source->imageWidth;
  dest->imageHeight = source->imageHeight;
  dest->inputComponents = source->componentCount;
  dest->inColorSpace = source->jpegColorSpace;
  dest->jpegWidth = source->outputWidth;
  dest->jpegHeight = source->outputHeight;
  dest->minDctHScaled = source->minDctHScaled;
  dest->minDctVScaled = source->minDctVScaled;
  // setDefaults runs once the input fields are set; every field assigned after it takes the
  // source's value, whatever default it chose.
  setDefaults(dest);
  dest->colorTransform = source->colorTransform;
  setColorSpace(dest, source->jpegColorSpace);
  dest->dataPrecision = source->dataPrecision;
  // Arithmetic coding is chosen exactly when the precision is above 8 bits.
  dest->arithCode = source->dataPrecision > 8;
  dest->ccir601Sampling = source->ccir601Sampling;
  copyQuantTables(source, dest);
  // The count is set only after the quantization tables are copied, and it is range-checked before
  // copyComponents indexes components with it.
  dest->componentCount = source->componentCount;
  if (dest->componentCount < 1 || dest->componentCount > kMaxComponents)
    fatal(dest, kComponentCount, {dest->componentCount, kMaxComponents});
  copyComponents(source, dest);
  if (source->sawJfifMarker) {
    // Only JFIF major versions 1 and 2 are carried over, and any other major keeps the version
    // setDefaults gave; density is copied whenever a JFIF marker was seen.
    if (source->jfifMajor == 1 || source->jfifMajor == kMaxJfifMajor) {
      dest->jfifMajor = source->jfifMajor;
      dest->jfifMinor = source->jfifMinor;
    }
    dest->densityUnit = source->densityUnit;
    dest->xDensity = source->xDensity;
    dest->yDensity = source->yDensity;
  }
}

void writeCoefficients(CompressSession* session, BlockArray* coefArrays) {
  requireState(session, kCStateStart);
  suppressTables(session, false);
  session->errorManager->resetErrorManager(session);
  session->destination->initDestination(session);
  // The minimum DCT scaling must match in both directions, e.g. 8 and 8; 8 and 4 is fatal, because
  // a single blockSize is taken from the horizontal value.
  if (session->minDctHScaled != session->minDctVScaled)
    fatal(session, kBadDctSize, {session->minDctHScaled, session->minDctVScaled});
  session->blockSize = session->minDctHScaled;
  initCompressMaster(session, true);
  if (session->arithCode)
    initArithEncoder(session);
  else
    initHuffmanEncoder(session);
  initTranscodeCoefController(session, coefArrays);
  initMarkerWriter(session);
  // Virtual arrays are realized only after every module above is initialized, and the file header
  // is written before the state switches to accept coefficient rows.
  session->memory->realizeVirtArrays(session);
  session->markerWriter->writeFileHeader(session);
  session->nextScanline = 0;
  session->state = kCStateWrCoefs;
}

} // namespace codec
