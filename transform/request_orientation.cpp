// SPDX-License-Identifier: MIT
// Preparing an orientation transform: the output's size and grid, the
// optional crop given in the output's orientation mapped to the source, the
// partial edge blocks trimmed (or the request refused), and the workspace.
#include <algorithm>
#include <string>

#include "codec/common/memory_manager.h"
#include "transform/driver_support.h"

namespace transform {

using codec::BlockArray;
using codec::DecompressSession;

namespace {

// One axis of the output, as the source gives it.
struct OutputAxis {
  uint32_t extent; // pixels of the source axis it runs along
  uint32_t unit;   // iMCU size along that source axis
  bool mirrored;   // it runs from the source's far edge back
  uint32_t offset; // asked region: start in output pixels
  uint32_t size;   // asked region: length in output pixels
};

// Where one output axis starts and what it keeps, on the source's grid.
struct AlignedAxis {
  uint32_t start;   // first output pixel kept
  uint32_t length;  // output pixels kept
  uint32_t anchor;  // source iMCU of the first output iMCU (mirrored: one past it)
  uint32_t trimmed; // asked-for pixels of the source's partial edge iMCU left out
};

// A mirrored axis puts the source's partial last iMCU (extent % unit
// pixels) at the output's start, where JPEG cannot hold it: those pixels
// fall out. The grid of a mirrored axis runs from the source's origin,
// now the output's far edge.
AlignedAxis alignAxis(const OutputAxis& axis) {
  AlignedAxis a{};
  uint32_t partial = axis.mirrored ? axis.extent % axis.unit : 0;
  uint32_t end = axis.offset + axis.size;
  if (axis.offset < partial) {
    a.trimmed = std::min(partial, end) - axis.offset;
    a.start = partial;
  } else {
    a.start = partial + (axis.offset - partial) / axis.unit * axis.unit;
  }
  a.length = end > a.start ? end - a.start : 0;
  a.anchor = axis.mirrored ? (axis.extent - a.start) / axis.unit : a.start / axis.unit;
  return a;
}

// Refuses a request that would trim, in perfect mode.
void refuseTrim(DecompressSession* source, const char* edge, uint32_t pixels, uint32_t unit) {
  std::string text = "the " + std::to_string(pixels) + " pixels at the " + edge + " edge fill only part of a " +
                     std::to_string(unit) + "-pixel block";
  codec::fatalText(source, kNotPerfect, text.c_str());
}

// One whole-image array per component in the output's geometry (sampling
// swapped when transposed). Asked for pre-zeroed: such storage comes as
// fresh (huge) pages, which fault in far faster than ordinary ones.
void requestOrientedWorkspace(DecompressSession* source, TransformRequest* request, bool transposed) {
  codec::MemoryManager* memory = source->memory;
  request->workspaceArrays = static_cast<BlockArray*>(
      memory->allocSmall(source, codec::kPoolImage, sizeof(BlockArray) * request->componentCount));
  uint32_t columns = (request->resultWidth + request->iMCUWidth - 1) / request->iMCUWidth;
  uint32_t rows = (request->resultHeight + request->iMCUHeight - 1) / request->iMCUHeight;
  for (int ci = 0; ci < request->componentCount; ci++) {
    const codec::ComponentInfo& comp = source->components[ci];
    bool single = request->componentCount == 1;
    uint32_t h = single ? 1 : transposed ? comp.vSampling : comp.hSampling;
    uint32_t v = single ? 1 : transposed ? comp.hSampling : comp.vSampling;
    request->workspaceArrays[ci] =
        memory->requestVirtBlockArray(source, codec::kPoolImage, true, columns * h, rows * v, v);
  }
}

} // namespace

void requestOrientation(DecompressSession* source, TransformRequest* request) {
  AxisMapping map = axisMapping(request->kind);
  uint32_t width = source->outputWidth, height = source->outputHeight;
  uint32_t unitX = request->iMCUWidth, unitY = request->iMCUHeight;
  if (map.transposed) {
    std::swap(width, height);
    std::swap(unitX, unitY);
  }
  if (!request->cropGiven) {
    request->cropX = request->cropY = 0;
    request->cropWidth = width;
    request->cropHeight = height;
  }
  if (request->cropWidth == 0 || request->cropWidth > width || request->cropX > width - request->cropWidth ||
      request->cropHeight == 0 || request->cropHeight > height || request->cropY > height - request->cropHeight)
    codec::fatal(source, codec::kBadCropSpec);
  uint32_t x = request->cropXMode == FromEnd ? width - request->cropX - request->cropWidth : request->cropX;
  uint32_t y = request->cropYMode == FromEnd ? height - request->cropY - request->cropHeight : request->cropY;
  AlignedAxis ax = alignAxis({width, unitX, map.mirrorX, x, request->cropWidth});
  AlignedAxis ay = alignAxis({height, unitY, map.mirrorY, y, request->cropHeight});
  if (ax.length == 0 || ay.length == 0) {
    bool alongX = map.transposed ? ay.length == 0 : ax.length == 0; // the source's x axis left nothing
    codec::fatalText(source, kNothingLeft, alongX ? "right" : "bottom");
  }

  // Pixels left out are named at the source's edge they come from.
  request->trimmedWidth = map.transposed ? ay.trimmed : ax.trimmed;
  request->trimmedHeight = map.transposed ? ax.trimmed : ay.trimmed;
  if (request->perfect && request->trimmedWidth != 0)
    refuseTrim(source, "right", request->trimmedWidth, map.transposed ? unitY : unitX);
  if (request->perfect && request->trimmedHeight != 0)
    refuseTrim(source, "bottom", request->trimmedHeight, map.transposed ? unitX : unitY);

  request->iMCUWidth = unitX;
  request->iMCUHeight = unitY;
  request->outputX = ax.start;
  request->outputY = ay.start;
  request->resultWidth = ax.length;
  request->resultHeight = ay.length;
  request->xOffsetIMCU = ax.anchor;
  request->yOffsetIMCU = ay.anchor;
  if (!request->rowOutput) requestOrientedWorkspace(source, request, map.transposed);
}

} // namespace transform
