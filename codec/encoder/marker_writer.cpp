// SPDX-License-Identifier: MIT
// Marker writer: the marker segments of the JPEG interchange format
// (T.81 Annex B.2 frame and scan headers, B.2.4 table definitions),
// the JFIF and Adobe application headers and the LSE colour transform.
#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/compress_params.h"
#include "codec/encoder/compress_session.h"

namespace codec {

namespace {

constexpr uint32_t kMaxMarkerData = 65533;     // 16-bit length less its own two bytes
constexpr uint32_t kMaxFrameDimension = 65535; // SOF carries 16-bit sizes
constexpr int kAcClass = 0x10;                 // T.81 B.2.4.2: Tc = 1 in Th/Tc bytes
constexpr int kJfifLength = 16;                // JFIF APP0 segment length
constexpr int kAdobeLength = 14;               // Adobe APP14 segment length
constexpr int kAdobeVersion = 100;             // version field of APP14
constexpr int kAdobeYCbCr = 1;                 // APP14 transform codes
constexpr int kAdobeYCCK = 2;
constexpr int kLseLength = 24;           // LSE segment with one inverse colour transform
constexpr int kLseColorTransformId = 13; // LSE ID of an inverse colour transform
constexpr int kLseMaxTrans = 255;        // MAXTRANS
constexpr int kLseShiftFlag = 0x80;      // component 1 is the base of the transform
constexpr int kPseudoSosLength = 6;      // SOS with no components

struct Writer : MarkerWriter {
  uint32_t lastRestartInterval; // interval of the last DRI written (0 at start)
};

Writer* writerOf(CompressSession* session) { return static_cast<Writer*>(session->markerWriter); }

// T.81 B.1.1.5: one byte of a segment into the destination window.
void emitByte(CompressSession* session, int value) {
  // Each byte is stored before the check, so the window must have at least one free byte on entry;
  // emptying it as soon as freeInBuffer reaches zero keeps that true for the next call. A
  // destination that returns false from emptyOutputBuffer stops the session with kCantSuspend.
  DataDestination* dest = session->destination;
  *dest->nextOutputByte++ = static_cast<uint8_t>(value);
  if (--dest->freeInBuffer == 0 && !dest->emptyOutputBuffer(session)) fatal(session, kCantSuspend);
}

// Big-endian, as every JPEG length and size field is: 0x1234 goes out as 0x12 then 0x34.
void emit2Bytes(CompressSession* session, int value) {
  emitByte(session, (value >> 8) & 0xFF);
  emitByte(session, value & 0xFF);
}

void emitMarker(CompressSession* session, int marker) {
  emitByte(session, 0xFF);
  emitByte(session, marker);
}

// The do-while writes the terminating NUL as well, so "JFIF" takes five bytes; emitAdobeApp14 uses
// its own loop because its identifier is written without the NUL.
void emitText(CompressSession* session, const char* text) {
  do emitByte(session, *text);
  while (*text++ != '\0');
}

// T.81 B.2.4.1: one quantization table. Returns its precision (0 8-bit, 1 16-bit).
int emitDqt(CompressSession* session, int slot) {
  // Precision is decided over zig-zag positions 0..limSe before the sentTable check, so a table
  // sent earlier still reports 16-bit values to writeFrameHeader's frame-type choice.
  QuantTable* table = session->quantTables[slot];
  if (table == nullptr) fatal(session, kNoQuantTable, {slot});
  const int last = session->limSe;
  int precision = 0;
  for (int i = 0; i <= last; i++) {
    if (table->quantValues[session->naturalOrder[i]] > kMaxBaselineQuantValue) precision = 1;
  }
  if (table->sentTable) return precision;
  emitMarker(session, kDQT);
  // Length counts itself (2), the Pq/Tq byte (1) and limSe+1 values of one or two bytes. With
  // limSe 63 that is 67 for 8-bit and 131 for 16-bit tables.
  emit2Bytes(session, precision ? last * 2 + 5 : last + 4);
  emitByte(session, (precision << 4) + slot);
  // Values go out in zig-zag order: position i is read from its natural index.
  for (int i = 0; i <= last; i++) {
    const int value = table->quantValues[session->naturalOrder[i]];
    if (precision) emitByte(session, value >> 8);
    emitByte(session, value & 0xFF);
  }
  table->sentTable = true;
  return precision;
}

// T.81 B.2.4.2: one Huffman table.
void emitDht(CompressSession* session, int slot, bool isAc) {
  // The Tc/Th byte: AC slot 1 becomes 0x11. Errors report this combined index, and a slot outside
  // 0..kNumHuffTables-1 is treated like an empty one.
  const int index = isAc ? slot + kAcClass : slot;
  HuffTable* table =
      slot >= 0 && slot < kNumHuffTables ? (isAc ? session->acHuffTables[slot] : session->dcHuffTables[slot]) : nullptr;
  if (table == nullptr) fatal(session, kNoHuffTable, {index});
  if (table->sentTable) return;
  int symbols = 0;
  for (int k = 1; k <= 16; k++) symbols += table->codeCounts[k];
  emitMarker(session, kDHT);
  // Length field (2), Tc/Th byte (1), sixteen code counts and the symbols themselves: a DC table
  // of 12 symbols gives 31.
  emit2Bytes(session, symbols + 2 + 1 + 16);
  emitByte(session, index);
  for (int k = 1; k <= 16; k++) emitByte(session, table->codeCounts[k]);
  for (int i = 0; i < symbols; i++) emitByte(session, table->symbols[i]);
  table->sentTable = true;
}

// T.81 B.2.4.3: arithmetic conditioning of every table the scan uses.
void emitDac(CompressSession* session) {
  // Slots shared by several scan components are marked once, so each conditioning entry appears
  // only once. A scan with no DC or AC slots writes no DAC at all.
  bool dcUsed[kNumArithTables] = {};
  bool acUsed[kNumArithTables] = {};
  for (int ci = 0; ci < session->compsInScan; ci++) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session)) {
      if (comp->dcTableNo < 0 || comp->dcTableNo >= kNumArithTables) fatal(session, kDacIndex, {comp->dcTableNo});
      dcUsed[comp->dcTableNo] = true;
    }
    if (scanCodesAc(session)) {
      if (comp->acTableNo < 0 || comp->acTableNo >= kNumArithTables) fatal(session, kDacIndex, {comp->acTableNo});
      acUsed[comp->acTableNo] = true;
    }
  }
  int entries = 0;
  for (int i = 0; i < kNumArithTables; i++) entries += dcUsed[i] + acUsed[i];
  if (entries == 0) return;
  emitMarker(session, kDAC);
  // Two bytes per entry plus the two of the length field.
  emit2Bytes(session, entries * 2 + 2);
  for (int i = 0; i < kNumArithTables; i++) {
    if (dcUsed[i]) {
      emitByte(session, i);
      // DC conditioning packs U into the high nibble and L into the low one; AC entries carry K
      // alone.
      emitByte(session, session->arithDcL[i] + (session->arithDcU[i] << 4));
    }
    if (acUsed[i]) {
      emitByte(session, i + kAcClass);
      emitByte(session, session->arithAcK[i]);
    }
  }
}

