// SPDX-License-Identifier: MIT
// Frame and scan headers, restart interval and the LSE colour transform
// (T.81 B.2.2, B.2.3, B.2.4.4). Each parser reads on a local copy of the
// source position and commits it only when its segment is complete.
#include <algorithm>

#include "codec/common/memory_manager.h"
#include "codec/decoder/marker_input.h"
#include "codec/decoder/marker_segments.h"

namespace codec {
namespace {

constexpr int kSofFixedLength = 8;  // length word, P, Y, X, Nf (T.81 B.2.2)
constexpr int kSofBytesPerComp = 3; // Ci, Hi|Vi, Tqi
constexpr int kSosFixedLength = 6;  // length word, Ns, Ss, Se, Ah|Al (T.81 B.2.3)
constexpr int kSosBytesPerComp = 2; // Csj, Tdj|Taj
constexpr int kDriLength = 4;       // length word and Ri (T.81 B.2.4.4)

// An identifier that repeats one of ids[0..count-1] is replaced by one more
// than the largest of them, so that every component stays addressable.
int uniqueId(int id, const int* ids, int count) {
  bool repeated = std::find(ids, ids + count, id) != ids + count;
  if (!repeated) return id;
  return *std::max_element(ids, ids + count) + 1;
}

} // namespace

// Frame header (T.81 B.2.2).
bool readSof(DecompressSession* session, bool isBaseline, bool isProgressive, bool isArith) {
  MarkerReader* reader = session->markerReader;
  session->isBaseline = isBaseline;
  session->progressiveMode = isProgressive;
  session->arithCode = isArith;

  MarkerInput in(session);
  int length = 0, precision = 0, height = 0, width = 0, count = 0;
  if (!in.word(length) || !in.byte(precision) || !in.word(height) || !in.word(width) || !in.byte(count)) {
    return false;
  }
  session->dataPrecision = precision;
  session->imageHeight = static_cast<uint32_t>(height);
  session->imageWidth = static_cast<uint32_t>(width);
  session->componentCount = count;
  trace(session, 1, kTraceSof, {session->unreadMarker, width, height, count});

  if (reader->sawSOF) fatal(session, kSofDuplicate);
  if (height == 0 || width == 0 || count <= 0) fatal(session, kEmptyImage);
  if (length != kSofFixedLength + count * kSofBytesPerComp) fatal(session, kBadLength);

  if (session->components == nullptr) {
    session->components = static_cast<ComponentInfo*>(
        session->memory->allocSmall(session, kPoolImage, sizeof(ComponentInfo) * static_cast<size_t>(count)));
  }
  int ids[UINT8_MAX + 1];
  for (int i = 0; i < count; ++i) {
    ComponentInfo* comp = &session->components[i];
    int id = 0, sampling = 0, quantNo = 0;
    if (!in.byte(id) || !in.byte(sampling) || !in.byte(quantNo)) return false;
    *comp = ComponentInfo{};
    comp->componentId = uniqueId(id, ids, i);
    ids[i] = comp->componentId;
    comp->componentIndex = i;
    comp->hSampling = sampling >> 4;
    comp->vSampling = sampling & 0x0F;
    comp->quantTableNo = quantNo;
    trace(session, 1, kTraceSofComponent, {comp->componentId, comp->hSampling, comp->vSampling, quantNo});
  }
  reader->sawSOF = true;
  in.commit();
  return true;
}

// Scan header (T.81 B.2.3); a scan with no components (a pseudo scan) is
// accepted in progressive frames only.
bool readSos(DecompressSession* session) {
  if (!session->markerReader->sawSOF) fatalText(session, kSofBeforeMarker, "SOS");
  MarkerInput in(session);
  int length = 0, count = 0;
  if (!in.word(length) || !in.byte(count)) return false;
  trace(session, 1, kTraceSos, {count});
  if (length != kSosFixedLength + count * kSosBytesPerComp || count > kMaxCompsInScan ||
      (count == 0 && !session->progressiveMode)) {
    fatal(session, kBadLength);
  }
  session->compsInScan = count;

  int ids[kMaxCompsInScan];
  for (int i = 0; i < count; ++i) {
    int id = 0, tables = 0;
    if (!in.byte(id)) return false;
    id = uniqueId(id, ids, i);
    ids[i] = id;
    ComponentInfo* comp = nullptr;
    for (int c = 0; c < session->componentCount; ++c) {
      if (session->components[c].componentId == id) {
        comp = &session->components[c];
        break;
      }
    }
    if (comp == nullptr) fatal(session, kBadComponentId, {id});
    session->curCompInfo[i] = comp;
    if (!in.byte(tables)) return false;
    comp->dcTableNo = tables >> 4;
    comp->acTableNo = tables & 0x0F;
    trace(session, 1, kTraceSosComponent, {id, comp->dcTableNo, comp->acTableNo});
  }

  int ss = 0, se = 0, approx = 0;
  if (!in.byte(ss) || !in.byte(se) || !in.byte(approx)) return false;
  session->Ss = ss;
  session->Se = se;
  session->Ah = approx >> 4;
  session->Al = approx & 0x0F;
  trace(session, 1, kTraceSosParams, {ss, se, session->Ah, session->Al});

  session->markerReader->nextRestartNum = 0;
  if (count > 0 && ++session->inputScanNumber > kMaxScans) fatal(session, kTooManyScans, {kMaxScans});
  in.commit();
  return true;
}

// Restart interval (T.81 B.2.4.4).
bool readDri(DecompressSession* session) {
  MarkerInput in(session);
  int length = 0, interval = 0;
  if (!in.word(length)) return false;
  if (length != kDriLength) fatal(session, kBadLength);
  if (!in.word(interval)) return false;
  trace(session, 1, kTraceDri, {interval});
  session->restartInterval = static_cast<uint32_t>(interval);
  in.commit();
  return true;
}

// LSE carrying the one inverse colour transform supported: subtract green
// (green is frame component 1, red 0 and blue 2). Any other form is refused.
bool readLse(DecompressSession* session) {
  constexpr int kLseLength = 0x18;        // the whole segment of the fixed form
  constexpr int kColorTransformId = 0x0D; // LSE ID of an inverse colour transform
  constexpr int kMaxTransValue = 0xFF;    // MAXTRANS of 8-bit data
  constexpr int kTransformComps = 3;      // Nt
  constexpr int kShift = 0x80;            // the modular offset byte
  if (!session->markerReader->sawSOF) fatalText(session, kSofBeforeMarker, "LSE");
  MarkerInput in(session);
  int length = 0, id = 0;
  if (!in.word(length)) return false;
  if (length != kLseLength) fatal(session, kBadLength);
  if (!in.byte(id)) return false;
  if (id != kColorTransformId) fatal(session, kUnknownMarker, {kLSE});
  if (session->componentCount < kTransformComps) fatal(session, kConversionNotSupported);

  struct Field {
    bool isWord; // 16-bit or 8-bit field
    int value;   // required value
  };
  const ComponentInfo* comps = session->components;
  const Field fields[] = {
      {true, kMaxTransValue},
      {false, kTransformComps},
      {false, comps[1].componentId},
      {false, comps[0].componentId},
      {false, comps[2].componentId},
      {false, kShift},
      {true, 0},
      {true, 0},
      {false, 0},
      {true, 1},
      {true, 0},
      {false, 0},
      {true, 1},
      {true, 0},
  };
  for (const Field& field : fields) {
    int value = 0;
    if (!(field.isWord ? in.word(value) : in.byte(value))) return false;
    if (value != field.value) fatal(session, kConversionNotSupported);
  }
  session->colorTransform = 1;
  in.commit();
  return true;
}

} // namespace codec
