// SPDX-License-Identifier: MIT
// Public records of the decoder's pixel path: inverse DCT, upsampling,
// colour conversion and the main and post buffer controllers.
#pragma once

#include <cstdint>

#include "codec/decoder/decompress_session.h"

namespace codec {

// One member of the inverse-DCT family: transforms one block of `component`
// into dctVScaledSize rows of dctHScaledSize samples at outputColumn.
using InverseTransform = void (*)(DecompressSession* session, ComponentInfo* component, const Coef* block,
                                  SampleRows outputRows, uint32_t outputColumn);

struct InverseDct {
  void (*startPass)(DecompressSession* session);       // pick members, build multiplier tables
  InverseTransform componentTransform[kMaxComponents]; // member chosen per component
};

// Signature shared by the upsamplers' upsample and the post controller's postProcessData.
using RowGroupProcessor = void (*)(DecompressSession* session, SampleRows* inputRows, uint32_t* inRowGroupCounter,
                                   uint32_t inRowGroupsAvailable, SampleRows outputRows, uint32_t* outRowCounter,
                                   uint32_t outRowsAvailable);

struct Upsampler {
  void (*startPass)(DecompressSession* session); // reset row counters for a pass
  RowGroupProcessor upsample;                    // one row group's worth of output rows
  bool needContextRows;                          // always false here
};

struct ColorDeconverter {
  void (*startPass)(DecompressSession* session); // nothing to do
  // Rows planeRow .. planeRow + rowCount - 1 of the planes into rowCount interleaved output rows.
  void (*convert)(DecompressSession* session, SampleRows* planes, uint32_t planeRow, SampleRows outputRows,
                  int rowCount);
};

struct DecoderMainController {
  void (*startPass)(DecompressSession* session, BufferMode mode); // choose the processData routine
  // Delivers output rows into outputRows from *outRowCounter up to outRowsAvailable.
  void (*processData)(DecompressSession* session, SampleRows outputRows, uint32_t* outRowCounter,
                      uint32_t outRowsAvailable);
  void (*finishThreads)(DecompressSession* session); // ends and joins a worker thread; null when there is none
};

struct DecoderPostController {
  void (*startPass)(DecompressSession* session, BufferMode mode); // choose the postProcessData routine
  RowGroupProcessor postProcessData;                              // hands row groups on to the upsampler
};

struct ColorQuantizer {
  void (*startPass)(DecompressSession* session, bool isPrePass); // begin a (counting) pass
  void (*finishPass)(DecompressSession* session);                // end of a pass
  void (*newColorMap)(DecompressSession* session);               // the application changed the map
};

void initInverseDct(DecompressSession* session);
void initUpsampler(DecompressSession* session);
void initMergedUpsampler(DecompressSession* session);
void initColorDeconverter(DecompressSession* session);
void initMainController(DecompressSession* session, bool needFullBuffer);
// The main controller with a worker thread that makes the iMCU rows (main_pipeline.cpp).
void initPipelinedMainController(DecompressSession* session);
void initPostController(DecompressSession* session, bool needFullBuffer);

// Looks up the member for an output size; null when the family has none.
InverseTransform findInverseTransform(int width, int height);

} // namespace codec