// T.81 B.2.4.4: restart interval.
void emitDri(CompressSession* session) {
  // The length 4 covers the length field and the two-byte Ri.
  emitMarker(session, kDRI);
  emit2Bytes(session, 4);
  emit2Bytes(session, static_cast<int>(session->restartInterval));
}

// T.81 B.2.2: frame header.
void emitSof(CompressSession* session, int code) {
  emitMarker(session, code);
  // Length 8 plus three bytes per component; a three-component frame gives 17.
  emit2Bytes(session, 3 * session->componentCount + 2 + 5 + 1);
  if (session->jpegHeight > kMaxFrameDimension || session->jpegWidth > kMaxFrameDimension)
    fatal(session, kImageTooBig, {static_cast<int>(kMaxFrameDimension)});
  emitByte(session, session->dataPrecision);
  emit2Bytes(session, static_cast<int>(session->jpegHeight));
  emit2Bytes(session, static_cast<int>(session->jpegWidth));
  emitByte(session, session->componentCount);
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo& comp = session->components[ci];
    emitByte(session, comp.componentId);
    emitByte(session, (comp.hSampling << 4) + comp.vSampling);
    emitByte(session, comp.quantTableNo);
  }
}

// T.81 B.2.3: scan header; unused table selectors are written as 0.
void emitSos(CompressSession* session) {
  emitMarker(session, kSOS);
  // Length 6 plus two bytes per scan component; the selector byte packs the DC slot above the AC
  // slot.
  emit2Bytes(session, 2 * session->compsInScan + 2 + 1 + 3);
  emitByte(session, session->compsInScan);
  const bool codesDc = scanCodesDc(session);
  for (int ci = 0; ci < session->compsInScan; ci++) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    const int dc = codesDc ? comp->dcTableNo : 0;
    const int ac = scanCodesAc(session) ? comp->acTableNo : 0;
    emitByte(session, comp->componentId);
    emitByte(session, (dc << 4) + ac);
  }
  emitByte(session, session->Ss);
  emitByte(session, session->Se);
  emitByte(session, (session->Ah << 4) + session->Al);
}

