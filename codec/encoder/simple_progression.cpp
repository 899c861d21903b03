// SPDX-License-Identifier: MIT
// A standard progressive scan script (T.81 G.1: spectral selection and
// successive approximation): DC first, low then high AC bands, refinements.
#include <algorithm>
#include <initializer_list>

#include "codec/common/memory_manager.h"
#include "codec/encoder/compress_params.h"

namespace codec {

namespace {

constexpr int kMinScriptSpace = 10; // entries a new script store holds at least
constexpr int kLastLowAc = 5;       // end of the first AC band
constexpr int kLastAc = 63;         // last coefficient of an 8x8 block

// Appends scans to a script under construction.
struct ScriptBuilder {
  ScanInfo* next; // next free entry

  void scan(std::initializer_list<int> comps, int Ss, int Se, int Ah, int Al) {
    ScanInfo& s = *next++;
    s.compsInScan = static_cast<int>(comps.size());
    int i = 0;
    for (int c : comps) s.componentIndex[i++] = c;
    s.Ss = Ss;
    s.Se = Se;
    s.Ah = Ah;
    s.Al = Al;
  }
  // One scan per component with the same band.
  void perComponent(int count, int Ss, int Se, int Ah, int Al) {
    for (int c = 0; c < count; c++) scan({c}, Ss, Se, Ah, Al);
  }
  // A DC scan: all components in one scan when they fit, else one scan each.
  void dc(int count, int Ah, int Al) {
    if (count > kMaxCompsInScan) {
      perComponent(count, 0, 0, Ah, Al);
      return;
    }
    ScanInfo& s = *next++;
    s.compsInScan = count;
    for (int c = 0; c < count; c++) s.componentIndex[c] = c;
    s.Ss = s.Se = 0;
    s.Ah = Ah;
    s.Al = Al;
  }
};

} // namespace

void simpleProgression(CompressSession* session) {
  requireState(session, kCStateStart);
  const int n = session->componentCount;
  const bool ycc = n == 3 && (session->jpegColorSpace == YCbCr || session->jpegColorSpace == YCbCr2);
  const int scans = ycc ? 10 : (n > kMaxCompsInScan ? 6 * n : 2 + 4 * n);
  if (session->scriptSpace == nullptr || session->scriptSpaceSize < scans) {
    session->scriptSpaceSize = std::max(scans, kMinScriptSpace);
    session->scriptSpace = static_cast<ScanInfo*>(
        session->memory->allocSmall(session, kPoolPermanent, sizeof(ScanInfo) * session->scriptSpaceSize));
  }
  ScriptBuilder b{session->scriptSpace};
  if (ycc) {
    b.dc(3, 0, 1);                    // initial DC scan
    b.scan({0}, 1, kLastLowAc, 0, 2); // low AC of luma first
    b.scan({2}, 1, kLastAc, 0, 1);    // chroma AC (Cr before Cb)
    b.scan({1}, 1, kLastAc, 0, 1);
    b.scan({0}, kLastLowAc + 1, kLastAc, 0, 2);
    b.scan({0}, 1, kLastAc, 2, 1); // luma AC refinement
    b.dc(3, 1, 0);                 // DC refinement
    b.scan({2}, 1, kLastAc, 1, 0); // final AC refinements
    b.scan({1}, 1, kLastAc, 1, 0);
    b.scan({0}, 1, kLastAc, 1, 0);
  } else {
    b.dc(n, 0, 1);
    b.perComponent(n, 1, kLastLowAc, 0, 2);
    b.perComponent(n, kLastLowAc + 1, kLastAc, 0, 2);
    b.perComponent(n, 1, kLastAc, 2, 1);
    b.dc(n, 1, 0);
    b.perComponent(n, 1, kLastAc, 1, 0);
  }
  session->scanScript = session->scriptSpace;
  session->scriptScanCount = scans;
}

} // namespace codec
