// SPDX-License-Identifier: MIT
// The encoder session record, the public parts of its modules and the
// encoder's public operations.
#pragma once

#include <cstdint>

#include "codec/common/data_source.h"
#include "codec/common/session.h"

namespace codec {

struct CompressSession;
struct DecompressSession;

// One scan of a scan script.
struct ScanInfo {
  int compsInScan;                     // 1..4
  int componentIndex[kMaxCompsInScan]; // indexes into components, ascending
  int Ss, Se, Ah, Al;                  // spectral selection and approximation
};

struct CompressMaster {
  void (*prepareForPass)(CompressSession* session);
  void (*passStartup)(CompressSession* session); // pixel path only
  void (*finishPass)(CompressSession* session);
  bool callPassStartup; // pixel path only
  bool isLastPass;      // the pass now running is the last
};

struct CompressCoefController {
  void (*startPass)(CompressSession* session, int bufferMode);
  bool (*compressData)(CompressSession* session, SampleRows* input); // input ignored here
};

struct MarkerWriter {
  void (*writeFileHeader)(CompressSession* session);
  void (*writeFrameHeader)(CompressSession* session);
  void (*writeScanHeader)(CompressSession* session);
  void (*writeFileTrailer)(CompressSession* session);
  void (*writeTablesOnly)(CompressSession* session);
  void (*writeMarkerHeader)(CompressSession* session, int marker, uint32_t dataLength);
  void (*writeMarkerByte)(CompressSession* session, int value);
};

// Public part of both entropy encoders (Huffman and arithmetic).
struct EntropyEncoder {
  void (*startPass)(CompressSession* session, bool gatherStatistics);
  bool (*encodeMcu)(CompressSession* session, CoefBlock** blocks); // false: output not written
  void (*finishPass)(CompressSession* session);
};

// Pixel-path modules (never installed by coefficient writing).
struct CompressMainController;
struct PrepController;
struct ColorConverter;
struct Downsampler;
struct ForwardDct;

struct CompressSession : SessionCommon {
  DataDestination* destination; // output
  uint32_t imageWidth;          // size of the input image
  uint32_t imageHeight;
  int inputComponents;     // components of the input image
  ColorSpace inColorSpace; // colour space of the input image
  double inputGamma;       // 1.0; pixel path only
  uint32_t scaleNum;       // 1; pixel path only
  uint32_t scaleDenom;     // 1; pixel path only
  uint32_t jpegWidth;      // image size written in the frame header
  uint32_t jpegHeight;
  int dataPrecision;                        // sample precision 8..12
  int componentCount;                       // components in the file, 1..10
  ColorSpace jpegColorSpace;                // colour space of the file
  ComponentInfo* components;                // 10 records in the permanent pool
  QuantTable* quantTables[kNumQuantTables]; // slots 0..3
  int qScaleFactor[kNumQuantTables];        // quality scale per slot, default 100
  HuffTable* dcHuffTables[kNumHuffTables];  // DC slots 0..3
  HuffTable* acHuffTables[kNumHuffTables];  // AC slots 0..3
  uint8_t arithDcL[kNumArithTables];        // arithmetic conditioning per table
  uint8_t arithDcU[kNumArithTables];
  uint8_t arithAcK[kNumArithTables];
  int scriptScanCount;        // entries of scanScript
  const ScanInfo* scanScript; // null: one sequential scan of all components
  bool rawDataIn;             // false; pixel path only
  bool arithCode;             // arithmetic coding instead of Huffman
  bool optimizeCoding;        // Huffman tables from the image's statistics
  bool ccir601Sampling;       // copied from the source; pixel path only
  bool fancyDownsampling;     // true
  int smoothingFactor;        // 0; pixel path only
  int dctMethod;              // 0; pixel path only
  uint32_t restartInterval;   // MCUs per restart interval, 0 for none
  int restartInRows;          // restart interval in MCU rows, overrides when > 0
  bool writeJfifHeader;       // write the JFIF APP0 marker
  uint8_t jfifMajor;          // JFIF version written
  uint8_t jfifMinor;
  uint8_t densityUnit; // JFIF density unit
  uint16_t xDensity;   // JFIF densities
  uint16_t yDensity;
  bool writeAdobeMarker; // write the Adobe APP14 marker
  int colorTransform;    // 0 none, 1 subtract green (LSE)
  uint32_t nextScanline; // 0 throughout coefficient writing
  bool progressiveMode;  // set by scan-script validation
  int maxHSampling;      // largest sampling factors
  int maxVSampling;
  int minDctHScaled; // scaled DCT block size of the frame
  int minDctVScaled;
  uint32_t totalIMCURows;                      // iMCU rows of the image
  int compsInScan;                             // components in the current scan
  ComponentInfo* curCompInfo[kMaxCompsInScan]; // components of the current scan
  uint32_t mcusPerRow;                         // MCU grid of the current scan
  uint32_t mcuRowsInScan;
  int blocksInMcu;                    // blocks per MCU, at most 10
  int mcuMembership[kMaxBlocksInMcu]; // curCompInfo index of each MCU block
  int Ss, Se, Ah, Al;                 // progression parameters of the current scan
  int blockSize;                      // DCT block size of the frame, 1..16
  const int* naturalOrder;            // zig-zag position -> natural position
  int limSe;                          // last zig-zag index coded
  CompressMaster* master;
  CompressMainController* mainController;
  PrepController* prepController;
  CompressCoefController* coefController;
  MarkerWriter* markerWriter;
  ColorConverter* colorConverter;
  Downsampler* downsampler;
  ForwardDct* fdct;
  EntropyEncoder* entropyEncoder;
  ScanInfo* scriptSpace; // storage of a generated scan script
  int scriptSpaceSize;   // entries of scriptSpace
};

// Whether the current scan codes first-stage DC values, and so uses DC tables (T.81 G.1.1.1).
inline bool scanCodesDc(const CompressSession* session) { return session->Ss == 0 && session->Ah == 0; }
// Whether the current scan codes AC values, and so uses AC tables.
inline bool scanCodesAc(const CompressSession* session) { return session->Se != 0; }

// Control (compress.cpp, transcode.cpp).
void compressCreate(CompressSession* session, int version, size_t recordSize);
void compressDestroy(CompressSession* session);
void compressAbort(CompressSession* session);
void copyCriticalParameters(DecompressSession* source, CompressSession* destination);
void writeCoefficients(CompressSession* session, BlockArray* coefArrays);
void writeMarker(CompressSession* session, int marker, const uint8_t* data, uint32_t length);
void writeMarkerHeader(CompressSession* session, int marker, uint32_t length);
void writeMarkerByte(CompressSession* session, int value);
void finishCompress(CompressSession* session);
void suppressTables(CompressSession* session, bool suppress);
void writeTables(CompressSession* session);

// Module creation.
void initCompressMaster(CompressSession* session, bool transcodeOnly);
void initMarkerWriter(CompressSession* session);
void initHuffmanEncoder(CompressSession* session);
void initArithEncoder(CompressSession* session);
// Coefficient controller over the caller's whole-image arrays (indexed by
// component), or over rows the caller feeds when they are null.
void initTranscodeCoefController(CompressSession* session, BlockArray* coefArrays);
// After writeCoefficients with null arrays: codes the next iMCU row of the
// current pass, `rows` giving each component's block rows of that iMCU row
// (indexed by component). A pass starts at its first row and ends after its
// last; a two-pass coding takes every row twice. Then finishCompress.
void writeCoefficientRow(CompressSession* session, BlockRows* rows);
// Whether every pass has had all its rows (finishCompress may follow).
bool coefficientPassesDone(CompressSession* session);

} // namespace codec
