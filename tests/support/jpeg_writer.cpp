// SPDX-License-Identifier: MIT
#include "jpeg_writer.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

namespace testsupport {
namespace {

constexpr int kZrl = 0xF0; // sixteen zeros
// This is the longest run one EOBn symbol can code: EOB14 covers 16384 to 32767.
constexpr int kMaxEobRun = 0x7FFF;

// Each pair is (code length, number of codes of that length); lengths that are not listed keep a
// count of zero.
HuffSpec makeSpec(std::initializer_list<std::pair<int, int>> lengthCounts, std::vector<uint8_t> symbols) {
  HuffSpec spec;
  for (auto [length, count] : lengthCounts) spec.counts[length] = static_cast<uint8_t>(count);
  spec.symbols = std::move(symbols);
  return spec;
}

// Gives the number of bits in |value|, so 0 gives 0, -5 gives 3 and 1000 gives 10.
int category(int value) {
  int a = std::abs(value), s = 0;
  while (a != 0) {
    s++;
    a >>= 1;
  }
  return s;
}

void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Entropy coding of one scan, MCU by MCU.
class ScanEncoder {
 public:
  // The scan counts as progressive only when the frame marker is SOF2. For blocks larger than 8
  // the zigzag covers only the 8x8 corner, and for smaller ones just n*n positions.
  ScanEncoder(const CoefImage& image, const ScanSpec& scan, const WriteOptions& options, std::vector<uint8_t>& out)
      : scan_(scan),
        progressive_(options.sofMarker == 0xC2),
        sink_(out),
        dc_(options.dcSpec),
        ac_(options.acSpec),
        zigzag_(zigzagPositions(std::min(image.blockSize, 8))) {}

  // ci is the block's position within the scan, which indexes the DC predictors. A DC first scan
  // codes block[0] >> Al as a difference from the last value, while a DC refinement sends bit Al
  // raw: DC 37 with Al 1 codes 18, and the Al 0 refinement sends 1.
  void encodeBlock(int ci, const Block& block) {
    bool progressive = progressive_;
    if (!progressive || (scan_.Ss == 0 && scan_.Ah == 0)) {
      int dc = progressive ? block[0] >> scan_.Al : block[0];
      sink_.putValue(dc_, 0, dc - lastDc_[ci]);
      lastDc_[ci] = dc;
      if (!progressive) sequentialAc(block);
    } else if (scan_.Ss == 0) {
      sink_.put(static_cast<uint32_t>(block[0] >> scan_.Al) & 1u, 1);
    } else if (scan_.Ah == 0) {
      acFirst(block);
    } else {
      acRefine(block);
    }
  }

  // End of a restart interval or of the scan.
  void finishInterval() {
    flushEob();
    sink_.flush();
    lastDc_ = {};
  }

 private:
  // Zeros are counted in r, and each full 16 before a nonzero value becomes a ZRL. A run of 20
  // before a 3 gives one ZRL, then symbol 0x42 with bits 11. EOB (0x00) is sent only when the
  // block ends in zeros.
  void sequentialAc(const Block& block) {
    int r = 0;
    for (size_t k = 1; k < zigzag_.size(); k++) {
      int v = block[static_cast<size_t>(zigzag_[k])];
      if (v == 0) {
        r++;
        continue;
      }
      for (; r > 15; r -= 16) sink_.putSymbol(ac_, kZrl);
      sink_.putValue(ac_, r << 4, v);
      r = 0;
    }
    if (r > 0) sink_.putSymbol(ac_, 0x00);
  }

  // The magnitude is shifted before the sign is restored, so -5 with Al 1 codes -2. Any pending
  // EOB run goes out before a nonzero value, and a band that ends in zeros only lengthens the run.
  void acFirst(const Block& block) {
    int r = 0;
    for (int k = scan_.Ss; k <= scan_.Se; k++) {
      int v = block[static_cast<size_t>(zigzag_[static_cast<size_t>(k)])];
      int a = std::abs(v) >> scan_.Al;
      if (a == 0) {
        r++;
        continue;
      }
      flushEob();
      for (; r > 15; r -= 16) sink_.putSymbol(ac_, kZrl);
      sink_.putValue(ac_, r << 4, v < 0 ? -a : a);
      r = 0;
    }
    if (r > 0 && ++eobRun_ == kMaxEobRun) flushEob();
  }

