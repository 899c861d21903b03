// SPDX-License-Identifier: MIT
// The marker reader: finds markers in the datastream and hands each to its
// segment parser (T.81 Annex B), reads restart markers for the entropy
// decoders and recovers from lost ones.
#include "codec/common/memory_manager.h"
#include "codec/decoder/marker_input.h"
#include "codec/decoder/marker_segments.h"

namespace codec {
namespace {

constexpr int kMarkerPrefix = 0xFF;   // every marker starts with it (T.81 B.1.1.2)
constexpr int kStuffedZero = 0x00;    // 0xFF 0x00 is entropy-coded data (T.81 F.1.2.3)
constexpr int kNumRestartNumbers = 8; // RST0..RST7
constexpr int kDefaultDcL = 0;        // T.81 F.1.4.4.1.4: conditioning defaults
constexpr int kDefaultDcU = 1;
constexpr int kDefaultAcK = 5;
constexpr int kNumAppMarkers = 16; // APP0..APP15

// SOI (T.81 B.2.1): starts a datastream and resets what it may define.
void processSoi(DecompressSession* session) {
  trace(session, 1, kTraceSoi);
  if (session->markerReader->sawSOI) fatal(session, kSoiDuplicate);
  for (int i = 0; i < kNumArithTables; ++i) {
    session->arithDcL[i] = kDefaultDcL;
    session->arithDcU[i] = kDefaultDcU;
    session->arithAcK[i] = kDefaultAcK;
  }
  session->restartInterval = 0;
  session->jpegColorSpace = Unknown;
  session->colorTransform = 0;
  session->ccir601Sampling = false;
  session->sawJfifMarker = false;
  session->jfifMajor = 1;
  session->jfifMinor = 1;
  session->densityUnit = 0;
  session->xDensity = 1;
  session->yDensity = 1;
  session->sawAdobeMarker = false;
  session->adobeTransform = 0;
  session->markerReader->sawSOI = true;
}

// Result of one handled marker: suspended, go on reading, or give 1 / 2.
enum class Step { Suspend, Continue, Scan, End };

Step dispatchMarker(DecompressSession* session) {
  MarkerReader* reader = session->markerReader;
  const int marker = session->unreadMarker;
  auto ok = [](bool done) { return done ? Step::Continue : Step::Suspend; };
  switch (marker) {
    case kSOI: processSoi(session); return Step::Continue;
    case kSOF0: return ok(readSof(session, true, false, false));
    case kSOF1: return ok(readSof(session, false, false, false));
    case kSOF2: return ok(readSof(session, false, true, false));
    case kSOF9: return ok(readSof(session, false, false, true));
    case kSOF10: return ok(readSof(session, false, true, true));
    case kSOF3:
    case kSOF5:
    case kSOF6:
    case kSOF7:
    case kJPG:
    case kSOF11:
    case kSOF13:
    case kSOF14:
    case kSOF15: fatal(session, kSofUnsupported, {marker});
    case kDHT: return ok(readDht(session));
    case kDAC: return ok(readDac(session));
    case kDQT: return ok(readDqt(session));
    case kDRI: return ok(readDri(session));
    case kDNL: return ok(skipVariable(session));
    case kLSE: return ok(readLse(session));
    case kCOM: return ok(reader->processCom(session));
    case kSOS: return readSos(session) ? Step::Scan : Step::Suspend;
    case kEOI: trace(session, 1, kTraceEoi); return Step::End;
    case kTEM: trace(session, 1, kTraceParmlessMarker, {marker}); return Step::Continue;
    default: break;
  }
  if (marker >= kAPP0 && marker <= kAPP15) return ok(reader->processApp[marker - kAPP0](session));
  if (marker >= kRST0 && marker <= kRST7) {
    trace(session, 1, kTraceParmlessMarker, {marker});
    return Step::Continue;
  }
  fatal(session, kUnknownMarker, {marker});
}

// T.81 B.1.1.3: 0 suspended, 1 SOS read, 2 EOI read.
int readMarkers(DecompressSession* session) {
  for (;;) {
    if (session->unreadMarker == 0) {
      bool found = session->markerReader->sawSOI ? readNextMarker(session) : readFirstMarker(session);
      if (!found) return kSuspended;
    }
    Step step = dispatchMarker(session);
    if (step == Step::Suspend) return kSuspended;
    session->unreadMarker = 0;
    if (step == Step::Scan) return kReachedSos;
    if (step == Step::End) return kReachedEoi;
  }
}

// Called by the entropy decoders at the end of each restart interval (T.81 F.2.2.5).
bool readRestartMarker(DecompressSession* session) {
  MarkerReader* reader = session->markerReader;
  if (session->unreadMarker == 0 && !readNextMarker(session)) return false;
  if (session->unreadMarker == kRST0 + reader->nextRestartNum) {
    trace(session, 3, kTraceRst, {reader->nextRestartNum});
    session->unreadMarker = 0;
  } else if (!session->source->resyncToRestart(session, reader->nextRestartNum)) {
    return false;
  }
  reader->nextRestartNum = (reader->nextRestartNum + 1) % kNumRestartNumbers;
  return true;
}

void resetMarkerReader(DecompressSession* session) {
  MarkerReader* reader = session->markerReader;
  session->components = nullptr;
  session->inputScanNumber = 0;
  session->unreadMarker = 0;
  reader->sawSOI = false;
  reader->sawSOF = false;
  reader->discardedBytes = 0;
  reader->curMarker = nullptr;
}

} // namespace

// The first two bytes must be SOI (T.81 B.2.1).
bool readFirstMarker(DecompressSession* session) {
  MarkerInput in(session);
  int c1 = 0;
  int c2 = 0;
  if (!in.byte(c1) || !in.byte(c2)) return false;
  if (c1 != kMarkerPrefix || c2 != kSOI) fatal(session, kNoSoi, {c1, c2});
  session->unreadMarker = c2;
  in.commit();
  return true;
}

// Skips to the next marker (T.81 B.1.1.2): fill bytes are free, anything else
// is counted and reported once. Each discarded byte is committed at once.
bool readNextMarker(DecompressSession* session) {
  MarkerReader* reader = session->markerReader;
  MarkerInput in(session);
  int c = 0;
  for (;;) {
    if (!in.byte(c)) return false;
    while (c != kMarkerPrefix) {
      reader->discardedBytes++;
      in.commit();
      if (!in.byte(c)) return false;
    }
    do {
      if (!in.byte(c)) return false;
    } while (c == kMarkerPrefix);
    if (c != kStuffedZero) break;
    reader->discardedBytes += 2;
    in.commit();
  }
  if (reader->discardedBytes != 0) {
    warn(session, kWarnExtraneousData, {static_cast<int>(reader->discardedBytes), c});
    reader->discardedBytes = 0;
  }
  session->unreadMarker = c;
  in.commit();
  return true;
}

void initMarkerReader(DecompressSession* session) {
  auto* reader = static_cast<MarkerReader*>(session->memory->allocSmall(session, kPoolPermanent, sizeof(MarkerReader)));
  session->markerReader = reader;
  reader->resetMarkerReader = resetMarkerReader;
  reader->readMarkers = readMarkers;
  reader->readRestartMarker = readRestartMarker;
  reader->nextRestartNum = 0;
  reader->bytesRead = 0;
  reader->processCom = skipVariable;
  reader->lengthLimitCom = 0;
  for (int i = 0; i < kNumAppMarkers; ++i) {
    reader->processApp[i] = skipVariable;
    reader->lengthLimitApp[i] = 0;
  }
  reader->processApp[kAPP0 - kAPP0] = examineAppMarker;
  reader->processApp[kAPP14 - kAPP0] = examineAppMarker;
  resetMarkerReader(session);
}

// Recovery after a missing restart marker: the marker found is in
// unreadMarker, `desired` is the expected RSTn number.
bool defaultResyncToRestart(DecompressSession* session, int desired) {
  enum Action { kDiscard = 1, kSearch = 2, kKeep = 3 };
  auto restart = [desired](int offset) { return kRST0 + (desired + offset + kNumRestartNumbers) % kNumRestartNumbers; };
  warn(session, kWarnMustResync, {session->unreadMarker, desired});
  for (;;) {
    const int marker = session->unreadMarker;
    Action action = kDiscard;
    if (marker < kSOF0) {
      action = kSearch; // not a valid marker
    } else if (marker < kRST0 || marker > kRST7) {
      action = kKeep; // a real marker: the interval is empty
    } else if (marker == restart(1) || marker == restart(2)) {
      action = kKeep; // a later restart: this interval was lost
    } else if (marker == restart(-1) || marker == restart(-2)) {
      action = kSearch; // an earlier restart: look further
    }
    trace(session, 4, kTraceRecoveryAction, {marker, action});
    switch (action) {
      case kDiscard: session->unreadMarker = 0; return true;
      case kKeep: return true;
      case kSearch:
        if (!readNextMarker(session)) return false;
        break;
    }
  }
}

// Chooses what happens to COM or APPn markers: kept up to `lengthLimit`
// bytes in markerList, or skipped (APP0/APP14 are always examined).
void saveMarkers(DecompressSession* session, int markerCode, uint32_t lengthLimit) {
  MarkerReader* reader = session->markerReader;
  constexpr uint32_t kJfifBytes = 14;  // APP0 bytes the JFIF examination needs
  constexpr uint32_t kAdobeBytes = 12; // APP14 bytes the Adobe examination needs
  long largest = session->memory->maxAllocChunk - static_cast<long>(sizeof(SavedMarker));
  if (largest >= 0 && static_cast<unsigned long>(lengthLimit) > static_cast<unsigned long>(largest)) {
    lengthLimit = static_cast<uint32_t>(largest);
  }
  MarkerProcessor routine = skipVariable;
  if (lengthLimit != 0) {
    routine = saveMarker;
    if (markerCode == kAPP0 && lengthLimit < kJfifBytes) lengthLimit = kJfifBytes;
    if (markerCode == kAPP14 && lengthLimit < kAdobeBytes) lengthLimit = kAdobeBytes;
  } else if (markerCode == kAPP0 || markerCode == kAPP14) {
    routine = examineAppMarker;
  }
  if (markerCode == kCOM) {
    reader->processCom = routine;
    reader->lengthLimitCom = lengthLimit;
  } else if (markerCode >= kAPP0 && markerCode <= kAPP15) {
    reader->processApp[markerCode - kAPP0] = routine;
    reader->lengthLimitApp[markerCode - kAPP0] = lengthLimit;
  } else {
    fatal(session, kUnknownMarker, {markerCode});
  }
}

void setMarkerProcessor(DecompressSession* session, int markerCode, MarkerProcessor routine) {
  MarkerReader* reader = session->markerReader;
  if (markerCode == kCOM) {
    reader->processCom = routine;
  } else if (markerCode >= kAPP0 && markerCode <= kAPP15) {
    reader->processApp[markerCode - kAPP0] = routine;
  } else {
    fatal(session, kUnknownMarker, {markerCode});
  }
}

} // namespace codec
