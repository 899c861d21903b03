// SPDX-License-Identifier: MIT
// Progressive scan bookkeeping of the entropy decoders (T.81 G.1.1.1).
#include "codec/decoder/scan_progression.h"

#include "codec/common/error_manager.h"
#include "codec/common/memory_manager.h"

namespace codec {

namespace {

// Largest Al accepted; a larger shift is rejected as a bad progression.
constexpr int kMaxAl = 13;       // largest successive-approximation shift accepted
constexpr int kNotYetCoded = -1; // coefBits entry of a coefficient no scan has brought

} // namespace

void initCoefBits(DecompressSession* session) {
  // sizeof(*coefBits) is one row of kDctSize2 ints, so this reserves one row per component.
  const size_t size = static_cast<size_t>(session->componentCount) * sizeof(*session->coefBits);
  session->coefBits = static_cast<int(*)[kDctSize2]>(session->memory->allocSmall(session, kPoolImage, size));
  for (int c = 0; c < session->componentCount; ++c) {
    for (int k = 0; k < kDctSize2; ++k) {
      session->coefBits[c][k] = kNotYetCoded;
    }
  }
}

void checkProgressiveScan(DecompressSession* session) {
  const int ss = session->Ss;
  const int se = session->Se;
  const int ah = session->Ah;
  const int al = session->Al;
  bool bad = false;
  // A DC scan (Ss 0) must end at Se 0; an AC band must lie in Ss..limSe and cover a single
  // component.
  if (ss == 0) {
    bad = se != 0;
  } else {
    bad = se < ss || se > session->limSe || session->compsInScan != 1;
  }
  // A refinement lowers the shift by exactly one, so Ah 2 needs Al 1.
  if ((ah != 0 && al != ah - 1) || al > kMaxAl) {
    bad = true;
  }
  if (bad) {
    fatal(session, kBadProgression, {ss, se, ah, al});
  }
  for (int ci = 0; ci < session->compsInScan; ++ci) {
    const int c = session->curCompInfo[ci]->componentIndex;
    int* bits = session->coefBits[c];
    // An AC scan of a component whose DC has never been coded only warns.
    if (ss != 0 && bits[0] < 0) {
      warn(session, kWarnBogusProgression, {c, 0});
    }
    for (int k = ss; k <= se; ++k) {
      // An uncoded entry (-1) counts as 0, so a first scan (Ah 0) matches it; after a scan with Al
      // 2 the entry holds 2, and the next scan needs Ah 2.
      const int expected = bits[k] < 0 ? 0 : bits[k];
      if (ah != expected) {
        warn(session, kWarnBogusProgression, {c, k});
      }
      // Al is recorded even after a warning, so the next scan is checked against this one.
      bits[k] = al;
    }
  }
}

} // namespace codec