  // T.81 G.1.2.3, with correction bits buffered until the next symbol.
  void acRefine(const Block& block) {
    int abs[64] = {};
    int eobPos = -1;
    for (int k = scan_.Ss; k <= scan_.Se; k++) {
      abs[k] = std::abs(block[static_cast<size_t>(zigzag_[static_cast<size_t>(k)])]) >> scan_.Al;
      if (abs[k] == 1) eobPos = k;
    }
    int r = 0;
    std::vector<int> corrections;
    for (int k = scan_.Ss; k <= scan_.Se; k++) {
      if (abs[k] == 0) {
        r++;
        continue;
      }
      // ZRLs are sent only while a newly nonzero coefficient still lies ahead; past eobPos, the
      // rest of the band goes into the EOB run. Corrections buffered so far follow each ZRL.
      while (r > 15 && k <= eobPos) {
        flushEob();
        sink_.putSymbol(ac_, kZrl);
        r -= 16;
        for (int bit : corrections) sink_.put(static_cast<uint32_t>(bit), 1);
        corrections.clear();
      }
      // Coefficients that were already nonzero do not count toward the zero run; their bit waits
      // for the next symbol.
      if (abs[k] > 1) {
        corrections.push_back(abs[k] & 1);
        continue;
      }
      flushEob();
      sink_.putSymbol(ac_, (r << 4) | 1);
      sink_.put(block[static_cast<size_t>(zigzag_[static_cast<size_t>(k)])] < 0 ? 0 : 1, 1);
      for (int bit : corrections) sink_.put(static_cast<uint32_t>(bit), 1);
      corrections.clear();
      r = 0;
    }
    // Trailing zeros or leftover corrections make this block part of the EOB run. Its correction
    // bits are queued in eobBits_ and written after the EOBn symbol.
    if (r > 0 || !corrections.empty()) {
      eobBits_.insert(eobBits_.end(), corrections.begin(), corrections.end());
      if (++eobRun_ == kMaxEobRun) flushEob();
    }
  }

  // Sends symbol r<<4 with r = category(run)-1, then the low r bits of run - 2^r: a run of 5 gives
  // r=2, symbol 0x20, bits 01. The queued correction bits come last.
  void flushEob() {
    if (eobRun_ == 0) return;
    int r = category(eobRun_) - 1;
    sink_.putSymbol(ac_, r << 4);
    if (r != 0) sink_.put(static_cast<uint32_t>(eobRun_ - (1 << r)), r);
    for (int bit : eobBits_) sink_.put(static_cast<uint32_t>(bit), 1);
    eobBits_.clear();
    eobRun_ = 0;
  }

