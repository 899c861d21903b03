// Scans are counted by reading markers; the entropy-coded data between them
// is passed over here without decoding (T.81 B.1.1.5: inside it, 0xFF is
// followed by a stuffed zero or an RSTn, or is fill before a marker).
#include "cli/scan_counter.h"

namespace cli {
namespace {

constexpr int kMarkerPrefix = 0xFF;
constexpr int kStuffedZero = 0x00;

// Next byte of the source, refilling as needed (the file source never suspends).
int nextByte(codec::DecompressSession* session) {
  codec::DataSource* src = session->source;
  while (src->bytesInBuffer == 0) src->fillInputBuffer(session);
  --src->bytesInBuffer;
  return *src->nextInputByte++;
}

// Passes over one scan's entropy-coded data and leaves the marker that ends
// it in unreadMarker.
void skipScanData(codec::DecompressSession* session) {
  for (;;) {
    if (nextByte(session) != kMarkerPrefix) continue;
    int code = nextByte(session);
    while (code == kMarkerPrefix) code = nextByte(session);
    if (code == kStuffedZero || (code >= codec::kRST0 && code <= codec::kRST7)) continue;
    session->unreadMarker = code;
    return;
  }
}

} // namespace

int countScans(codec::DecompressSession* session) {
  int scans = 1;
  for (;;) {
    skipScanData(session);
    switch (session->markerReader->readMarkers(session)) {
      case codec::kReachedSos:
        if (session->compsInScan > 0) ++scans;
        break;
      case codec::kReachedEoi:
        return scans;
      default:
        return scans; // the file source never suspends
    }
  }
}

} // namespace cli
