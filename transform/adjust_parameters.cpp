// SPDX-License-Identifier: MIT
// Fitting the encoder session to a transform's result: size, sampling of
// one-component images, quantization tables merged for a drop, tables and
// sampling transposed for a transposing kind, the luminance of a grayscale
// copy, the JFIF segment left out ahead of Exif.
#include <algorithm>
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"
#include "transform/exif.h"
#include "transform/transform_request.h"

namespace transform {

using codec::BlockArray;
using codec::ComponentInfo;
using codec::CompressSession;
using codec::DecompressSession;
using codec::QuantTable;

namespace {

constexpr int kApp1 = 0xE1; // marker of an Exif segment

// Re-expresses the real blocks of one component on the finer table `steps`:
// each coefficient is multiplied by its old step divided by the new one
// (exact, since the new step divides the old). Arrays are reached through
// `session`, whose memory manager owns them.
void dequantizeComponent(DecompressSession* session, const ComponentInfo& comp, BlockArray array,
                         const uint16_t* steps) {
  const uint16_t* old = comp.quantTable->quantValues;
  int factor[codec::kDctSize2];
  int changed[codec::kDctSize2];
  int changedCount = 0;
  for (int k = 0; k < codec::kDctSize2; k++) {
    if (old[k] != steps[k]) {
      changed[changedCount] = k;
      factor[changedCount++] = old[k] / steps[k];
    }
  }
  if (changedCount == 0) return;
  for (uint32_t row = 0; row < comp.heightInBlocks; row++) {
    codec::BlockRow blocks = session->memory->accessVirtBlockArray(session, array, row, 1, true)[0];
    for (uint32_t col = 0; col < comp.widthInBlocks; col++) {
      codec::Coef* coef = blocks[col];
      for (int i = 0; i < changedCount; i++) coef[changed[i]] = static_cast<codec::Coef>(coef[changed[i]] * factor[i]);
    }
  }
}

// Makes the output's tables fine enough for both images and rescales both.
// All components that share a table slot are folded into it before any
// rescaling, so a slot used by several components ends up dividing every
// table that it replaces.
void mergeQuantTables(DecompressSession* base, CompressSession* destination, BlockArray* baseArrays,
                      const TransformRequest* request) {
  DecompressSession* drop = request->dropSource;
  int shared = std::min(destination->componentCount, drop->componentCount);
  for (int ci = 0; ci < shared; ci++) {
    const QuantTable* dropTable = drop->components[ci].quantTable;
    if (dropTable == nullptr) continue; // never coded: all its blocks are zero
    uint16_t* steps = destination->quantTables[base->components[ci].quantTableNo]->quantValues;
    for (int k = 0; k < codec::kDctSize2; k++) steps[k] = commonStep(steps[k], dropTable->quantValues[k]);
  }
  for (int ci = 0; ci < base->componentCount; ci++) {
    const ComponentInfo& comp = base->components[ci];
    if (comp.quantTable == nullptr) continue;
    dequantizeComponent(base, comp, baseArrays[ci], destination->quantTables[comp.quantTableNo]->quantValues);
  }
  for (int ci = 0; ci < shared; ci++) {
    const ComponentInfo& comp = drop->components[ci];
    if (comp.quantTable == nullptr) continue;
    const uint16_t* steps = destination->quantTables[base->components[ci].quantTableNo]->quantValues;
    dequantizeComponent(base, comp, request->dropArrays[ci], steps);
  }
}

// The first saved marker, when it is an Exif segment: the output's own APP0
// is then not written (Exif 2.3 section 4.5.4: APP1 follows SOI).
void adjustExif(DecompressSession* source, CompressSession* destination) {
  const codec::SavedMarker* marker = source->markerList;
  if (marker != nullptr && marker->marker == kApp1 && isExifPayload(marker->data, marker->dataLength))
    destination->writeJfifHeader = false;
}

// A transposed block's coefficient (v, u) is the source's (u, v): its step is too.
void transposeQuantTables(CompressSession* destination) {
  for (QuantTable* table : destination->quantTables) {
    if (table == nullptr) continue;
    uint16_t* q = table->quantValues;
    for (int v = 0; v < codec::kDctSize; v++)
      for (int u = v + 1; u < codec::kDctSize; u++) std::swap(q[v * codec::kDctSize + u], q[u * codec::kDctSize + v]);
  }
}

// Sampling factors follow the axes they count along.
void transposeSampling(CompressSession* destination) {
  for (int ci = 0; ci < destination->componentCount; ci++)
    std::swap(destination->components[ci].hSampling, destination->components[ci].vSampling);
}

// The output keeps the source's first component alone, with its id and table.
void keepLuminance(DecompressSession* source, CompressSession* destination) {
  codec::setColorSpace(destination, codec::Grayscale);
  ComponentInfo& luma = destination->components[0];
  luma.componentId = source->components[0].componentId;
  luma.quantTableNo = source->components[0].quantTableNo;
}

} // namespace

uint16_t commonStep(uint16_t a, uint16_t b) {
  while (b != 0) {
    uint16_t rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

BlockArray* adjustTransformParameters(DecompressSession* source, CompressSession* destination, BlockArray* sourceArrays,
                                      TransformRequest* request) {
  if (request->kind == TransformGrayscale) keepLuminance(source, destination);
  if (isOrientation(request->kind) && axisMapping(request->kind).transposed) {
    transposeQuantTables(destination);
    transposeSampling(destination);
  }
  if (request->kind != TransformNone && request->kind != TransformDrop)
    destination->restartInterval = source->restartInterval;
  if (request->componentCount == 1) {
    destination->components[0].hSampling = 1;
    destination->components[0].vSampling = 1;
  }
  destination->jpegWidth = request->resultWidth;
  destination->jpegHeight = request->resultHeight;
  if (request->kind == TransformDrop && request->dropWidthIMCU != 0 && request->dropHeightIMCU != 0)
    mergeQuantTables(source, destination, sourceArrays, request);
  adjustExif(source, destination);
  return request->workspaceArrays != nullptr ? request->workspaceArrays : sourceArrays;
}

} // namespace transform
