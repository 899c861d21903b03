// SPDX-License-Identifier: MIT
// Compression defaults and the colour space of the written file.
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"

namespace codec {

namespace {

constexpr int kDefaultArithDcL = 0; // T.81 F.1.4.4.1.4: lower DC conditioning bound
constexpr int kDefaultArithDcU = 1; // upper DC conditioning bound
constexpr int kDefaultArithAcK = 5; // T.81 F.1.4.4.2.1: AC conditioning split point
constexpr int kStdHuffSlots = 2;    // Huffman slots that have standard tables

// Which file header a colour space asks for.
enum class Header { None, Jfif, Jfif2, Adobe };

// Table slots of a component: a fixed slot, or slot 1 under the subtract-green transform.
constexpr int kSlotT = -1;

struct ComponentLayout {
  int id;       // component identifier
  int sampling; // h and v sampling factor (square)
  int slot;     // quantization, DC and AC slot, or kSlotT
};

struct ColorSpaceLayout {
  ColorSpace space;                            // colour space described
  int count;                                   // components (0: inputComponents)
  Header header;                               // application header written
  ComponentLayout components[kMaxCompsInScan]; // per component, in SOF order
};

// Component layouts of the colour spaces (JFIF, Adobe APP14 and the JFIF 2 extensions).
const ColorSpaceLayout kLayouts[] = {
    {Grayscale, 1, Header::Jfif, {{1, 1, 0}}},
    {RGB, 3, Header::Adobe, {{'R', 1, kSlotT}, {'G', 1, 0}, {'B', 1, kSlotT}}},
    {YCbCr, 3, Header::Jfif, {{1, 2, 0}, {2, 1, 1}, {3, 1, 1}}},
    {CMYK, 4, Header::Adobe, {{'C', 1, 0}, {'M', 1, 0}, {'Y', 1, 0}, {'K', 1, 0}}},
    {YCCK, 4, Header::Adobe, {{1, 2, 0}, {2, 1, 1}, {3, 1, 1}, {4, 2, 0}}},
    {RGB2, 3, Header::Jfif2, {{'r', 1, kSlotT}, {'g', 1, 0}, {'b', 1, kSlotT}}},
    {YCbCr2, 3, Header::Jfif2, {{1, 2, 0}, {0x22, 1, 1}, {0x23, 1, 1}}},
};

void setComponent(ComponentInfo& comp, int id, int sampling, int slot) {
  comp.componentId = id;
  comp.hSampling = sampling;
  comp.vSampling = sampling;
  comp.quantTableNo = slot;
  comp.dcTableNo = slot;
  comp.acTableNo = slot;
}

// The component array lives in the permanent pool and is made once.
void ensureComponents(CompressSession* session) {
  if (session->components != nullptr) return;
  session->components = static_cast<ComponentInfo*>(
      session->memory->allocSmall(session, kPoolPermanent, sizeof(ComponentInfo) * kMaxComponents));
  std::memset(session->components, 0, sizeof(ComponentInfo) * kMaxComponents);
}

} // namespace

void setDefaults(CompressSession* session) {
  requireState(session, kCStateStart);
  ensureComponents(session);
  session->scaleNum = 1;
  session->scaleDenom = 1;
  session->dataPrecision = 8;
  setQuality(session, kDefaultQuality, true);
  for (int slot = 0; slot < kStdHuffSlots; slot++) {
    if (session->dcHuffTables[slot] != nullptr) standardHuffTable(session, true, slot);
    if (session->acHuffTables[slot] != nullptr) standardHuffTable(session, false, slot);
  }
  for (int i = 0; i < kNumArithTables; i++) {
    session->arithDcL[i] = kDefaultArithDcL;
    session->arithDcU[i] = kDefaultArithDcU;
    session->arithAcK[i] = kDefaultArithAcK;
  }
  session->scanScript = nullptr;
  session->scriptScanCount = 0;
  session->rawDataIn = false;
  session->arithCode = session->dataPrecision > 8;
  session->optimizeCoding = false;
  session->ccir601Sampling = false;
  session->fancyDownsampling = true;
  session->smoothingFactor = 0;
  session->dctMethod = 0;
  session->restartInterval = 0;
  session->restartInRows = 0;
  session->jfifMajor = 1;
  session->jfifMinor = 1;
  session->densityUnit = 0;
  session->xDensity = 1;
  session->yDensity = 1;
  session->colorTransform = 0;
  defaultColorSpace(session);
}

void defaultColorSpace(CompressSession* session) {
  switch (session->inColorSpace) {
    case Unknown: setColorSpace(session, Unknown); break;
    case Grayscale: setColorSpace(session, Grayscale); break;
    case RGB:
    case YCbCr: setColorSpace(session, YCbCr); break;
    case CMYK: setColorSpace(session, CMYK); break;
    case YCCK: setColorSpace(session, YCCK); break;
    case RGB2: setColorSpace(session, RGB2); break;
    case YCbCr2: setColorSpace(session, YCbCr2); break;
    default: fatal(session, kBadInColorSpace);
  }
}

void setColorSpace(CompressSession* session, ColorSpace colorSpace) {
  requireState(session, kCStateStart);
  ensureComponents(session);
  session->jpegColorSpace = colorSpace;
  session->writeJfifHeader = false;
  session->writeAdobeMarker = false;
  if (colorSpace == Unknown) {
    const int count = session->inputComponents;
    if (count < 1 || count > kMaxComponents) fatal(session, kComponentCount, {count, kMaxComponents});
    session->componentCount = count;
    for (int i = 0; i < count; i++) setComponent(session->components[i], i, 1, 0);
    return;
  }
  for (const ColorSpaceLayout& layout : kLayouts) {
    if (layout.space != colorSpace) continue;
    session->componentCount = layout.count;
    session->writeJfifHeader = layout.header == Header::Jfif || layout.header == Header::Jfif2;
    session->writeAdobeMarker = layout.header == Header::Adobe;
    if (layout.header == Header::Jfif2) session->jfifMajor = 2;
    const int transformSlot = session->colorTransform == 1 ? 1 : 0;
    for (int i = 0; i < layout.count; i++) {
      const ComponentLayout& c = layout.components[i];
      setComponent(session->components[i], c.id, c.sampling, c.slot == kSlotT ? transformSlot : c.slot);
    }
    return;
  }
  fatal(session, kBadJpegColorSpace);
}

} // namespace codec
