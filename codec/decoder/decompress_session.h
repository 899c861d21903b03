// SPDX-License-Identifier: MIT
// The decoder session record, the public parts of its modules and the
// decoder's public operations.
#pragma once

#include <cstdint>

#include "codec/common/data_source.h"
#include "codec/common/session.h"

namespace codec {

struct DecompressSession;

// Decoder states.
constexpr int kDStateStart = 200;    // created: ready to read a header
constexpr int kDStateInHeader = 201; // reading header
constexpr int kDStateReady = 202;    // header ready: first SOS found
constexpr int kDStatePreload = 203;  // absorbing a multi-scan file before output
constexpr int kDStatePreScan = 204;  // output pass setup (dummy passes)
constexpr int kDStateScanning = 205; // scanlines may be read
constexpr int kDStateRawOk = 206;    // raw downsampled rows may be read
constexpr int kDStateBufImage = 207; // buffered image: between output passes
constexpr int kDStateBufPost = 208;  // buffered pass ended, looking for the next scan
constexpr int kDStateRdCoefs = 209;  // reading coefficients

// The most scans one image may have. A progression needs one scan per
// component for the DC and a few per band of AC coefficients; encoders
// write up to a few dozen (ffmpeg and others stay far below a few
// hundred). A file with more is refused (kTooManyScans) before it can make
// a reader spend minutes on a pile of empty scans.
constexpr int kMaxScans = 1000;
constexpr int kDStateStopping = 210; // all data read, waiting for EOI

// Results of consumeInput.
constexpr int kSuspended = 0;     // the source had no data
constexpr int kReachedSos = 1;    // reached a start of scan
constexpr int kReachedEoi = 2;    // reached end of image
constexpr int kRowCompleted = 3;  // completed an iMCU row
constexpr int kScanCompleted = 4; // completed the last row of a scan
// Results of readHeader.
constexpr int kHeaderSuspended = 0;
constexpr int kHeaderOk = 1;
constexpr int kHeaderTablesOnly = 2;

// Marker codes of T.81 Table B.1 used by reader and writer.
enum MarkerCode : int {
  kSOF0 = 0xC0,
  kSOF1 = 0xC1,
  kSOF2 = 0xC2,
  kSOF3 = 0xC3,
  kDHT = 0xC4,
  kSOF5 = 0xC5,
  kSOF6 = 0xC6,
  kSOF7 = 0xC7,
  kJPG = 0xC8,
  kSOF9 = 0xC9,
  kSOF10 = 0xCA,
  kSOF11 = 0xCB,
  kDAC = 0xCC,
  kSOF13 = 0xCD,
  kSOF14 = 0xCE,
  kSOF15 = 0xCF,
  kRST0 = 0xD0,
  kRST7 = 0xD7,
  kSOI = 0xD8,
  kEOI = 0xD9,
  kSOS = 0xDA,
  kDQT = 0xDB,
  kDNL = 0xDC,
  kDRI = 0xDD,
  kAPP0 = 0xE0,
  kAPP14 = 0xEE,
  kAPP15 = 0xEF,
  kLSE = 0xF8,
  kCOM = 0xFE,
  kTEM = 0x01,
};

// Buffer modes of the main and post controllers.
enum BufferMode : int { PassThrough = 0, SaveSource = 1, DrainSaved = 2, SaveAndPass = 3 };

// One saved APPn or COM marker; the saved bytes follow the record.
struct SavedMarker {
  SavedMarker* next;       // next marker in file order, or null
  uint8_t marker;          // 0xE0..0xEF or 0xFE
  uint32_t originalLength; // data length in the file, without the length word
  uint32_t dataLength;     // bytes actually saved
  uint8_t* data;           // the saved bytes
};

// Handler of an APPn or COM marker; false = suspend.
using MarkerProcessor = bool (*)(DecompressSession* session);

struct InputController {
  int (*consumeInput)(DecompressSession* session);
  void (*resetInputController)(DecompressSession* session);
  void (*startInputPass)(DecompressSession* session);
  void (*finishInputPass)(DecompressSession* session);
  bool hasMultipleScans; // more than one scan, or progressive
  bool eoiReached;       // EOI has been read
  int inHeaders;         // 1 before the first SOS; 2 after a pseudo SOS; 0 in data
};

struct MarkerReader {
  void (*resetMarkerReader)(DecompressSession* session);
  int (*readMarkers)(DecompressSession* session);        // 0 suspended, 1 SOS, 2 EOI
  bool (*readRestartMarker)(DecompressSession* session); // false = suspended
  bool sawSOI;                                           // SOI read in this datastream
  bool sawSOF;                                           // an SOF read in this datastream
  int nextRestartNum;                                    // number 0..7 of the next expected RSTn
  uint32_t discardedBytes;                               // bytes skipped looking for the current marker
  MarkerProcessor processCom;                            // handler of COM
  MarkerProcessor processApp[16];                        // handlers of APP0..APP15
  uint32_t lengthLimitCom;                               // bytes of a COM marker to save
  uint32_t lengthLimitApp[16];                           // bytes of each APPn marker to save
  SavedMarker* curMarker;                                // marker being saved (survives a suspension)
  uint32_t bytesRead;                                    // bytes of curMarker already copied
};

// Public part of both entropy decoders (Huffman and arithmetic).
struct EntropyDecoder {
  void (*startPass)(DecompressSession* session);
  bool (*decodeMcu)(DecompressSession* session, CoefBlock** blocks); // false = suspended
  void (*finishPass)(DecompressSession* session);
  // Scans of one-block MCUs (a single component): decodes `count` MCUs into
  // blocks[0..count-1] as as many decodeMcu calls would, and gives how many
  // were done (fewer when suspended). firstBlock is the place of blocks[0] in
  // the component: block row times widthInBlocks plus block column. Null
  // where the decoder has no such path.
  uint32_t (*decodeMcuRun)(DecompressSession* session, CoefBlock* blocks, uint32_t count, size_t firstBlock);
};

struct DecoderCoefController {
  void (*startInputPass)(DecompressSession* session);
  int (*consumeData)(DecompressSession* session);
  void (*startOutputPass)(DecompressSession* session);
  int (*decompressData)(DecompressSession* session, SampleRows* outputRows);
  BlockArray* coefArrays;                            // one per component, or null in single-pass mode
  void (*finishThreads)(DecompressSession* session); // ends and joins a worker thread; null when there is none
};

struct DecompressMaster {
  void (*prepareForOutputPass)(DecompressSession* session);
  void (*finishOutputPass)(DecompressSession* session);
  bool isDummyPass; // first (counting) pass of two-pass quantization
};

// Pixel-path modules; their records live beside their code.
struct DecoderMainController;
struct DecoderPostController;
struct InverseDct;
struct Upsampler;
struct ColorDeconverter;
struct ColorQuantizer;
struct McuIndex;

struct DecompressSession : SessionCommon {
  DataSource* source;                       // input byte stream
  uint32_t imageWidth;                      // from SOF
  uint32_t imageHeight;                     // from SOF
  int componentCount;                       // from SOF
  ColorSpace jpegColorSpace;                // colour space of the file
  ColorSpace outColorSpace;                 // colour space wanted on output
  uint32_t scaleNum;                        // output scaling numerator
  uint32_t scaleDenom;                      // output scaling denominator
  double outputGamma;                       // default 1.0
  bool bufferedImage;                       // multi-pass output mode
  bool rawDataOut;                          // downsampled output wanted
  int dctMethod;                            // inverse-DCT method; 0 accurate integer
  bool fancyUpsampling;                     // default true
  bool blockSmoothing;                      // default true
  bool quantizeColors;                      // default false
  int ditherMode;                           // default 2
  bool twoPassQuantize;                     // default true
  int desiredColors;                        // default 256
  bool enableOnePassQuant;                  // buffered-image quantizer switch
  bool enableExternalQuant;                 // buffered-image quantizer switch
  bool enableTwoPassQuant;                  // buffered-image quantizer switch
  int threads;                              // threads a pixel decode may use (default 1; sources must not suspend)
  uint32_t outputWidth;                     // scaled output width
  uint32_t outputHeight;                    // scaled output height
  int outColorComponents;                   // colour components of output
  int outputComponents;                     // components per output pixel
  int recOutbufHeight;                      // recommended rows per readScanlines
  int actualColors;                         // colour-map size
  SampleRows colormap;                      // colour map rows, or null
  uint32_t outputScanline;                  // next output row to deliver
  int inputScanNumber;                      // SOS markers seen so far
  uint32_t inputIMCURow;                    // iMCU rows of the current scan done
  int outputScanNumber;                     // scan shown by the output side
  uint32_t outputIMCURow;                   // iMCU rows output so far
  int (*coefBits)[kDctSize2];               // progressive state per component, or null
  QuantTable* quantTables[kNumQuantTables]; // DQT tables, kept across datastreams
  HuffTable* dcHuffTables[kNumHuffTables];  // DHT DC tables
  HuffTable* acHuffTables[kNumHuffTables];  // DHT AC tables
  int dataPrecision;                        // sample precision from SOF
  ComponentInfo* components;                // componentCount records in SOF order
  bool isBaseline;                          // SOF0
  bool progressiveMode;                     // SOF2 or SOF10
  bool arithCode;                           // SOF9 or SOF10
  uint8_t arithDcL[kNumArithTables];        // DAC lower DC bound per table
  uint8_t arithDcU[kNumArithTables];        // DAC upper DC bound per table
  uint8_t arithAcK[kNumArithTables];        // DAC AC split point per table
  uint32_t restartInterval;                 // MCUs per restart interval, 0 for none
  bool sawJfifMarker;                       // JFIF APP0 seen
  uint8_t jfifMajor;                        // JFIF version
  uint8_t jfifMinor;
  uint8_t densityUnit; // JFIF density unit
  uint16_t xDensity;   // JFIF densities
  uint16_t yDensity;
  bool sawAdobeMarker;                         // Adobe APP14 seen
  uint8_t adobeTransform;                      // transform code from APP14
  int colorTransform;                          // 0 none, 1 subtract green (LSE)
  bool ccir601Sampling;                        // always false
  SavedMarker* markerList;                     // saved APPn/COM markers in file order
  int maxHSampling;                            // largest horizontal sampling factor
  int maxVSampling;                            // largest vertical sampling factor
  int minDctHScaled;                           // smallest scaled block width
  int minDctVScaled;                           // smallest scaled block height
  uint32_t totalIMCURows;                      // iMCU rows in the image
  Sample* sampleRangeLimit;                    // range-limit table (index -512..767)
  int compsInScan;                             // components in the current scan
  ComponentInfo* curCompInfo[kMaxCompsInScan]; // scan components in SOS order
  uint32_t mcusPerRow;                         // MCU grid of the current scan
  uint32_t mcuRowsInScan;
  int blocksInMcu;                    // blocks per MCU, at most 10
  int mcuMembership[kMaxBlocksInMcu]; // curCompInfo index of each MCU block
  int Ss, Se, Ah, Al;                 // spectral selection and approximation
  int blockSize;                      // basic DCT block size 1..16
  const int* naturalOrder;            // zig-zag index -> natural position
  int limSe;                          // last zig-zag index stored
  int unreadMarker;                   // marker read but not processed, or 0
  DecompressMaster* master;
  DecoderMainController* mainController;
  DecoderCoefController* coefController;
  DecoderPostController* postController;
  InputController* inputController;
  MarkerReader* markerReader;
  EntropyDecoder* entropyDecoder;
  McuIndex* mcuIndex; // random access to the MCUs of the scan (mcu_index.cpp), or null
  InverseDct* idct;
  Upsampler* upsampler;
  ColorDeconverter* colorConverter;
  ColorQuantizer* quantizer;
};

// Natural-order tables: jpegNaturalOrder is the 8x8 zig-zag of T.81 Figure A.6;
// the n x n tables (n = 2..7) give row*8+column positions; each has 16 guard entries of 63.
// They are generated at compile time (natural_order.cpp) and exported as array references.
extern const int (&jpegNaturalOrder)[kDctSize2 + 16];
extern const int (&jpegNaturalOrder2)[2 * 2 + 16];
extern const int (&jpegNaturalOrder3)[3 * 3 + 16];
extern const int (&jpegNaturalOrder4)[4 * 4 + 16];
extern const int (&jpegNaturalOrder5)[5 * 5 + 16];
extern const int (&jpegNaturalOrder6)[6 * 6 + 16];
extern const int (&jpegNaturalOrder7)[7 * 7 + 16];
// The table for a block sent as valueCount zig-zag values (n*n for n = 2..7, else the 8x8 one).
const int* naturalOrderForCount(int valueCount);

// Control (decompress.cpp).
void decompressCreate(DecompressSession* session, int version, size_t recordSize);
void decompressDestroy(DecompressSession* session);
void decompressAbort(DecompressSession* session);
int readHeader(DecompressSession* session, bool requireImage);
int consumeInput(DecompressSession* session);
bool finishDecompress(DecompressSession* session);
bool queryInputComplete(DecompressSession* session);
bool queryMultipleScans(DecompressSession* session);
void coreOutputDimensions(DecompressSession* session);

// Marker reader (marker_reader.cpp).
void initMarkerReader(DecompressSession* session);
void saveMarkers(DecompressSession* session, int markerCode, uint32_t lengthLimit);
void setMarkerProcessor(DecompressSession* session, int markerCode, MarkerProcessor routine);
bool defaultResyncToRestart(DecompressSession* session, int desired);

// Input controller (input_controller.cpp).
void initInputController(DecompressSession* session);

// Entropy decoders.
void initHuffmanDecoder(DecompressSession* session);
void initArithDecoder(DecompressSession* session);

// Coefficient controller and reading (coef_controller.cpp, read_coefficients.cpp).
void initDecoderCoefController(DecompressSession* session, bool needFullBuffer);
BlockArray* readCoefficients(DecompressSession* session);
// The first step of reading coefficients, whole or by rows: output
// dimensions and the entropy decoder.
void initCoefficientReading(DecompressSession* session);

// Joins the worker threads of the main and coefficient controllers, if any
// (before the image's memory goes).
void finishDecoderThreads(DecompressSession* session);

// Reading one iMCU row at a time (coef_rows.cpp, read_coefficient_rows.cpp),
// for sequential files whose first scan holds every component.
void initRowCoefController(DecompressSession* session);
// Whether the file, its header read, can be read by rows: one sequential
// scan of every component, each on the full-size DCT grid.
bool canReadCoefficientRows(const DecompressSession* session);
// The next iMCU row: per component (indexed as in the frame) its block rows
// of that iMCU row, valid until the next call; rows and columns past the
// component's edge hold no data. Null when the source suspended. After the
// last row the session waits for finishDecompress. With session->threads > 1
// (set after readHeader; the source must not suspend) a second thread
// decodes the rows ahead.
BlockRows* readCoefficientRow(DecompressSession* session);

// Random access to the MCUs of the scan (mcu_index.cpp), for sequential
// Huffman files whose source holds the whole file in one buffer
// (memorySource): one pass records where each MCU starts; afterwards any
// run of MCUs can be decoded again, in any order, exactly as the pass did.
bool canIndexMcus(const DecompressSession* session);
// Starts the pass, its header read: the start of every MCU recorded, or
// with `everyMcu` false only that of each MCU row's first.
void startMcuIndex(DecompressSession* session, bool everyMcu);
// Decodes the next iMCU row of the pass into scratch rows; after the last,
// reads on to the end of the image and gives false.
bool indexNextRow(DecompressSession* session);
// After the pass: decodes `count` MCUs of MCU row `row` from MCU column
// `column` on; the blocks of the i-th go to rows[component index][y] from
// block column i times the component's MCU width on.
void decodeMcus(DecompressSession* session, uint32_t row, uint32_t column, uint32_t count, BlockRows* rows);

// Output control (decompress_output.cpp) and master (decompress_master.cpp).
bool startDecompress(DecompressSession* session);                                        // false: suspended
uint32_t readScanlines(DecompressSession* session, SampleRows rows, uint32_t maxLines);  // rows delivered
uint32_t readRawData(DecompressSession* session, SampleRows* planes, uint32_t maxLines); // rows delivered
bool startOutput(DecompressSession* session, int scanNumber);                            // false: suspended
bool finishOutput(DecompressSession* session);                                           // false: suspended
void newColormap(DecompressSession* session);
void calcOutputDimensions(DecompressSession* session);

} // namespace codec
