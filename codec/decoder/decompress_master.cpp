// SPDX-License-Identifier: MIT
// Decompression master: output geometry, selection and creation of the
// pixel pipeline's modules, and the preparation of each output pass.
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_master.h"
#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/range_limit.h"

namespace codec {
namespace {

// Sets up decompression once the header is read: it computes scaled component and output sizes,
// builds the range-limit table, chooses merged or separate upsampling and colour conversion,
// creates the pipeline's modules and starts the first input pass. The master record extends
// DecompressMaster with private state and is reached through session->master. Its
// prepareForOutputPass and finishOutputPass hooks bracket each output pass: they start the modules
// in order and count passes for the progress monitor. Colour quantization is selected as usual and
// then refused, so any request for it ends in a fatal error.
constexpr int kPixelPrecision = 8;       // pixel output is 8-bit only
constexpr int kLargestDctFancy = 8;      // scaled size limit for enlarging chroma in the IDCT
constexpr int kLargestDctPlain = 4;      // the same without fancy upsampling
constexpr int kProgressiveScansBase = 2; // estimated scans of a progressive frame: 2 + 3 per component
constexpr int kProgressiveScansPerComp = 3;

// stateOf can cast session->master back to this type only because initDecompressMaster allocates
// this full record and stores it there.
struct DecompressMasterState : DecompressMaster {
  // Once setupProgress has run, this also counts the input pass of a multi-scan file, so progress
  // pass numbers include that pass.
  int passNumber;                   // output passes finished
  bool usingMergedUpsample;         // merged upsampling and colour conversion in use
  ColorQuantizer* quantizerOnePass; // never created here
  ColorQuantizer* quantizerTwoPass; // never created here
};

DecompressMasterState* stateOf(DecompressSession* session) {
  return static_cast<DecompressMasterState*>(session->master);
}

// The factor by which the IDCT enlarges a component in one direction.
int idctEnlargement(const DecompressSession* session, int minScaled, int maxSampling, int sampling) {
  const int limit = session->fancyUpsampling ? kLargestDctFancy : kLargestDctPlain;
  // Doubles f while the scaled block stays within the limit and the sampling factor, doubled
  // again, still divides the largest one. Example with fancy upsampling, minScaled 4, maxSampling
  // 2, sampling 1: f=1 passes (4<=8, 2%2=0), so f becomes 2; then 2%4 is not 0, so the result is
  // 2, an 8-wide block. Raw output keeps f at 1.
  int f = 1;
  if (session->rawDataOut) return f;
  while (minScaled * f <= limit && maxSampling % (sampling * f * 2) == 0) f *= 2;
  return f;
}

void buildRangeLimit(DecompressSession* session) {
  // The table is allocated from the image pool, so it lives as long as the image. sampleRangeLimit
  // keeps the pointer that fillRangeLimitTable returns.
  auto* storage = static_cast<Sample*>(session->memory->allocSmall(session, kPoolImage, kRangeLimitSize));
  session->sampleRangeLimit = fillRangeLimitTable(storage);
}

void prepareForOutputPass(DecompressSession* session) {
  DecompressMasterState* self = stateOf(session);
  // A pending counting pass drains saved data through the post and main controllers instead of
  // starting the IDCT and colour path.
  if (self->isDummyPass) {
    // Only two-pass quantization runs a counting pass, and it is never created here.
    self->isDummyPass = false;
    session->postController->startPass(session, DrainSaved);
    session->mainController->startPass(session, DrainSaved);
  } else {
    // Quantizing without a colour map at this point is refused as a mode change.
    if (session->quantizeColors && session->colormap == nullptr) fatal(session, kModeChange);
    session->idct->startPass(session);
    session->coefController->startOutputPass(session);
    if (!session->rawDataOut) {
      // The merged upsampler also converts colour, so the separate converter is started only when
      // the merged one is not in use.
      if (!self->usingMergedUpsample) session->colorConverter->startPass(session);
      session->upsampler->startPass(session);
      session->postController->startPass(session, PassThrough);
      session->mainController->startPass(session, PassThrough);
    }
  }
  if (session->progress != nullptr) {
    session->progress->completedPasses = self->passNumber;
    // The estimate is passes done plus this one (two while a counting pass is pending).
    // Buffered-image mode adds one or two more while input is unfinished.
    session->progress->totalPasses = self->passNumber + (self->isDummyPass ? 2 : 1);
    if (session->bufferedImage && !session->inputController->eoiReached)
      session->progress->totalPasses += session->enableTwoPassQuant ? 2 : 1;
  }
}

void finishOutputPass(DecompressSession* session) { ++stateOf(session)->passNumber; }

// Colour quantization is not part of this codec: the master decides as usual,
// then refuses any quantizer it would have to create.
void selectQuantizers(DecompressSession* session) {
  // Outside buffered-image quantizing, all three buffered quantizer switches are cleared. Below,
  // one choice is set: one-pass for output that is not three components (its colour map dropped),
  // external when a map is given, else two-pass or one-pass according to twoPassQuantize.
  if (!(session->quantizeColors && session->bufferedImage))
    session->enableOnePassQuant = session->enableExternalQuant = session->enableTwoPassQuant = false;
  if (!session->quantizeColors) return;
  if (session->rawDataOut) fatal(session, kNotImplementedYet);
  if (session->outColorComponents != 3) {
    session->enableOnePassQuant = true;
    session->enableExternalQuant = session->enableTwoPassQuant = false;
    session->colormap = nullptr;
  } else if (session->colormap != nullptr) {
    session->enableExternalQuant = true;
  } else if (session->twoPassQuantize) {
    session->enableTwoPassQuant = true;
  } else {
    session->enableOnePassQuant = true;
  }
  fatal(session, kNotCompiled);
}

void setupProgress(DecompressSession* session) {
  // Only a multi-scan file decoded without buffered image gets a progress pass for its input. The
  // scan estimate is one per component for sequential files and 2 + 3 per component for
  // progressive ones (e.g. 11 for three components), multiplied by the iMCU rows.
  if (session->progress == nullptr || session->bufferedImage || !session->inputController->hasMultipleScans) return;
  const int scans = session->progressiveMode
                        ? kProgressiveScansBase + kProgressiveScansPerComp * session->componentCount
                        : session->componentCount;
  session->progress->passCounter = 0;
  session->progress->passLimit = int32_t(session->totalIMCURows) * scans;
  session->progress->completedPasses = 0;
  session->progress->totalPasses = session->enableTwoPassQuant ? 3 : 2;
  ++stateOf(session)->passNumber; // the input pass counts as done
}

} // namespace

// True only for three-component YCbCr to three-channel RGB with no colour transform, chroma at
// half width (h 2,1,1) and full or half height (v at most 2,1,1), and every block at the smallest
// scaled size. It reads dctHScaledSize, so it is meaningful only after calcOutputDimensions.
bool useMergedUpsample(const DecompressSession* session) {
  if (session->ccir601Sampling) return false;
  if (session->jpegColorSpace != YCbCr && session->jpegColorSpace != YCbCr2) return false;
  if (session->componentCount != 3 || session->outColorSpace != RGB || session->outColorComponents != 3) return false;
  if (session->colorTransform != 0) return false;
  const ComponentInfo* c = session->components;
  if (c[0].hSampling != 2 || c[1].hSampling != 1 || c[2].hSampling != 1) return false;
  if (c[0].vSampling > 2 || c[1].vSampling != 1 || c[2].vSampling != 1) return false;
  for (int ci = 0; ci < 3; ++ci)
    if (c[ci].dctHScaledSize != session->minDctHScaled || c[ci].dctVScaledSize != session->minDctVScaled) return false;
  return true;
}

void calcOutputDimensions(DecompressSession* session) {
  if (session->state != kDStateReady) fatal(session, kBadState, {session->state});
  coreOutputDimensions(session);
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo& c = session->components[ci];
    c.dctHScaledSize =
        session->minDctHScaled * idctEnlargement(session, session->minDctHScaled, session->maxHSampling, c.hSampling);
    c.dctVScaledSize =
        session->minDctVScaled * idctEnlargement(session, session->minDctVScaled, session->maxVSampling, c.vSampling);
    // Keeps a block's width and height within a factor of two of each other: 16 by 4 becomes 8 by
    // 4.
    if (c.dctHScaledSize > 2 * c.dctVScaledSize)
      c.dctHScaledSize = 2 * c.dctVScaledSize;
    else if (c.dctVScaledSize > 2 * c.dctHScaledSize)
      c.dctVScaledSize = 2 * c.dctHScaledSize;
  }
  const int64_t fullWidth = int64_t(session->maxHSampling) * session->blockSize;
  const int64_t fullHeight = int64_t(session->maxVSampling) * session->blockSize;
  for (int ci = 0; ci < session->componentCount; ++ci) {
    ComponentInfo& c = session->components[ci];
    // Rounds up. Width 101, sampling 1 of max 2, block 8 scaled to 8: (808 + 15) / 16 = 51. The
    // 64-bit arithmetic keeps the product from overflowing.
    c.downsampledWidth =
        uint32_t((int64_t(session->imageWidth) * c.hSampling * c.dctHScaledSize + fullWidth - 1) / fullWidth);
    c.downsampledHeight =
        uint32_t((int64_t(session->imageHeight) * c.vSampling * c.dctVScaledSize + fullHeight - 1) / fullHeight);
  }
  switch (session->outColorSpace) {
    case Grayscale: session->outColorComponents = 1; break;
    case RGB:
    case RGB2: session->outColorComponents = 3; break;
    // Other spaces give one output channel per needed component, e.g. 4 for CMYK when all four are
    // needed.
    default: {
      int needed = 0;
      for (int ci = 0; ci < session->componentCount; ++ci) needed += session->components[ci].componentNeeded ? 1 : 0;
      session->outColorComponents = needed;
    }
  }
  // Quantized output holds one colour-map index per pixel.
  session->outputComponents = session->quantizeColors ? 1 : session->outColorComponents;
  // The merged path recommends maxVSampling rows per read, e.g. 2 for 2x2 chroma.
  session->recOutbufHeight = useMergedUpsample(session) ? session->maxVSampling : 1;
}

