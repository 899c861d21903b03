// SPDX-License-Identifier: MIT
// Scan-script checks: T.81 G.1.1.1 (progressive band and successive
// approximation rules) and B.2.3 (components of a sequential scan).
#include <cstring>

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"
#include "codec/encoder/scan_script.h"

namespace codec {

namespace {

// The count is checked before the loop reads componentIndex, so a count above kMaxCompsInScan
// never indexes past that array.
constexpr int kLastCoef = kDctSize2 - 1; // last zig-zag index of an 8x8 block
constexpr int kMaxAl8Bit = 10;           // largest Ah/Al for 8-bit data
constexpr int kMaxAlHighPrecision = 13;  // largest Ah/Al for 12-bit data
constexpr int kNotSent = -1;             // no bit of this coefficient sent yet

// Component indexes in range and strictly ascending (message 20 otherwise).
void checkComponents(CompressSession* session, const ScanInfo& scan, int entry) {
  if (scan.compsInScan <= 0 || scan.compsInScan > kMaxCompsInScan)
    fatal(session, kComponentCount, {scan.compsInScan, kMaxCompsInScan});
  for (int i = 0; i < scan.compsInScan; i++) {
    const int index = scan.componentIndex[i];
    if (index < 0 || index >= session->componentCount) fatal(session, kBadScanScript, {entry});
    // Each index must be greater than the one before it: {0, 2} passes, while {2, 0} or {1, 1} is
    // fatal with the entry's 1-based number.
    if (i > 0 && index <= scan.componentIndex[i - 1]) fatal(session, kBadScanScript, {entry});
  }
}

// One progressive entry against the bits each coefficient has already had.
void checkProgressive(CompressSession* session, const ScanInfo& scan, int entry, int (*lastBit)[kDctSize2]) {
  // Any precision other than 8 gets the wider limit.
  const int maxAl = session->dataPrecision == 8 ? kMaxAl8Bit : kMaxAlHighPrecision;
  const int Ss = scan.Ss, Se = scan.Se, Ah = scan.Ah, Al = scan.Al;
  if (Ss < 0 || Ss > kLastCoef || Se < Ss || Se > kLastCoef || Ah < 0 || Ah > maxAl || Al < 0 || Al > maxAl)
    fatal(session, kBadProgScript, {entry});
  // A DC band (Ss 0) must also end at 0, and an AC band may hold only one component, while a DC
  // scan may interleave several.
  if (Ss == 0 ? Se != 0 : scan.compsInScan != 1) fatal(session, kBadProgScript, {entry});
  for (int i = 0; i < scan.compsInScan; i++) {
    int* bits = lastBit[scan.componentIndex[i]];
    // An AC band is refused for a component whose DC has not yet been sent.
    if (Ss != 0 && bits[0] == kNotSent) fatal(session, kBadProgScript, {entry});
    for (int k = Ss; k <= Se; k++) {
      // A coefficient's first scan must have Ah 0, and each later scan must refine it by exactly
      // one bit: after Al 2, the next scan needs Ah 2 and Al 1; bits[k] then records the new Al.
      if (bits[k] == kNotSent ? Ah != 0 : (Ah != bits[k] || Al != Ah - 1)) fatal(session, kBadProgScript, {entry});
      bits[k] = Al;
    }
  }
}

} // namespace

bool validateScanScript(CompressSession* session) {
  const int count = session->scriptScanCount;
  const ScanInfo* script = session->scanScript;
  if (count <= 0) fatal(session, kBadScanScript, {0});
  // The first entry decides the mode for the whole script: unless it covers the full band 0..63,
  // every entry is checked as progressive.
  const bool progressive = !(script[0].Ss == 0 && script[0].Se == kLastCoef);
  int lastBit[kMaxComponents][kDctSize2];
  bool sent[kMaxComponents] = {};
  for (auto& bits : lastBit)
    for (int& b : bits) b = kNotSent;
  for (int n = 1; n <= count; n++) {
    const ScanInfo& scan = script[n - 1];
    checkComponents(session, scan, n);
    if (progressive) {
      checkProgressive(session, scan, n, lastBit);
      continue;
    }
    // A sequential entry must carry the full band with no successive approximation, and each
    // component may appear in only one such entry.
    if (scan.Ss != 0 || scan.Se != kLastCoef || scan.Ah != 0 || scan.Al != 0) fatal(session, kBadProgScript, {n});
    for (int i = 0; i < scan.compsInScan; i++) {
      bool& was = sent[scan.componentIndex[i]];
      if (was) fatal(session, kBadScanScript, {n});
      was = true;
    }
  }
  for (int ci = 0; ci < session->componentCount; ci++) {
    // A progressive script counts as complete once each component's DC has been sent; AC bands
    // that were never sent do not make it fail.
    const bool complete = progressive ? lastBit[ci][0] != kNotSent : sent[ci];
    if (!complete) fatal(session, kMissingData);
  }
  return progressive;
}

int reduceScanScript(CompressSession* session, ScanInfo** reduced) {
  const int count = session->scriptScanCount;
  auto* copy = static_cast<ScanInfo*>(session->memory->allocSmall(session, kPoolImage, sizeof(ScanInfo) * count));
  int kept = 0;
  for (int n = 0; n < count; n++) {
    const ScanInfo& scan = session->scanScript[n];
    // With limSe 5, a band starting at 6 is dropped and a band 1..63 is cut to 1..5; the copy has
    // room for count entries, but only the kept ones are filled.
    if (scan.Ss > session->limSe) continue;
    copy[kept] = scan;
    if (copy[kept].Se > session->limSe) copy[kept].Se = session->limSe;
    kept++;
  }
  *reduced = copy;
  return kept;
}

} // namespace codec