// A scan with no components that carries the block size in Se.
void emitPseudoSos(CompressSession* session) {
  // Only writeFrameHeader calls this, for progressive frames whose block size is not 8. Se carries
  // blockSize² - 1, so a 4x4 block size gives 15. Ns, Ss and Ah/Al are zero.
  emitMarker(session, kSOS);
  emit2Bytes(session, kPseudoSosLength);
  emitByte(session, 0);
  emitByte(session, 0);
  emitByte(session, session->blockSize * session->blockSize - 1);
  emitByte(session, 0);
}

// T.87 C.2.4.1 inverse colour transform (subtract green) on components 1, 0, 2.
void emitLse(CompressSession* session) {
  // kLseLength matches the 24 bytes written here, its own length field included. The three
  // component ids go out in the order 1, 0, 2, and the fields after the flag byte are written as
  // fixed values.
  emitMarker(session, kLSE);
  emit2Bytes(session, kLseLength);
  emitByte(session, kLseColorTransformId);
  emit2Bytes(session, kLseMaxTrans);
  emitByte(session, 3);
  emitByte(session, session->components[1].componentId);
  emitByte(session, session->components[0].componentId);
  emitByte(session, session->components[2].componentId);
  emitByte(session, kLseShiftFlag);
  emit2Bytes(session, 0);
  emit2Bytes(session, 0);
  emitByte(session, 0);
  emit2Bytes(session, 1);
  emit2Bytes(session, 0);
  emitByte(session, 0);
  emit2Bytes(session, 1);
  emit2Bytes(session, 0);
}

// JFIF APP0 without thumbnail.
void emitJfifApp0(CompressSession* session) {
  // kJfifLength adds up as 2 length + 5 identifier + 2 version + 1 unit + 4 density + 2 thumbnail
  // size bytes = 16.
  emitMarker(session, kAPP0);
  emit2Bytes(session, kJfifLength);
  emitText(session, "JFIF");
  emitByte(session, session->jfifMajor);
  emitByte(session, session->jfifMinor);
  emitByte(session, session->densityUnit);
  emit2Bytes(session, session->xDensity);
  emit2Bytes(session, session->yDensity);
  emitByte(session, 0);
  emitByte(session, 0);
}

// Adobe APP14 with the colour transform of the file.
void emitAdobeApp14(CompressSession* session) {
  emitMarker(session, kAPP14);
  // 2 length + 5 identifier + 2 version + 4 flag bytes + 1 transform = 14.
  emit2Bytes(session, kAdobeLength);
  for (const char* c = "Adobe"; *c != '\0'; c++) emitByte(session, *c);
  emit2Bytes(session, kAdobeVersion);
  emit2Bytes(session, 0);
  emit2Bytes(session, 0);
  // Any colour space other than YCbCr or YCCK is labelled with transform 0.
  const int transform = session->jpegColorSpace == YCbCr  ? kAdobeYCbCr
                        : session->jpegColorSpace == YCCK ? kAdobeYCCK
                                                          : 0;
  emitByte(session, transform);
}

void writeFileHeader(CompressSession* session) {
  emitMarker(session, kSOI);
  if (session->writeJfifHeader) emitJfifApp0(session);
  if (session->writeAdobeMarker) emitAdobeApp14(session);
  // Each file starts without a DRI on record, so the first scan with a non-zero interval writes
  // one.
  writerOf(session)->lastRestartInterval = 0;
}

