// SPDX-License-Identifier: MIT
// Checking a crop or drop request against the source image, aligning it
// to the iMCU grid, and preparing the workspace or the drop image.
#include <algorithm>

#include "codec/common/memory_manager.h"
#include "transform/driver_support.h"

namespace transform {

using codec::BlockArray;
using codec::DecompressSession;
using codec::SessionCommon;

namespace {

// Offset in pixels of a region of `size` along an axis of `extent` pixels.
uint32_t pixelOffset(uint32_t offset, OffsetMode mode, uint32_t size, uint32_t extent) {
  return mode == FromEnd ? extent - offset - size : offset;
}

// Region check along one axis; fatal message 5 when it fails. Written so
// that no unsigned sum can wrap around.
void checkAxis(DecompressSession* source, const TransformRequest* request, uint32_t size, uint32_t offset,
               OffsetMode mode, uint32_t extent) {
  bool valid;
  if (size <= extent) {
    valid = size >= 1 && offset <= extent - size;
  } else {
    // Only a crop may be larger than the image (a grey canvas), and only counted from the start.
    valid = request->kind == TransformNone && mode == FromStart && offset <= size - extent;
  }
  if (!valid) codec::fatal(source, codec::kBadCropSpec);
}

// Crop along one axis: output size and the iMCU where the copy starts.
void alignCropAxis(uint32_t size, uint32_t offset, uint32_t extent, uint32_t unit, uint32_t* resultSize,
                   uint32_t* offsetIMCU) {
  *resultSize = size > extent ? size : size + offset % unit;
  *offsetIMCU = offset / unit;
}

// Drop along one axis: the iMCUs that receive the drop image's blocks. The
// area never reaches beyond the region, except that a region ending at the
// base's edge also takes the base's last, partial iMCU.
void alignDropAxis(uint32_t size, uint32_t offset, uint32_t extent, uint32_t unit, uint32_t* dropSizeIMCU,
                   uint32_t* offsetIMCU) {
  uint32_t pad = (unit - offset % unit) % unit;
  if (size <= pad) {
    *dropSizeIMCU = 0;
  } else {
    uint32_t n = size - pad;
    *dropSizeIMCU = offset + size == extent ? (n + unit - 1) / unit : n / unit;
  }
  *offsetIMCU = (offset + pad) / unit;
}

// Registers one whole-image array per component for the crop's output.
void requestWorkspace(DecompressSession* source, TransformRequest* request) {
  codec::MemoryManager* memory = source->memory;
  request->workspaceArrays = static_cast<BlockArray*>(
      memory->allocSmall(source, codec::kPoolImage, sizeof(BlockArray) * request->componentCount));
  uint32_t iMCUColumns = (request->resultWidth + request->iMCUWidth - 1) / request->iMCUWidth;
  uint32_t iMCURows = (request->resultHeight + request->iMCUHeight - 1) / request->iMCUHeight;
  for (int ci = 0; ci < request->componentCount; ci++) {
    const codec::ComponentInfo& comp = source->components[ci];
    uint32_t h = request->componentCount == 1 ? 1 : comp.hSampling;
    uint32_t v = request->componentCount == 1 ? 1 : comp.vSampling;
    request->workspaceArrays[ci] =
        memory->requestVirtBlockArray(source, codec::kPoolImage, false, iMCUColumns * h, iMCURows * v, v);
  }
}

// Equal sampling ratios (not equal factors) are required of the drop image; message 8 otherwise.
void checkDropSampling(DecompressSession* base, DecompressSession* drop) {
  int count = std::min(base->componentCount, drop->componentCount);
  for (int ci = 0; ci < count; ci++) {
    const codec::ComponentInfo& b = base->components[ci];
    const codec::ComponentInfo& d = drop->components[ci];
    if (d.hSampling * base->maxHSampling != b.hSampling * drop->maxHSampling)
      codec::fatal(base, codec::kBadDropSampling,
                   {ci, d.hSampling, drop->maxHSampling, b.hSampling, base->maxHSampling, 'h'});
    if (d.vSampling * base->maxVSampling != b.vSampling * drop->maxVSampling)
      codec::fatal(base, codec::kBadDropSampling,
                   {ci, d.vSampling, drop->maxVSampling, b.vSampling, base->maxVSampling, 'v'});
  }
}

// Drop preparation: the drop session's array requests go to the base
// session (found through clientData), so one realization of the base gives
// storage to both images' arrays.
BlockArray forwardBlockArrayRequest(SessionCommon* session, int pool, bool preZero, uint32_t blocksPerRow,
                                    uint32_t rowCount, uint32_t maxAccess) {
  auto* base = static_cast<SessionCommon*>(session->clientData);
  return base->memory->requestVirtBlockArray(base, pool, preZero, blocksPerRow, rowCount, maxAccess);
}

// Input that reports suspension and reads nothing.
int consumeNothing(DecompressSession*) { return codec::kSuspended; }

// Stands in for the input controller's startInputPass while the drop's
// modules are set up: the first input attempt then suspends at once.
void deferInputStart(DecompressSession* session) { session->inputController->consumeInput = consumeNothing; }

// Lets readCoefficients on the drop image select its modules and register
// its arrays with the base, without reading any data yet; afterwards the
// drop session waits in the reading-coefficients state.
void prepareDropSource(DecompressSession* base, DecompressSession* drop) {
  void* savedClientData = drop->clientData;
  auto savedRequest = drop->memory->requestVirtBlockArray;
  auto savedStartInputPass = drop->inputController->startInputPass;

  drop->clientData = base;
  drop->memory->requestVirtBlockArray = forwardBlockArrayRequest;
  drop->inputController->startInputPass = deferInputStart;
  codec::readCoefficients(drop);

  drop->clientData = savedClientData;
  drop->memory->requestVirtBlockArray = savedRequest;
  drop->inputController->startInputPass = savedStartInputPass;
  drop->inputController->startInputPass(drop);
}

// Grayscale keeps the first component as it is: it must be luminance, on
// the full sampling grid.
void checkLuminance(DecompressSession* source) {
  codec::ColorSpace space = source->jpegColorSpace;
  if (space != codec::YCbCr && space != codec::YCbCr2 && space != codec::Grayscale)
    codec::fatalText(source, kNoLuminance, "its colour space has no luminance component");
  const codec::ComponentInfo& luma = source->components[0];
  if (luma.hSampling != source->maxHSampling || luma.vSampling != source->maxVSampling)
    codec::fatalText(source, kNoLuminance, "its luminance component is subsampled");
}

} // namespace

bool isOrientation(TransformKind kind) { return kind >= TransformFlipH && kind <= TransformRot270; }

AxisMapping axisMapping(TransformKind kind) {
  switch (kind) {
    case TransformFlipH: return {false, true, false};
    case TransformFlipV: return {false, false, true};
    case TransformTranspose: return {true, false, false};
    case TransformTransverse: return {true, true, true};
    case TransformRot90: return {true, true, false};
    case TransformRot180: return {false, true, true};
    case TransformRot270: return {true, false, true};
    default: return {false, false, false};
  }
}

bool requestTransform(DecompressSession* source, TransformRequest* request) {
  bool gray = request->kind == TransformGrayscale;
  if (gray) checkLuminance(source);
  request->componentCount = gray ? 1 : source->componentCount;
  request->workspaceArrays = nullptr;
  request->dropWidthIMCU = request->dropHeightIMCU = 0;
  request->trimmedWidth = request->trimmedHeight = 0;
  codec::coreOutputDimensions(source);

  uint32_t width = source->outputWidth;
  uint32_t height = source->outputHeight;
  request->resultWidth = width;
  request->resultHeight = height;
  bool single = request->componentCount == 1;
  request->iMCUWidth = source->minDctHScaled * (single ? 1 : source->maxHSampling);
  request->iMCUHeight = source->minDctVScaled * (single ? 1 : source->maxVSampling);
  if (isOrientation(request->kind)) {
    requestOrientation(source, request);
    return true;
  }

  checkAxis(source, request, request->cropWidth, request->cropX, request->cropXMode, width);
  checkAxis(source, request, request->cropHeight, request->cropY, request->cropYMode, height);
  uint32_t x = pixelOffset(request->cropX, request->cropXMode, request->cropWidth, width);
  uint32_t y = pixelOffset(request->cropY, request->cropYMode, request->cropHeight, height);

  if (request->kind == TransformNone || gray) {
    alignCropAxis(request->cropWidth, x, width, request->iMCUWidth, &request->resultWidth, &request->xOffsetIMCU);
    alignCropAxis(request->cropHeight, y, height, request->iMCUHeight, &request->resultHeight, &request->yOffsetIMCU);
    if (request->xOffsetIMCU != 0 || request->yOffsetIMCU != 0 || request->resultWidth > width ||
        request->resultHeight > height)
      requestWorkspace(source, request);
    return true;
  }

  alignDropAxis(request->cropWidth, x, width, request->iMCUWidth, &request->dropWidthIMCU, &request->xOffsetIMCU);
  alignDropAxis(request->cropHeight, y, height, request->iMCUHeight, &request->dropHeightIMCU, &request->yOffsetIMCU);
  if (request->dropWidthIMCU != 0 && request->dropHeightIMCU != 0) checkDropSampling(source, request->dropSource);
  prepareDropSource(source, request->dropSource);
  return true;
}

} // namespace transform
