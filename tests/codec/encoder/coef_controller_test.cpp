// SPDX-License-Identifier: MIT
// The coefficient controller's MCU lists: real blocks from the arrays and
// dummy blocks past the right and bottom edges (T.81 A.2.4), recorded by a
// stand-in entropy encoder.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codec/encoder/compress_session.h"
#include "support/jpeg_coefficients.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Block = std::array<int16_t, 64>;

struct Recorded {
  int compsInScan = 0;     // components of the scan
  uint32_t mcusPerRow = 0; // MCU grid
  uint32_t mcuRows = 0;
  std::vector<std::vector<Block>> mcus; // every MCU's blocks, in order
};

// Global because the encoder callbacks receive only the session; recordMcus points it at its local
// result for one transcode and clears it afterwards, and the callbacks dereference it unchecked,
// so it must be set before any of them run.
Recorded* recording = nullptr;

// Takes the scan geometry from the session at the start of the pass; the bool argument is ignored.
void recordStart(codec::CompressSession* session, bool) {
  recording->compsInScan = session->compsInScan;
  recording->mcusPerRow = session->mcusPerRow;
  recording->mcuRows = session->mcuRowsInScan;
}

// Copies all 64 coefficients of each of the session's blocksInMcu blocks, so later reuse of the
// controller's buffers cannot change what was recorded; it always returns true.
bool recordMcu(codec::CompressSession* session, codec::CoefBlock** blocks) {
  std::vector<Block> mcu;
  for (int b = 0; b < session->blocksInMcu; b++) {
    Block block;
    std::copy(*blocks[b], *blocks[b] + 64, block.begin());
    mcu.push_back(block);
  }
  recording->mcus.push_back(std::move(mcu));
  return true;
}

void recordFinish(codec::CompressSession*) {}

// Positional initialisation: start, MCU and finish callbacks, in that order.
codec::EntropyEncoder recorder{recordStart, recordMcu, recordFinish};

// Runs a whole transcode with the recorder in place of the entropy encoder. The standard DC and AC
// Huffman tables go into slots 0 and 1 before the swap, and the transcoded bytes are thrown away.
Recorded recordMcus(const std::vector<uint8_t>& source) {
  Recorded result;
  recording = &result;
  TranscodeSettings settings;
  settings.afterStart = [](codec::CompressSession* session) {
    for (int slot = 0; slot < 2; slot++) {
      codec::standardHuffTable(session, true, slot);
      codec::standardHuffTable(session, false, slot);
    }
    session->entropyEncoder = &recorder;
  };
  transcodeInMemory(source, settings);
  recording = nullptr;
  return result;
}

// The MCU lists T.81 A.2 asks for: blocks inside a component are real,
// blocks outside repeat the DC of the block before them with zero AC.
std::vector<std::vector<Block>> expectedMcus(const JpegCoefficients& image, uint32_t mcusPerRow, uint32_t mcuRows) {
  // Walks the MCU grid row by row. Within an MCU it takes the components in order, and for each
  // one vSampling rows of hSampling blocks. Block (bx, by) is real only inside the component's
  // block grid; otherwise it copies mcu.back()'s DC. That needs a block already in the MCU, so
  // each MCU's first block must be real.
  std::vector<std::vector<Block>> mcus;
  for (uint32_t my = 0; my < mcuRows; my++) {
    for (uint32_t mx = 0; mx < mcusPerRow; mx++) {
      std::vector<Block> mcu;
      for (const ComponentCoefficients& c : image.components) {
        for (int r = 0; r < c.vSampling; r++) {
          for (int h = 0; h < c.hSampling; h++) {
            const uint32_t bx = mx * c.hSampling + h, by = my * c.vSampling + r;
            Block block{};
            if (bx < c.widthInBlocks && by < c.heightInBlocks) {
              const int16_t* src = &c.blocks[(static_cast<size_t>(by) * c.widthInBlocks + bx) * 64];
              std::copy(src, src + 64, block.begin());
            } else {
              // For the 17x17 4:2:0 luma, 3 blocks wide: at mx = 1, h = 1 gives bx = 3 >= 3, so
              // this block copies the DC of block bx = 2 just pushed.
              block[0] = mcu.back()[0];
            }
            mcu.push_back(block);
          }
        }
      }
      mcus.push_back(std::move(mcu));
    }
  }
  return mcus;
}

// 17x17 at 4:2:0 gives luma 3x3 blocks and chroma 2x2. The MCU is 16x16 pixels, so the grid is 2x2
// MCUs, each holding 4 luma blocks plus one Cb and one Cr block.
TEST(CoefController, DummyBlocksAtRightAndBottomEdgesOf420Image) {
  const std::vector<uint8_t> source = readFixture("ff420_17x17_q5.jpg");
  const JpegCoefficients image = readCoefficientsOf(source);
  ASSERT_EQ(image.components[0].widthInBlocks, 3u);
  ASSERT_EQ(image.components[1].widthInBlocks, 2u);
  const Recorded got = recordMcus(source);
  EXPECT_EQ(got.compsInScan, 3);
  ASSERT_EQ(got.mcusPerRow, 2u);
  ASSERT_EQ(got.mcuRows, 2u);
  ASSERT_EQ(got.mcus.size(), 4u);
  const auto want = expectedMcus(image, 2, 2);
  for (size_t m = 0; m < want.size(); m++) {
    ASSERT_EQ(got.mcus[m].size(), 6u);
    for (size_t b = 0; b < 6; b++) EXPECT_TRUE(got.mcus[m][b] == want[m][b]) << "MCU " << m << " block " << b;
  }
  // Last MCU: luma blocks 1, 2 and 3 are dummies repeating block 0's DC.
  const auto& last = got.mcus[3];
  for (int b = 1; b < 4; b++) {
    EXPECT_EQ(last[b][0], last[0][0]);
    for (int k = 1; k < 64; k++) EXPECT_EQ(last[b][k], 0);
  }
}

// A one-component scan is not interleaved, so its MCUs follow the component's own 3x3 blocks with
// no padding. MCU m is then block m of the row-major array.
TEST(CoefController, GreyscaleIsOneNonInterleavedScanWithoutDummies) {
  const std::vector<uint8_t> source = readFixture("gray_17x17.jpg");
  const JpegCoefficients image = readCoefficientsOf(source);
  const Recorded got = recordMcus(source);
  EXPECT_EQ(got.compsInScan, 1);
  ASSERT_EQ(got.mcus.size(), 9u);
  for (size_t m = 0; m < 9; m++) {
    ASSERT_EQ(got.mcus[m].size(), 1u);
    const int16_t* src = &image.components[0].blocks[m * 64];
    EXPECT_TRUE(std::equal(src, src + 64, got.mcus[m][0].begin())) << m;
  }
}

} // namespace
