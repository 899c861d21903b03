// SPDX-License-Identifier: MIT
#include "huffman_harness.h"

#include "codec/common/memory_manager.h"

namespace testsupport {
namespace {

// Resets the window to empty; it runs at construction and after each flush by vectorEmpty.
void vectorInit(codec::CompressSession* session) {
  auto* dest = static_cast<VectorDestination*>(session->destination);
  dest->nextOutputByte = dest->window;
  dest->freeInBuffer = VectorDestination::kWindow;
}

// Counts every call; while refusals remain it returns false to simulate a suspending destination,
// otherwise it flushes the window.
bool vectorEmpty(codec::CompressSession* session) {
  auto* dest = static_cast<VectorDestination*>(session->destination);
  ++dest->emptyCalls;
  if (dest->refusals > 0) {
    --dest->refusals;
    return false;
  }
  // The whole window is appended rather than kWindow - freeInBuffer, so this relies on being
  // called only with the window full.
  dest->bytes.insert(dest->bytes.end(), dest->window, dest->window + VectorDestination::kWindow);
  vectorInit(session);
  return true;
}

// Termination keeps only the used part of the last window, through drain.
void vectorTerm(codec::CompressSession* session) { static_cast<VectorDestination*>(session->destination)->drain(); }

void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// The segment length is 2 + 1 + 16 + symbol count, e.g. 12 symbols give 31; the class sits in the
// high nibble, codeCounts is read from index 1 through 16.
void putDht(std::vector<uint8_t>& out, int tableClass, int slot, const codec::HuffTable& table) {
  int count = 0;
  for (int l = 1; l <= 16; ++l) count += table.codeCounts[l];
  out.push_back(0xFF);
  out.push_back(0xC4);
  put16(out, 2 + 1 + 16 + count);
  out.push_back(static_cast<uint8_t>(tableClass << 4 | slot));
  out.insert(out.end(), table.codeCounts + 1, table.codeCounts + 17);
  out.insert(out.end(), table.symbols, table.symbols + count);
}

} // namespace

// Appends only the bytes written so far and leaves the window empty, so drain can be called
// repeatedly.
void VectorDestination::drain() {
  bytes.insert(bytes.end(), window, window + (kWindow - freeInBuffer));
  nextOutputByte = window;
  freeInBuffer = kWindow;
}

// Maps each zigzag position to a natural index laid out kDctSize wide, even for n < 8; e.g. n = 2
// yields 0, 1, 8, 9 and then the padding.
std::vector<int> zigzagOrder(int n) {
  std::vector<int> result;
  // Walk the anti-diagonals, alternating direction (T.81 Figure 5).
  for (int d = 0; d <= 2 * (n - 1); ++d) {
    for (int i = 0; i <= d; ++i) {
      const int row = d % 2 == 0 ? d - i : i;
      const int col = d - row;
      // On the longer diagonals, cells outside the n x n block are skipped.
      if (row < n && col < n) result.push_back(row * codec::kDctSize + col);
    }
  }
  // Sixteen entries of 63 pad the table, so positions up to 16 past the last one still map inside
  // the block.
  for (int i = 0; i < 16; ++i) result.push_back(63);
  return result;
}

HuffmanHarness::HuffmanHarness(const std::vector<HarnessComponent>& components, int blockSize)
    : session(encoder.session) {
  auto* mem = session.memory;
  // Room for kMaxComponents is taken from the permanent pool, which the session releases.
  session.components = static_cast<codec::ComponentInfo*>(
      mem->allocSmall(&session, codec::kPoolPermanent, sizeof(codec::ComponentInfo) * codec::kMaxComponents));
  session.componentCount = static_cast<int>(components.size());
  for (size_t i = 0; i < components.size(); ++i) {
    codec::ComponentInfo& c = session.components[i];
    c = codec::ComponentInfo{};
    // Identifiers start at 1 while indexes start at 0.
    c.componentId = static_cast<int>(i) + 1;
    c.componentIndex = static_cast<int>(i);
    c.hSampling = components[i].hSampling;
    c.vSampling = components[i].vSampling;
    c.dcTableNo = components[i].dcTableNo;
    c.acTableNo = components[i].acTableNo;
    c.quantTableNo = components[i].quantTableNo;
  }
  session.blockSize = blockSize;
  // Sizes 2 to 7 use their own n x n order and a last index of n*n - 1 (e.g. 4 gives 15); 1 and 8
  // or more use the 8x8 order and 63.
  order = zigzagOrder(blockSize >= 8 || blockSize == 1 ? 8 : blockSize);
  session.naturalOrder = order.data();
  session.limSe = blockSize < 8 ? blockSize * blockSize - 1 : 63;
  destination.initDestination = vectorInit;
  destination.emptyOutputBuffer = vectorEmpty;
  destination.termDestination = vectorTerm;
  session.destination = &destination;
  // The window is prepared here directly, before the Huffman encoder is initialized.
  vectorInit(&session);
  codec::initHuffmanEncoder(&session);
  // The default scan is component 0 alone over the whole spectrum with no approximation bits.
  setScan({0}, 0, session.limSe, 0, 0);
}

void HuffmanHarness::setScan(const std::vector<int>& componentIndexes, int Ss, int Se, int Ah, int Al) {
  session.compsInScan = static_cast<int>(componentIndexes.size());
  session.blocksInMcu = 0;
  for (size_t ci = 0; ci < componentIndexes.size(); ++ci) {
    codec::ComponentInfo* comp = &session.components[componentIndexes[ci]];
    session.curCompInfo[ci] = comp;
    // A single-component scan has one block per MCU whatever the sampling; an interleaved one adds
    // h*v per component, e.g. 2x2 and 1x1 give membership 0, 0, 0, 0, 1.
    const int blocks = componentIndexes.size() == 1 ? 1 : comp->hSampling * comp->vSampling;
    for (int b = 0; b < blocks; ++b) session.mcuMembership[session.blocksInMcu++] = static_cast<int>(ci);
  }
  session.Ss = Ss;
  session.Se = Se;
  session.Ah = Ah;
  session.Al = Al;
  // Progressive mode is sticky: one progressive scan makes file() write SOF2 for every scan.
  session.progressiveMode = session.progressiveMode || Ss != 0 || Se != session.limSe || Ah != 0 || Al != 0;
}

void HuffmanHarness::runPass(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool gatherStatistics) {
  codec::EntropyEncoder* enc = session.entropyEncoder;
  enc->startPass(&session, gatherStatistics);
  for (const auto& mcu : mcus) {
    // The MCU is copied because encodeMcu takes a mutable array.
    std::vector<codec::CoefBlock*> blocks = mcu;
    // A refusal from vectorEmpty surfaces here as a CodecError with kCantSuspend.
    if (!enc->encodeMcu(&session, blocks.data())) throw CodecError(codec::kCantSuspend, "suspended");
  }
  enc->finishPass(&session);
}

std::vector<uint8_t> HuffmanHarness::encode(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool optimize) {
  // With optimize, a statistics pass runs first so finishPass can build tables; then any bytes it
  // produced, and those of earlier scans, are dropped by the clear.
  if (optimize) runPass(mcus, true);
  destination.drain();
  destination.bytes.clear();
  runPass(mcus, false);
  destination.drain();
  return destination.bytes;
}

void HuffmanHarness::encodeScan(const std::vector<std::vector<codec::CoefBlock*>>& mcus, bool optimize) {
  CodedScan scan;
  scan.Ss = session.Ss;
  scan.Se = session.Se;
  scan.Ah = session.Ah;
  scan.Al = session.Al;
  scan.data = encode(mcus, optimize);
  for (int ci = 0; ci < session.compsInScan; ++ci) {
    const codec::ComponentInfo* comp = session.curCompInfo[ci];
    scan.components.push_back(comp->componentIndex);
    // Tables are copied by value as they stand now; DC tables only for DC first scans (Ss 0, Ah
    // 0), AC tables only when the scan covers AC (Se != 0).
    if (scan.Ss == 0 && scan.Ah == 0 && session.dcHuffTables[comp->dcTableNo] != nullptr)
      scan.dcTables.emplace_back(comp->dcTableNo, *session.dcHuffTables[comp->dcTableNo]);
    if (scan.Se != 0 && session.acHuffTables[comp->acTableNo] != nullptr)
      scan.acTables.emplace_back(comp->acTableNo, *session.acHuffTables[comp->acTableNo]);
  }
  scans.push_back(scan);
}

std::vector<uint8_t> HuffmanHarness::file(int width, int height) const {
  std::vector<uint8_t> out = {0xFF, 0xD8};
  std::vector<std::array<uint16_t, 64>> tables = quantTables;
  // With no tables given, one all-zero table is written, which the loop turns into all ones.
  if (tables.empty()) tables.push_back({});
  const std::vector<int> zigzag = zigzagOrder(8);
  for (size_t slot = 0; slot < tables.size(); ++slot) {
    out.push_back(0xFF);
    out.push_back(0xDB);
    put16(out, 2 + 65);
    out.push_back(static_cast<uint8_t>(slot));
    for (int k = 0; k < 64; ++k) {
      // Tables are kept in natural order, while DQT stores them in zigzag order with 8-bit steps;
      // a zero step is written as 1.
      const uint16_t step = tables[slot][zigzag[k]];
      out.push_back(static_cast<uint8_t>(step == 0 ? 1 : step));
    }
  }
  out.push_back(0xFF);
  out.push_back(session.progressiveMode ? 0xC2 : 0xC0);
  // The SOF length is 8 plus 3 per component, at 8-bit precision with height before width.
  put16(out, 8 + 3 * session.componentCount);
  out.push_back(8);
  put16(out, height);
  put16(out, width);
  out.push_back(static_cast<uint8_t>(session.componentCount));
  for (int i = 0; i < session.componentCount; ++i) {
    const codec::ComponentInfo& c = session.components[i];
    out.push_back(static_cast<uint8_t>(c.componentId));
    out.push_back(static_cast<uint8_t>(c.hSampling << 4 | c.vSampling));
    out.push_back(static_cast<uint8_t>(c.quantTableNo));
  }
  for (const CodedScan& scan : scans) {
    // Each scan's own DHT segments are written just before its SOS.
    for (const auto& [slot, table] : scan.dcTables) putDht(out, 0, slot, table);
    for (const auto& [slot, table] : scan.acTables) putDht(out, 1, slot, table);
    out.push_back(0xFF);
    out.push_back(0xDA);
    // The SOS length is 6 plus 2 per component in the scan.
    put16(out, 6 + 2 * static_cast<int>(scan.components.size()));
    out.push_back(static_cast<uint8_t>(scan.components.size()));
    for (int index : scan.components) {
      const codec::ComponentInfo& c = session.components[index];
      out.push_back(static_cast<uint8_t>(c.componentId));
      out.push_back(static_cast<uint8_t>(c.dcTableNo << 4 | c.acTableNo));
    }
    out.push_back(static_cast<uint8_t>(scan.Ss));
    out.push_back(static_cast<uint8_t>(scan.Se));
    out.push_back(static_cast<uint8_t>(scan.Ah << 4 | scan.Al));
    out.insert(out.end(), scan.data.begin(), scan.data.end());
  }
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

BitString& BitString::add(const std::string& bits) {
  for (char c : bits) {
    // Characters other than 0 and 1 are skipped, so groups may be separated by spaces.
    if (c != '0' && c != '1') continue;
    pending += c;
    if (pending.size() == 8) {
      const auto byte = static_cast<uint8_t>(std::stoi(pending, nullptr, 2));
      done.push_back(byte);
      // A full 0xFF byte is followed by a stuffed 0x00, e.g. "1111 1111" gives FF 00.
      if (byte == 0xFF) done.push_back(0x00);
      pending.clear();
    }
  }
  return *this;
}

BitString& BitString::add(uint32_t value, int size) {
  std::string bits;
  // The value is written most significant bit first in exactly size bits, e.g. 5 with size 4 gives
  // "0101".
  for (int i = size - 1; i >= 0; --i) bits += ((value >> i) & 1) != 0 ? '1' : '0';
  return add(bits);
}

BitString& BitString::addMarker(uint8_t code) {
  while (!pending.empty()) add("1");
  done.push_back(0xFF);
  done.push_back(code);
  return *this;
}

std::vector<uint8_t> BitString::bytes() const {
  // Padding a copy leaves this builder free to keep appending bits.
  BitString copy = *this;
  while (!copy.pending.empty()) copy.add("1");
  return copy.done;
}

// Rebuilds canonical codes: codes of one length are consecutive and shift left when the length
// grows, e.g. two 2-bit codes 00 and 01, then the next 3-bit code 100; an absent symbol gives "".
std::string codeOf(const codec::HuffTable& table, int symbol) {
  uint32_t code = 0;
  int position = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < table.codeCounts[length]; ++i, ++position, ++code) {
      if (table.symbols[position] == symbol) {
        std::string bits;
        for (int b = length - 1; b >= 0; --b) bits += ((code >> b) & 1) != 0 ? '1' : '0';
        return bits;
      }
    }
    code <<= 1;
  }
  return "";
}

} // namespace testsupport