void initDecompressMaster(DecompressSession* session) {
  // The record is value-initialized, so isDummyPass, usingMergedUpsample and passNumber start
  // false or 0.
  auto* self = static_cast<DecompressMasterState*>(
      session->memory->allocSmall(session, kPoolImage, sizeof(DecompressMasterState)));
  *self = DecompressMasterState{};
  self->prepareForOutputPass = prepareForOutputPass;
  self->finishOutputPass = finishOutputPass;
  session->master = self;

  if (session->dataPrecision != kPixelPrecision) fatal(session, kBadPrecision, {session->dataPrecision});
  calcOutputDimensions(session);
  buildRangeLimit(session);
  if (session->outputHeight == 0 || session->outputWidth == 0 || session->outColorComponents < 1)
    fatal(session, kEmptyImage);
  // Decided after calcOutputDimensions because it reads the scaled block sizes. selectQuantizers
  // follows, so enableTwoPassQuant is settled before the post controller is created.
  self->usingMergedUpsample = useMergedUpsample(session);
  selectQuantizers(session);

  if (!session->rawDataOut) {
    if (self->usingMergedUpsample) {
      initMergedUpsampler(session);
    } else {
      initColorDeconverter(session);
      initUpsampler(session);
    }
    initPostController(session, session->enableTwoPassQuant);
  }
  initInverseDct(session);
  if (session->arithCode)
    initArithDecoder(session);
  else
    initHuffmanDecoder(session);
  // Whole-image coefficient storage is requested when the file has several scans or buffered-image
  // output is wanted.
  initDecoderCoefController(session, session->inputController->hasMultipleScans || session->bufferedImage);
  if (!session->rawDataOut) {
    // A second thread for the rows, unless the caller drives the input between passes.
    if (session->threads > 1 && !session->bufferedImage)
      initPipelinedMainController(session);
    else
      initMainController(session, false);
  }
  // Arrays are realized after every module has been created. Then the input pass starts, and
  // setupProgress, which advances passNumber, runs last.
  session->memory->realizeVirtArrays(session);
  session->inputController->startInputPass(session);
  setupProgress(session);
}

} // namespace codec