  // This holds a reference, so the ScanSpec has to outlive the encoder.
  const ScanSpec& scan_;
  bool progressive_;
  BitSink sink_;
  HuffCodes dc_, ac_;
  std::vector<int> zigzag_;
  // There are four predictors, one per position in the scan, which allows at most four components
  // in a scan.
  std::array<int, 4> lastDc_{};
  int eobRun_ = 0;
  std::vector<int> eobBits_;
};

// Each component's selector byte puts tableNo in both the DC and the AC nibble. A single-component
// scan walks that component's own blocks, one per MCU. Interleaved scans use the image's MCU grid,
// e.g. width 100 with maxH 2 and n 8 gives 7 MCUs per row.
void writeScan(const CoefImage& image, const ScanSpec& scan, const WriteOptions& options, std::vector<uint8_t>& out) {
  const int restartInterval = options.restartInterval;
  std::vector<uint8_t> body{static_cast<uint8_t>(scan.comps.size())};
  for (int c : scan.comps) {
    body.push_back(static_cast<uint8_t>(image.components[static_cast<size_t>(c)].id));
    body.push_back(static_cast<uint8_t>(options.tableNo * 0x11));
  }
  body.push_back(static_cast<uint8_t>(scan.Ss));
  body.push_back(static_cast<uint8_t>(scan.Se));
  body.push_back(static_cast<uint8_t>((scan.Ah << 4) | scan.Al));
  putSegment(out, 0xDA, body);

  ScanEncoder encoder(image, scan, options, out);
  int maxH = 1, maxV = 1;
  for (const auto& c : image.components) {
    maxH = std::max(maxH, c.hSampling);
    maxV = std::max(maxV, c.vSampling);
  }
  uint32_t n = static_cast<uint32_t>(image.blockSize);
  uint32_t mcusPerRow, mcuRows;
  if (scan.comps.size() == 1) {
    const auto& c = image.components[static_cast<size_t>(scan.comps[0])];
    mcusPerRow = c.widthInBlocks;
    mcuRows = c.heightInBlocks;
  } else {
    mcusPerRow = (image.width + maxH * n - 1) / (maxH * n);
    mcuRows = (image.height + maxV * n - 1) / (maxV * n);
  }
  uint32_t mcuCount = 0, total = mcusPerRow * mcuRows;
  int restartNo = 0;
  for (uint32_t my = 0; my < mcuRows; my++) {
    for (uint32_t mx = 0; mx < mcusPerRow; mx++) {
      for (size_t ci = 0; ci < scan.comps.size(); ci++) {
        const auto& c = image.components[static_cast<size_t>(scan.comps[ci])];
        if (scan.comps.size() == 1) {
          encoder.encodeBlock(static_cast<int>(ci), c.at(my, mx));
          continue;
        }
        for (int y = 0; y < c.vSampling; y++) {
          for (int x = 0; x < c.hSampling; x++) {
            encoder.encodeBlock(static_cast<int>(ci), c.at(my * c.vSampling + y, mx * c.hSampling + x));
          }
        }
      }
      mcuCount++;
      // A restart marker follows every restartInterval MCUs except after the last MCU, and the RST
      // numbers cycle 0 to 7.
      if (restartInterval != 0 && mcuCount % restartInterval == 0 && mcuCount < total) {
        encoder.finishInterval();
        putMarker(out, 0xD0 + restartNo);
        restartNo = (restartNo + 1) % 8;
      }
    }
  }
  encoder.finishInterval();
}

} // namespace

// There are 2+3+3+3+3+2 = 16 codes, one for each DC category 0-15.
HuffSpec testDcTable() {
  std::vector<uint8_t> symbols;
  for (int s = 0; s < 16; s++) symbols.push_back(static_cast<uint8_t>(s));
  return makeSpec({{2, 2}, {3, 3}, {5, 3}, {7, 3}, {9, 3}, {12, 2}}, symbols);
}

// Eight common symbols get the shortest codes, then every other byte value follows in ascending
// order. That makes 256 symbols for counts totalling 4+4+8+32+32+64+64+48 = 256, so any run/size
// byte has a code.
HuffSpec testAcTable() {
  std::vector<uint8_t> symbols{0x00, 0x01, 0x02, 0x11, 0x03, 0x21, 0x12, 0x04};
  std::set<int> taken(symbols.begin(), symbols.end());
  for (int s = 0; s < 256; s++) {
    if (taken.count(s) == 0) symbols.push_back(static_cast<uint8_t>(s));
  }
  return makeSpec({{3, 4}, {5, 4}, {7, 8}, {8, 32}, {9, 32}, {10, 64}, {12, 64}, {16, 48}}, symbols);
}

// Canonical assignment: codes are consecutive within one length, and moving to the next length
// doubles the next code. For testDcTable, symbols 0 and 1 get 00 and 01, and symbol 2 gets 100.
HuffCodes::HuffCodes(const HuffSpec& spec) {
  uint32_t next = 0;
  size_t k = 0;
  for (int l = 1; l <= 16; l++) {
    for (int i = 0; i < spec.counts[static_cast<size_t>(l)] && k < spec.symbols.size(); i++, k++, next++) {
      code[spec.symbols[k]] = static_cast<uint16_t>(next);
      length[spec.symbols[k]] = static_cast<uint8_t>(l);
    }
    next <<= 1;
  }
}

// Appends the low `count` bits and emits whole bytes, high bits first. An 0xFF byte is followed by
// a stuffed 0x00 so that it cannot be read as a marker, and fewer than 8 bits stay in acc_
// afterwards.
void BitSink::put(uint32_t bits, int count) {
  if (count == 0) return;
  acc_ = (acc_ << count) | (bits & ((1u << count) - 1));
  pending_ += count;
  while (pending_ >= 8) {
    auto byte = static_cast<uint8_t>(acc_ >> (pending_ - 8));
    out_.push_back(byte);
    if (byte == 0xFF) out_.push_back(0x00);
    pending_ -= 8;
  }
  acc_ &= (1u << pending_) - 1;
}

// A negative value is written as value-1 in s bits: -3 gives s=2 and bits 00, while +3 gives 11.
void BitSink::putValue(const HuffCodes& codes, int runShifted, int value) {
  int s = category(value);
  putSymbol(codes, runShifted | s);
  if (s != 0) put(static_cast<uint32_t>(value < 0 ? value - 1 : value), s);
}

// Pads the last partial byte with 1 bits.
void BitSink::flush() {
  if (pending_ > 0) put(0xFF, 8 - pending_);
}

// Walks the anti-diagonals r+c=s, reversing the even ones, and gives positions with a row stride
// of 8 even when n<8. For n=8 it starts 0,1,8,16,9,2.
std::vector<int> zigzagPositions(int n) {
  std::vector<int> order;
  for (int s = 0; s <= 2 * (n - 1); s++) {
    std::vector<int> cells;
    for (int r = 0; r < n; r++) {
      if (s - r >= 0 && s - r < n) cells.push_back(r * 8 + (s - r));
    }
    if (s % 2 == 0) std::reverse(cells.begin(), cells.end());
    order.insert(order.end(), cells.begin(), cells.end());
  }
  return order;
}

// The script is an interleaved DC scan, per-component AC bands 1-5 and 6-63, one AC refinement per
// component, a DC refinement over all components, and a last AC refinement per component.
std::vector<ScanSpec> progressiveScript(int componentCount) {
  std::vector<ScanSpec> scans;
  std::vector<int> all;
  for (int c = 0; c < componentCount; c++) all.push_back(c);
  scans.push_back({all, 0, 0, 0, 1});
  for (int c = 0; c < componentCount; c++) scans.push_back({{c}, 1, 5, 0, 2});
  for (int c = 0; c < componentCount; c++) scans.push_back({{c}, 6, 63, 0, 2});
  for (int c = 0; c < componentCount; c++) scans.push_back({{c}, 1, 63, 2, 1});
  scans.push_back({all, 0, 0, 1, 0});
  for (int c = 0; c < componentCount; c++) scans.push_back({{c}, 1, 63, 1, 0});
  return scans;
}

void putMarker(std::vector<uint8_t>& out, int code) {
  out.push_back(0xFF);
  out.push_back(static_cast<uint8_t>(code));
}

// The length word counts itself and the body but not the marker.
void putSegment(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body) {
  putMarker(out, code);
  put16(out, static_cast<int>(body.size()) + 2);
  out.insert(out.end(), body.begin(), body.end());
}

// counts[0] is unused; DHT carries the counts for lengths 1 to 16.
void putDht(std::vector<uint8_t>& out, int classAndIndex, const HuffSpec& spec) {
  std::vector<uint8_t> body{static_cast<uint8_t>(classAndIndex)};
  body.insert(body.end(), spec.counts.begin() + 1, spec.counts.end());
  body.insert(body.end(), spec.symbols.begin(), spec.symbols.end());
  putSegment(out, 0xC4, body);
}

// Colour uses luma 2x2 with two 1x1 chroma components (4:2:0); otherwise there is one grey
// component.
CoefImage randomCoefImage(int n, uint32_t width, uint32_t height, bool color, unsigned seed) {
  return randomCoefImage(
      n, width, height,
      color ? std::vector<std::pair<int, int>>{{2, 2}, {1, 1}, {1, 1}} : std::vector<std::pair<int, int>>{{1, 1}},
      seed);
}

// Block counts are ceil(width*h/(maxH*n)), and arrays are rounded up to whole sampling factors.
// For width 100 at 4:2:0 with n 8, luma covers 13 blocks in a 14-wide array and chroma 7. Only the
// top-left used x used corner is filled: each AC value is nonzero one time in three within
// -20..20, and DC lies in -1000..1000.
CoefImage randomCoefImage(int n, uint32_t width, uint32_t height, const std::vector<std::pair<int, int>>& sampling,
                          unsigned seed) {
  std::mt19937 random(seed);
  CoefImage image;
  image.width = width;
  image.height = height;
  image.blockSize = n;
  int used = std::min(n, 8);
  int maxH = 1, maxV = 1;
  for (const auto& [h, v] : sampling) {
    maxH = std::max(maxH, h);
    maxV = std::max(maxV, v);
  }
  for (size_t ci = 0; ci < sampling.size(); ci++) {
    CoefComponent c;
    c.id = static_cast<int>(ci) + 1;
    c.hSampling = sampling[ci].first;
    c.vSampling = sampling[ci].second;
    c.quant.fill(1);
    c.widthInBlocks = (width * c.hSampling + maxH * n - 1) / (maxH * n);
    c.heightInBlocks = (height * c.vSampling + maxV * n - 1) / (maxV * n);
    c.arrayWidth = (c.widthInBlocks + c.hSampling - 1) / c.hSampling * c.hSampling;
    c.arrayHeight = (c.heightInBlocks + c.vSampling - 1) / c.vSampling * c.vSampling;
    c.blocks.resize(c.arrayWidth * c.arrayHeight);
    for (auto& block : c.blocks) {
      for (int r = 0; r < used; r++) {
        for (int col = 0; col < used; col++) {
          int v = static_cast<int>(random() % 41) - 20;
          block[static_cast<size_t>(r * 8 + col)] = static_cast<int16_t>(random() % 3 == 0 ? v : 0);
        }
      }
      block[0] = static_cast<int16_t>(static_cast<int>(random() % 2001) - 1000);
    }
    image.components.push_back(std::move(c));
  }
  return image;
}

// The output is SOI, DQT, SOF, then optional DHT and DRI, the scans, and EOI. Each table slot is
// written once, from the first component that uses it, in 16-bit form when any entry exceeds 255,
// and in zigzag order. The SOF always states precision 8.
std::vector<uint8_t> writeCoefImage(const CoefImage& image, const WriteOptions& options) {
  std::vector<uint8_t> out;
  putMarker(out, 0xD8);
  std::vector<int> zigzag8 = zigzagPositions(8);
  std::set<int> tablesDone;
  for (const auto& c : image.components) {
    if (!tablesDone.insert(c.quantTableNo).second) continue;
    bool wide = *std::max_element(c.quant.begin(), c.quant.end()) > 255;
    std::vector<uint8_t> body{static_cast<uint8_t>((wide ? 0x10 : 0x00) | c.quantTableNo)};
    for (int pos : zigzag8) {
      if (wide) body.push_back(static_cast<uint8_t>(c.quant[static_cast<size_t>(pos)] >> 8));
      body.push_back(static_cast<uint8_t>(c.quant[static_cast<size_t>(pos)]));
    }
    putSegment(out, 0xDB, body);
  }
  std::vector<uint8_t> sof{8};
  put16(sof, static_cast<int>(image.height));
  put16(sof, static_cast<int>(image.width));
  sof.push_back(static_cast<uint8_t>(image.components.size()));
  for (const auto& c : image.components) {
    sof.push_back(static_cast<uint8_t>(c.id));
    sof.push_back(static_cast<uint8_t>((c.hSampling << 4) | c.vSampling));
    sof.push_back(static_cast<uint8_t>(c.quantTableNo));
  }
  putSegment(out, options.sofMarker, sof);
  if (options.writeDht) {
    putDht(out, 0x00 | options.tableNo, options.dcSpec);
    putDht(out, 0x10 | options.tableNo, options.acSpec);
  }
  if (options.restartInterval != 0) {
    std::vector<uint8_t> dri;
    put16(dri, options.restartInterval);
    putSegment(out, 0xDD, dri);
  }
  std::vector<ScanSpec> scans = options.scans;
  // With no script given, there is one scan over all components covering every coefficient, e.g.
  // Se 63 for n 8.
  if (scans.empty()) {
    ScanSpec all;
    for (size_t c = 0; c < image.components.size(); c++) all.comps.push_back(static_cast<int>(c));
    all.Se = image.blockSize * image.blockSize - 1;
    scans.push_back(all);
  }
  for (const ScanSpec& scan : scans) writeScan(image, scan, options, out);
  putMarker(out, 0xD9);
  return out;
}

} // namespace testsupport
