// SPDX-License-Identifier: MIT
// Master control of coefficient writing: frame geometry, the pass plan and
// the setup of each scan (T.81 Annex B.2.3, A.2 MCU composition).
#include <algorithm>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/decoder/decompress_session.h"
#include "codec/encoder/scan_script.h"

namespace codec {

namespace {

constexpr int kMaxBlockSize = 16;               // largest DCT block edge
constexpr int kMaxOptimizedBlock = 7;           // block sizes 2..7 have no standard Huffman tables
constexpr int kFancyScaleLimit = 8;             // largest per-component DCT size with fancy downsampling
constexpr int kPlainScaleLimit = 4;             // the same without it
constexpr uint32_t kMaxRestartInterval = 65535; // DRI carries 16 bits

enum PassType : int {
  kMainPass = 0,    // pixel input (not built here)
  kHuffOptPass = 1, // Huffman statistics
  kOutputPass = 2,  // entropy-coded output
};

// Extends the public master with the pass plan; masterOf's downcast holds only because
// initCompressMaster installs this type.
struct Master : CompressMaster {
  int passType;           // kind of the pass now being prepared or run
  int passNumber;         // passes done so far
  int totalPasses;        // passes in the whole plan
  int scanNumber;         // scan being coded (index into the script)
  const ScanInfo* script; // the script in use (image pool copy), or null
  int scriptCount;        // its entries
};

Master* masterOf(CompressSession* session) { return static_cast<Master*>(session->master); }

// Block sizes 2..7 get their own scan orders. Sizes 1 and 8..16 use the full table, and limSe
// keeps indices within the block.
const int* naturalOrderFor(int blockSize) {
  switch (blockSize) {
    case 2: return jpegNaturalOrder2;
    case 3: return jpegNaturalOrder3;
    case 4: return jpegNaturalOrder4;
    case 5: return jpegNaturalOrder5;
    case 6: return jpegNaturalOrder6;
    case 7: return jpegNaturalOrder7;
    default: return jpegNaturalOrder;
  }
}

// The power-of-two DCT size multiple a component may use for its subsampling.
int scaledDctSize(int minScaled, int limit, int maxSampling, int sampling) {
  // The test uses the size before doubling, so the result may reach twice the limit. Example:
  // minScaled 1, limit 8, maxSampling 2, sampling 1 gives s: 1→2 (2%2==0), then stops because
  // 2%4≠0, returning 2.
  int s = 1;
  while (minScaled * s <= limit && maxSampling % (sampling * s * 2) == 0) s *= 2;
  return minScaled * s;
}

// Must run before setupGeometry, which reads maxHSampling and maxVSampling. For block size 4,
// limSe becomes 15; sizes at or above kDctSize keep kDctSize2-1.
void checkFrame(CompressSession* session) {
  const int n = session->blockSize;
  if (n < 1 || n > kMaxBlockSize) fatal(session, kBadDctSize, {n, n});
  session->naturalOrder = naturalOrderFor(n);
  session->limSe = n < kDctSize ? n * n - 1 : kDctSize2 - 1;
  if (session->jpegWidth == 0 || session->jpegHeight == 0 || session->componentCount <= 0) fatal(session, kEmptyImage);
  if (session->jpegWidth > kMaxDimension || session->jpegHeight > kMaxDimension)
    fatal(session, kImageTooBig, {static_cast<int>(kMaxDimension)});
  if (session->dataPrecision < 8 || session->dataPrecision > 12)
    fatal(session, kBadPrecision, {session->dataPrecision});
  if (session->componentCount > kMaxComponents)
    fatal(session, kComponentCount, {session->componentCount, kMaxComponents});
  session->maxHSampling = 1;
  session->maxVSampling = 1;
  for (int ci = 0; ci < session->componentCount; ci++) {
    const ComponentInfo& comp = session->components[ci];
    if (comp.hSampling < 1 || comp.hSampling > kMaxSampling || comp.vSampling < 1 || comp.vSampling > kMaxSampling)
      fatal(session, kBadSampling);
    session->maxHSampling = std::max(session->maxHSampling, comp.hSampling);
    session->maxVSampling = std::max(session->maxVSampling, comp.vSampling);
  }
}

// T.81 A.1.1: component dimensions in blocks and samples.
void setupGeometry(CompressSession* session) {
  const int n = session->blockSize;
  const int limit = session->fancyDownsampling ? kFancyScaleLimit : kPlainScaleLimit;
  const int32_t width = static_cast<int32_t>(session->jpegWidth);
  const int32_t height = static_cast<int32_t>(session->jpegHeight);
  for (int ci = 0; ci < session->componentCount; ci++) {
    ComponentInfo& comp = session->components[ci];
    comp.componentIndex = ci;
    int h = scaledDctSize(session->minDctHScaled, limit, session->maxHSampling, comp.hSampling);
    int v = scaledDctSize(session->minDctVScaled, limit, session->maxVSampling, comp.vSampling);
    // Keeps either scaled size within twice the other. Example: h 8, v 2 gives h = min(8,4) = 4,
    // then v = min(2,8) = 2.
    h = std::min(h, v * 2);
    v = std::min(v, h * 2);
    comp.dctHScaledSize = h;
    comp.dctVScaledSize = v;
    // Example: width 100, hSampling 1, maxHSampling 2, n 8 gives divRoundUp(100, 16) = 7 blocks.
    comp.widthInBlocks = divRoundUp(width * comp.hSampling, session->maxHSampling * n);
    comp.heightInBlocks = divRoundUp(height * comp.vSampling, session->maxVSampling * n);
    comp.downsampledWidth = divRoundUp(width * comp.hSampling * h, session->maxHSampling * n);
    comp.downsampledHeight = divRoundUp(height * comp.vSampling * v, session->maxVSampling * n);
    comp.componentNeeded = false;
  }
  // Each iMCU row covers maxVSampling*n image rows. Example: height 100, maxV 2, n 8 gives 7 rows.
  session->totalIMCURows = divRoundUp(height, session->maxVSampling * n);
}

// Components and band of the scan about to be coded.
void selectScanParameters(CompressSession* session) {
  Master* master = masterOf(session);
  // A progressive script scan takes its band and approximation bits from the script. Sequential
  // scans, scripted or not, fall through to the full band with no successive approximation.
  if (master->script != nullptr) {
    const ScanInfo& scan = master->script[master->scanNumber];
    session->compsInScan = scan.compsInScan;
    for (int i = 0; i < scan.compsInScan; i++) session->curCompInfo[i] = &session->components[scan.componentIndex[i]];
    if (session->progressiveMode) {
      session->Ss = scan.Ss;
      session->Se = scan.Se;
      session->Ah = scan.Ah;
      session->Al = scan.Al;
      return;
    }
  } else {
    // Without a script every component goes into one interleaved scan, so their number is capped
    // at kMaxCompsInScan.
    if (session->componentCount > kMaxCompsInScan)
      fatal(session, kComponentCount, {session->componentCount, kMaxCompsInScan});
    session->compsInScan = session->componentCount;
    for (int ci = 0; ci < session->componentCount; ci++) session->curCompInfo[ci] = &session->components[ci];
  }
  session->Ss = 0;
  session->Se = session->blockSize * session->blockSize - 1;
  session->Ah = 0;
  session->Al = 0;
}

// Gives the size of the last partial MCU row or column in the range 1..modulus. Example: 7 blocks
// with MCU width 2 gives 1; 8 blocks gives 2.
int remainderOr(uint32_t value, int modulus) {
  const int r = static_cast<int>(value % static_cast<uint32_t>(modulus));
  return r == 0 ? modulus : r;
}

// T.81 A.2: MCU composition of the current scan.
void perScanSetup(CompressSession* session) {
  // A single-component scan is non-interleaved: one block per MCU, so the MCU grid equals the
  // component's block grid.
  if (session->compsInScan == 1) {
    ComponentInfo* comp = session->curCompInfo[0];
    session->mcusPerRow = comp->widthInBlocks;
    session->mcuRowsInScan = comp->heightInBlocks;
    comp->mcuWidth = comp->mcuHeight = comp->mcuBlocks = comp->lastColWidth = 1;
    comp->mcuSampleWidth = comp->dctHScaledSize;
    comp->lastRowHeight = remainderOr(comp->heightInBlocks, comp->vSampling);
    session->blocksInMcu = 1;
    session->mcuMembership[0] = 0;
  } else {
    if (session->compsInScan <= 0 || session->compsInScan > kMaxCompsInScan)
      fatal(session, kComponentCount, {session->compsInScan, kMaxCompsInScan});
    session->mcusPerRow =
        divRoundUp(static_cast<int32_t>(session->jpegWidth), session->maxHSampling * session->blockSize);
    session->mcuRowsInScan = session->totalIMCURows;
    session->blocksInMcu = 0;
    // mcuMembership maps each block position in an MCU to its scan component. Example: sampling
    // 2x2,1x1,1x1 gives 0,0,0,0,1,2.
    for (int ci = 0; ci < session->compsInScan; ci++) {
      ComponentInfo* comp = session->curCompInfo[ci];
      comp->mcuWidth = comp->hSampling;
      comp->mcuHeight = comp->vSampling;
      comp->mcuBlocks = comp->mcuWidth * comp->mcuHeight;
      comp->mcuSampleWidth = comp->mcuWidth * comp->dctHScaledSize;
      comp->lastColWidth = remainderOr(comp->widthInBlocks, comp->mcuWidth);
      comp->lastRowHeight = remainderOr(comp->heightInBlocks, comp->mcuHeight);
      if (session->blocksInMcu + comp->mcuBlocks > kMaxBlocksInMcu) fatal(session, kBadMcuSize);
      for (int b = 0; b < comp->mcuBlocks; b++) session->mcuMembership[session->blocksInMcu++] = ci;
    }
  }
  // Row-based restarts become an MCU count; the 64-bit product is clamped to the 16-bit DRI range.
  // When restartInRows is 0, restartInterval is left as set.
  if (session->restartInRows > 0) {
    const uint64_t interval = static_cast<uint64_t>(session->restartInRows) * session->mcusPerRow;
    session->restartInterval = static_cast<uint32_t>(std::min<uint64_t>(interval, kMaxRestartInterval));
  }
}

// Selection comes first because perScanSetup reads compsInScan and curCompInfo.
void startScan(CompressSession* session) {
  selectScanParameters(session);
  perScanSetup(session);
}

void prepareForPass(CompressSession* session) {
  Master* master = masterOf(session);
  switch (master->passType) {
    case kHuffOptPass:
      startScan(session);
      // A statistics pass sets up the scan once. The output pass that follows reuses it, which is
      // why kOutputPass calls startScan only without optimization.
      if (!(session->Ss == 0 && session->Ah != 0)) {
        session->entropyEncoder->startPass(session, true);
        session->coefController->startPass(session, DrainSaved);
        master->callPassStartup = false;
        break;
      }
      // A DC refinement scan has no Huffman symbols: straight to output.
      master->passType = kOutputPass;
      // The skipped statistics pass still counts, so passNumber stays in step with totalPasses.
      master->passNumber++;
      [[fallthrough]];
    case kOutputPass:
      if (!session->optimizeCoding) startScan(session);
      session->entropyEncoder->startPass(session, false);
      session->coefController->startPass(session, DrainSaved);
      // The frame header precedes only the first scan's header.
      if (master->scanNumber == 0) session->markerWriter->writeFrameHeader(session);
      session->markerWriter->writeScanHeader(session);
      master->callPassStartup = false;
      break;
    // The main pixel pass cannot be prepared here.
    default: fatal(session, kNotCompiled);
  }
  // Example: a 2-scan plan with optimization has 4 passes, so the pass numbered 3 is the last.
  master->isLastPass = master->passNumber == master->totalPasses - 1;
  if (session->progress != nullptr) {
    session->progress->completedPasses = master->passNumber;
    session->progress->totalPasses = master->totalPasses;
  }
}

// With optimization, passes alternate statistics then output per scan. scanNumber advances only
// after a scan's output pass, or after the main pass when not optimizing. passNumber advances
// after every pass.
void finishPass(CompressSession* session) {
  Master* master = masterOf(session);
  session->entropyEncoder->finishPass(session);
  switch (master->passType) {
    case kMainPass:
      master->passType = kOutputPass;
      if (!session->optimizeCoding) master->scanNumber++;
      break;
    case kHuffOptPass: master->passType = kOutputPass; break;
    case kOutputPass:
      if (session->optimizeCoding) master->passType = kHuffOptPass;
      master->scanNumber++;
      break;
    default: break;
  }
  master->passNumber++;
}

} // namespace

// The master is allocated in the image pool and zeroed, so script is null unless a scan script is
// reduced.
void initCompressMaster(CompressSession* session, bool transcodeOnly) {
  auto* master = static_cast<Master*>(session->memory->allocSmall(session, kPoolImage, sizeof(Master)));
  *master = Master{};
  session->master = master;
  master->prepareForPass = prepareForPass;
  master->passStartup = nullptr;
  master->finishPass = finishPass;
  master->isLastPass = false;
  checkFrame(session);
  setupGeometry(session);
  int scans = 1;
  if (session->scanScript != nullptr) {
    session->progressiveMode = validateScanScript(session);
    ScanInfo* reduced = nullptr;
    scans = reduceScanScript(session, &reduced);
    master->script = reduced;
    master->scriptCount = scans;
  } else {
    session->progressiveMode = false;
  }
  // Optimized Huffman coding turns off arithmetic coding. Otherwise Huffman optimization is forced
  // for progressive mode and for block sizes 2..7, which have no standard tables.
  if (session->optimizeCoding) {
    session->arithCode = false;
  } else if (!session->arithCode &&
             (session->progressiveMode || (session->blockSize >= 2 && session->blockSize <= kMaxOptimizedBlock))) {
    session->optimizeCoding = true;
  }
  // Transcoding has no pixel pass, so it starts at statistics or output. Example: a 10-scan script
  // with optimization plans 20 passes.
  master->passType = transcodeOnly ? (session->optimizeCoding ? kHuffOptPass : kOutputPass) : kMainPass;
  master->scanNumber = 0;
  master->passNumber = 0;
  master->totalPasses = session->optimizeCoding ? scans * 2 : scans;
}

} // namespace codec
