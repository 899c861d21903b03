// Arithmetic entropy decoder: creation, scan start, restart processing
// (T.81 Annex D.2, F.2.4 and G.2). The MCU variants are in arith_decoder_mcu.cpp.
#include "codec/decoder/arith_decoder.h"

#include <cstring>

#include "codec/common/arith_qe_table.h"
#include "codec/common/memory_manager.h"

namespace codec {

namespace {

constexpr int kMaxAl = 13; // largest successive-approximation shift accepted

ArithDecoder* decoderOf(DecompressSession* session) {
  return static_cast<ArithDecoder*>(session->entropyDecoder);
}

// Raw input for the coder core; the decoder cannot suspend.
int readSourceByte(void* context) {
  auto* session = static_cast<DecompressSession*>(context);
  DataSource* source = session->source;
  while (source->bytesInBuffer == 0) {
    if (!source->fillInputBuffer(session)) {
      fatal(session, kCantSuspend);
    }
  }
  --source->bytesInBuffer;
  return *source->nextInputByte++;
}

bool scanCodesDc(const DecompressSession* session) {
  return !session->progressiveMode || (session->Ss == 0 && session->Ah == 0);
}

bool scanCodesAc(const DecompressSession* session) {
  return session->progressiveMode ? session->Ss != 0 : session->limSe != 0;
}

uint8_t* zeroedStats(DecompressSession* session, uint8_t*& stats, size_t size) {
  if (stats == nullptr) {
    stats = static_cast<uint8_t*>(session->memory->allocSmall(session, kPoolImage, size));
  }
  std::memset(stats, 0, size);
  return stats;
}

// Clears the statistics, DC predictions and registers of every scan component:
// the state at a scan start and after each restart marker.
void resetScanState(DecompressSession* session, ArithDecoder* decoder) {
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session)) {
      zeroedStats(session, decoder->dcStats[comp->dcTableNo], kArithDcStatBins);
      decoder->lastDcVal[ci] = 0;
      decoder->dcContext[ci] = 0;
    }
    if (scanCodesAc(session)) {
      zeroedStats(session, decoder->acStats[comp->acTableNo], kArithAcStatBins);
    }
  }
  arithDecoderReset(&decoder->coder);
  decoder->dataError = false;
  decoder->restartsToGo = session->restartInterval;
}

// T.81 G.1.1.1.1-G.1.1.1.3: scan parameter checks and the per-coefficient
// record of successive approximation.
void checkProgression(DecompressSession* session) {
  const int ss = session->Ss;
  const int se = session->Se;
  const int ah = session->Ah;
  const int al = session->Al;
  bool bad = false;
  if (ss == 0) {
    bad = se != 0;
  } else {
    bad = se < ss || se > session->limSe || session->compsInScan != 1;
  }
  if ((ah != 0 && al != ah - 1) || al > kMaxAl) {
    bad = true;
  }
  if (bad) {
    fatal(session, kBadProgression, {ss, se, ah, al});
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const int c = session->curCompInfo[ci]->componentIndex;
    int* bits = session->coefBits[c];
    if (ss != 0 && bits[0] < 0) {
      warn(session, kWarnBogusProgression, {c, 0});
    }
    for (int k = ss; k <= se; ++k) {
      const int expected = bits[k] < 0 ? 0 : bits[k];
      if (ah != expected) {
        warn(session, kWarnBogusProgression, {c, k});
      }
      bits[k] = al;
    }
  }
}

// Picks the decodeMcu variant (T.81 G.1.1: by Ss and Ah).
using DecodeMcuFn = bool (*)(DecompressSession*, CoefBlock**);
DecodeMcuFn progressiveVariant(const DecompressSession* session) {
  if (session->Ss == 0) {
    return session->Ah == 0 ? arithDecodeMcuDcFirst : arithDecodeMcuDcRefine;
  }
  return session->Ah == 0 ? arithDecodeMcuAcFirst : arithDecodeMcuAcRefine;
}

void startPass(DecompressSession* session) {
  ArithDecoder* decoder = decoderOf(session);
  if (session->progressiveMode) {
    checkProgression(session);
    decoder->decodeMcu = progressiveVariant(session);
  } else {
    if (session->Ss != 0 || session->Ah != 0 || session->Al != 0 ||
        (session->Se < kDctSize2 && session->Se != session->limSe)) {
      warn(session, kWarnNotSequential);
    }
    decoder->decodeMcu = arithDecodeMcuSequential;
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const ComponentInfo* comp = session->curCompInfo[ci];
    if (scanCodesDc(session) && (comp->dcTableNo < 0 || comp->dcTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->dcTableNo});
    }
    if (scanCodesAc(session) && (comp->acTableNo < 0 || comp->acTableNo >= kNumArithTables)) {
      fatal(session, kNoArithTable, {comp->acTableNo});
    }
  }
  resetScanState(session, decoder);
}

void finishPass(DecompressSession*) {}

} // namespace

bool arithBeginMcu(DecompressSession* session, ArithDecoder* decoder) {
  if (session->restartInterval != 0) {
    if (decoder->restartsToGo == 0) {
      if (!session->markerReader->readRestartMarker(session)) {
        fatal(session, kCantSuspend);
      }
      resetScanState(session, decoder);
    }
    --decoder->restartsToGo;
  }
  return !decoder->dataError;
}

void arithDataError(DecompressSession* session, ArithDecoder* decoder) {
  warn(session, kWarnArithBadCode);
  decoder->dataError = true;
}

void initArithDecoder(DecompressSession* session) {
  auto* decoder = static_cast<ArithDecoder*>(
      session->memory->allocSmall(session, kPoolImage, sizeof(ArithDecoder)));
  *decoder = ArithDecoder{};
  session->entropyDecoder = decoder;
  decoder->startPass = startPass;
  decoder->decodeMcu = arithDecodeMcuSequential;
  decoder->finishPass = finishPass;
  decoder->coder.source = readSourceByte;
  decoder->coder.sourceContext = session;
  decoder->coder.unreadMarker = &session->unreadMarker;
  decoder->fixedBin[0] = kArithFixedState;
  if (session->progressiveMode) {
    const size_t size = static_cast<size_t>(session->componentCount) * sizeof(*session->coefBits);
    session->coefBits = static_cast<int(*)[kDctSize2]>(session->memory->allocSmall(session, kPoolImage, size));
    for (int c = 0; c < session->componentCount; ++c) {
      for (int k = 0; k < kDctSize2; ++k) {
        session->coefBits[c][k] = -1;
      }
    }
  }
}

} // namespace codec
