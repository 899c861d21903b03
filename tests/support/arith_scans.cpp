// SPDX-License-Identifier: MIT
#include "support/arith_scans.h"

#include <cstdlib>

#include "codec/common/memory_manager.h"
#include "codec/decoder/arith_decoder.h"
#include "codec/encoder/arith_encoder.h"
#include "support/codec_errors.h"

namespace testsupport {

namespace {

// Appended after each scan's data so that the decoder meets a marker at the end of its input, as
// it would in a file.
constexpr uint8_t kEoi[] = {0xFF, 0xD9};

// Fills the scan fields both session kinds share.
template <typename Session>
void setScan(Session& session, codec::ComponentInfo& comp, const ArithScan& scan) {
  // The component is reset, with 1x1 sampling, so that each block is a whole MCU.
  comp = codec::ComponentInfo{};
  comp.hSampling = comp.vSampling = 1;
  session.compsInScan = 1;
  session.curCompInfo[0] = &comp;
  session.blocksInMcu = 1;
  session.mcuMembership[0] = 0;
  session.Ss = scan.Ss;
  session.Se = scan.Se;
  session.Ah = scan.Ah;
  session.Al = scan.Al;
  session.blockSize = scan.blockSize;
  // limSe is the last coefficient index. Below size 8 it is blockSize² − 1, so 4 gives 15, and for
  // 8 and above it stays 63. The order table is chosen for limSe + 1 coefficients.
  session.limSe = scan.blockSize < 8 ? scan.blockSize * scan.blockSize - 1 : 63;
  session.naturalOrder = codec::naturalOrderForCount(session.limSe + 1);
  session.progressiveMode = scan.progressive;
  session.restartInterval = scan.restartInterval;
  // The conditioning values go to table 0 only.
  session.arithDcL[0] = static_cast<uint8_t>(scan.dcL);
  session.arithDcU[0] = static_cast<uint8_t>(scan.dcU);
  session.arithAcK[0] = static_cast<uint8_t>(scan.acK);
}

// Counts warnings and keeps their codes in the vector at clientData.
void recordWarning(codec::SessionCommon* session, int level) {
  // Only warnings are counted and have their codes kept, and other levels are ignored. clientData
  // must point at a std::vector<int>, as arithDecodeScans arranges.
  if (level == codec::kWarningLevel) {
    ++session->errorManager->numWarnings;
    static_cast<std::vector<int>*>(session->clientData)->push_back(session->errorManager->msgCode);
  }
}

} // namespace

std::vector<uint8_t> arithEncodeScan(const ArithScan& scan, const std::vector<Block>& blocks, ArithEncodeTrace* trace) {
  EncoderSession es;
  codec::CompressSession& session = es.session;
  codec::ComponentInfo comp{};
  setScan(session, comp, scan);
  uint8_t* buffer = nullptr;
  size_t size = 0;
  // The destination fills `buffer` and `size`. They are read only after termDestination, and the
  // buffer is released with std::free once copied.
  codec::memoryDestination(&session, &buffer, &size);
  session.destination->initDestination(&session);
  codec::initArithEncoder(&session);
  session.entropyEncoder->startPass(&session, false);
  for (const Block& block : blocks) {
    codec::CoefBlock coefs;
    // Each block is copied into a CoefBlock, and the encoder is handed a one-entry MCU pointing at
    // it.
    std::copy(block.begin(), block.end(), coefs);
    codec::CoefBlock* mcu[1] = {&coefs};
    session.entropyEncoder->encodeMcu(&session, mcu);
    if (trace != nullptr) {
      // Reading dcContext[0] after each block records the DC conditioning category that the next
      // block will use.
      trace->contexts.push_back(static_cast<codec::ArithEncoder*>(session.entropyEncoder)->dcContext[0]);
    }
  }
  // The AC statistics are read while the encoder is still live. They are null when the scan used
  // none, and then the trace's acBins stays empty.
  const uint8_t* acStats = static_cast<codec::ArithEncoder*>(session.entropyEncoder)->acStats[0];
  if (trace != nullptr && acStats != nullptr) {
    trace->acBins.assign(acStats, acStats + codec::kArithAcStatBins);
  }
  session.entropyEncoder->finishPass(&session);
  session.destination->termDestination(&session);
  std::vector<uint8_t> data(buffer, buffer + size);
  std::free(buffer);
  return data;
}

ArithDecodeOutcome arithDecodeScans(const std::vector<ArithScan>& scans, const std::vector<std::vector<uint8_t>>& data,
                                    std::vector<Block>& blocks) {
  DecoderSession ds;
  codec::DecompressSession& session = ds.session;
  codec::ComponentInfo comp{};
  ArithDecodeOutcome outcome;
  // Warnings are routed through recordWarning into outcome.warningCodes, and the count is kept in
  // ds.errors.
  ds.errors.emitMessage = recordWarning;
  session.clientData = &outcome.warningCodes;
  codec::initMarkerReader(&session);
  session.componentCount = 1;
  session.components = &comp;
  session.arithCode = true;
  // The first scan is set before initArithDecoder. `scans.at(0)` throws on an empty list.
  setScan(session, comp, scans.at(0));
  codec::initArithDecoder(&session);
  for (size_t s = 0; s < scans.size(); ++s) {
    // One decoder serves every scan in turn, as for a whole file. Only the scan fields are set
    // again, and the statistics are not reset here.
    setScan(session, comp, scans[s]);
    // The data is copied so that EOI can be appended without touching the caller's bytes.
    // `data.at` throws when there are fewer data entries than scans.
    std::vector<uint8_t> input = data.at(s);
    input.insert(input.end(), std::begin(kEoi), std::end(kEoi));
    codec::memorySource(&session, input.data(), input.size());
    // Each scan's data starts afresh, with no marker pending and restart numbering back at 0.
    session.unreadMarker = 0;
    session.markerReader->nextRestartNum = 0;
    session.entropyDecoder->startPass(&session);
    // The contexts are cleared at each scan, so only the last scan's remain.
    outcome.contexts.clear();
    for (Block& block : blocks) {
      codec::CoefBlock coefs;
      // The block's current coefficients go in and the decoded ones come back, so each scan builds
      // on the values left by earlier scans.
      std::copy(block.begin(), block.end(), coefs);
      codec::CoefBlock* mcu[1] = {&coefs};
      session.entropyDecoder->decodeMcu(&session, mcu);
      std::copy(std::begin(coefs), std::end(coefs), block.begin());
      outcome.contexts.push_back(static_cast<codec::ArithDecoder*>(session.entropyDecoder)->dcContext[0]);
    }
    session.entropyDecoder->finishPass(&session);
  }
  const uint8_t* acStats = static_cast<codec::ArithDecoder*>(session.entropyDecoder)->acStats[0];
  if (acStats != nullptr) {
    outcome.acBins.assign(acStats, acStats + codec::kArithAcStatBins);
  }
  outcome.warnings = ds.errors.numWarnings;
  return outcome;
}

} // namespace testsupport