// Chooses the SOF type (T.81 Table B.1): SOF0 only for 8-bit 8x8 Huffman
// data with table slots 0 and 1 and 8-bit quantizers.
int frameCode(CompressSession* session, bool wideTables) {
  // Arithmetic coding is checked first, then progressive mode. Only sequential Huffman frames can
  // be baseline, and they fall back to SOF1 when any component uses a table slot above 1, the
  // precision or block size is not 8, or any quantizer needed 16 bits. The last case is also
  // traced.
  if (session->arithCode) return session->progressiveMode ? kSOF10 : kSOF9;
  if (session->progressiveMode) return kSOF2;
  bool baseline = session->dataPrecision == 8 && session->blockSize == kDctSize;
  for (int ci = 0; ci < session->componentCount && baseline; ci++) {
    const ComponentInfo& comp = session->components[ci];
    if (comp.dcTableNo > 1 || comp.acTableNo > 1) baseline = false;
  }
  if (baseline && wideTables) {
    baseline = false;
    trace(session, 0, kCaution16BitTables);
  }
  return baseline ? kSOF0 : kSOF1;
}

void writeFrameHeader(CompressSession* session) {
  // Every component's quantization table goes out before SOF because its precision picks the frame
  // code. A slot shared by several components is written once through sentTable.
  bool wideTables = false;
  for (int ci = 0; ci < session->componentCount; ci++)
    wideTables |= emitDqt(session, session->components[ci].quantTableNo) != 0;
  emitSof(session, frameCode(session, wideTables));
  // Only transform 1 on at least three components is supported, as emitLse names components 0 to
  // 2; any other non-zero value is fatal.
  if (session->colorTransform != 0) {
    if (session->colorTransform != 1 || session->componentCount < 3) fatal(session, kConversionNotSupported);
    emitLse(session);
  }
  if (session->progressiveMode && session->blockSize != kDctSize) emitPseudoSos(session);
}

void writeScanHeader(CompressSession* session) {
  // Order within a scan header: table definitions, then DRI if the interval changed since the last
  // one written, then SOS. Huffman tables already sent are skipped by emitDht.
  if (session->arithCode) {
    emitDac(session);
  } else {
    for (int ci = 0; ci < session->compsInScan; ci++) {
      const ComponentInfo* comp = session->curCompInfo[ci];
      if (scanCodesDc(session)) emitDht(session, comp->dcTableNo, false);
      if (scanCodesAc(session)) emitDht(session, comp->acTableNo, true);
    }
  }
  Writer* writer = writerOf(session);
  if (session->restartInterval != writer->lastRestartInterval) {
    emitDri(session);
    writer->lastRestartInterval = session->restartInterval;
  }
  emitSos(session);
}

void writeFileTrailer(CompressSession* session) { emitMarker(session, kEOI); }

// An abbreviated table stream between SOI and EOI. Every table written here is marked sent, so
// later frame and scan headers in the same session skip it.
void writeTablesOnly(CompressSession* session) {
  emitMarker(session, kSOI);
  for (int slot = 0; slot < kNumQuantTables; slot++) {
    if (session->quantTables[slot] != nullptr) emitDqt(session, slot);
  }
  if (!session->arithCode) {
    for (int slot = 0; slot < kNumHuffTables; slot++) {
      if (session->dcHuffTables[slot] != nullptr) emitDht(session, slot, false);
      if (session->acHuffTables[slot] != nullptr) emitDht(session, slot, true);
    }
  }
  emitMarker(session, kEOI);
}

// dataLength excludes the length field: 100 data bytes give a length of 102. Anything above 65533
// would not fit the 16-bit field and is fatal.
void writeSegmentHeader(CompressSession* session, int marker, uint32_t dataLength) {
  if (dataLength > kMaxMarkerData) fatal(session, kBadLength);
  emitMarker(session, marker);
  emit2Bytes(session, static_cast<int>(dataLength + 2));
}

void writeSegmentByte(CompressSession* session, int value) { emitByte(session, value); }

} // namespace

void initMarkerWriter(CompressSession* session) {
  // allocSmall returns raw memory, so every function pointer and lastRestartInterval are set
  // explicitly here.
  auto* writer = static_cast<Writer*>(session->memory->allocSmall(session, kPoolImage, sizeof(Writer)));
  session->markerWriter = writer;
  writer->writeFileHeader = writeFileHeader;
  writer->writeFrameHeader = writeFrameHeader;
  writer->writeScanHeader = writeScanHeader;
  writer->writeFileTrailer = writeFileTrailer;
  writer->writeTablesOnly = writeTablesOnly;
  writer->writeMarkerHeader = writeSegmentHeader;
  writer->writeMarkerByte = writeSegmentByte;
  writer->lastRestartInterval = 0;
}

} // namespace codec
