// SPDX-License-Identifier: MIT
// Merging the quantization of a drop image with the base's: the common
// finer table and the exact rescaling of both images' coefficients.
#include <gtest/gtest.h>

#include <vector>

#include "codec/common/memory_manager.h"
#include "support/codec_errors.h"
#include "transform/transform_request.h"

namespace {

using codec::BlockArray;

constexpr uint32_t kBlocks = 2; // each test component is 2 x 2 blocks

// A decoder session holding hand-made components, each with its latched
// table (every step the same value) and a 2 x 2 block array.
struct HandImage {
  testsupport::DecoderSession decoder;
  std::vector<BlockArray> arrays;

  codec::DecompressSession* session() { return &decoder.session; }

  // steps[ci] = the step of component ci; slots[ci] = its table slot.
  void build(const std::vector<uint16_t>& steps, const std::vector<int>& slots, codec::SessionCommon* owner) {
    codec::DecompressSession* s = session();
    s->componentCount = static_cast<int>(steps.size());
    s->components = static_cast<codec::ComponentInfo*>(
        s->memory->allocSmall(s, codec::kPoolImage, sizeof(codec::ComponentInfo) * steps.size()));
    for (size_t ci = 0; ci < steps.size(); ci++) {
      codec::ComponentInfo& c = s->components[ci];
      c = codec::ComponentInfo{};
      c.hSampling = c.vSampling = 1;
      c.quantTableNo = slots[ci];
      c.widthInBlocks = c.heightInBlocks = kBlocks;
      c.quantTable =
          static_cast<codec::QuantTable*>(s->memory->allocSmall(s, codec::kPoolImage, sizeof(codec::QuantTable)));
      for (uint16_t& q : c.quantTable->quantValues) q = steps[ci];
      arrays.push_back(owner->memory->requestVirtBlockArray(owner, codec::kPoolImage, true, kBlocks, kBlocks, 1));
    }
  }
};

// Coefficient k of every block of an array: k + 1.
void fill(codec::SessionCommon* owner, BlockArray array) {
  for (uint32_t r = 0; r < kBlocks; r++) {
    codec::BlockRow row = owner->memory->accessVirtBlockArray(owner, array, r, 1, true)[0];
    for (uint32_t b = 0; b < kBlocks; b++)
      for (int k = 0; k < codec::kDctSize2; k++) row[b][k] = static_cast<codec::Coef>(k + 1);
  }
}

// Checks every coefficient k of an array is (k + 1) * factor.
void expectScaled(codec::SessionCommon* owner, BlockArray array, int factor, const char* what) {
  for (uint32_t r = 0; r < kBlocks; r++) {
    codec::BlockRow row = owner->memory->accessVirtBlockArray(owner, array, r, 1, false)[0];
    for (uint32_t b = 0; b < kBlocks; b++)
      for (int k = 0; k < codec::kDctSize2; k++) ASSERT_EQ(row[b][k], (k + 1) * factor) << what << " k " << k;
  }
}

struct MergeCase {
  const char* name;
  std::vector<uint16_t> baseSteps, dropSteps;
  std::vector<int> slots;       // base component slots
  std::vector<uint16_t> merged; // expected step of each base component's slot
  std::vector<int> baseFactors, dropFactors;
};

TEST(QuantMerge, CommonFinerTableAndExactRescaling) {
  const MergeCase cases[] = {
      {"6 and 4 give 2", {6}, {4}, {0}, {2}, {3}, {2}},
      {"equal tables stay", {5, 7}, {5, 7}, {0, 1}, {5, 7}, {1, 1}, {1, 1}},
      // Two base components share slot 0 while the drop has two different
      // tables: the slot must divide all three.
      {"shared slot folds every table", {12, 12}, {8, 6}, {0, 0}, {2, 2}, {6, 6}, {4, 3}},
      // A one-component drop changes slot 0, which base component 1 also uses.
      {"shared slot without a drop component", {12, 12}, {8}, {0, 0}, {4, 4}, {3, 3}, {2}},
  };
  for (const MergeCase& c : cases) {
    HandImage base, drop;
    codec::DecompressSession* b = base.session();
    base.build(c.baseSteps, c.slots, b);
    drop.build(c.dropSteps, std::vector<int>(c.dropSteps.size(), 0), b);
    b->memory->realizeVirtArrays(b);
    for (BlockArray a : base.arrays) fill(b, a);
    for (BlockArray a : drop.arrays) fill(b, a);

    testsupport::EncoderSession encoder;
    codec::CompressSession* e = &encoder.session;
    e->componentCount = b->componentCount;
    e->components = b->components; // same layout; only read here
    for (size_t ci = 0; ci < c.slots.size(); ci++) {
      int slot = c.slots[ci];
      if (e->quantTables[slot] == nullptr) e->quantTables[slot] = codec::allocQuantTable(e);
      for (uint16_t& q : e->quantTables[slot]->quantValues) q = c.baseSteps[ci];
    }

    transform::TransformRequest request{};
    request.kind = transform::TransformDrop;
    request.componentCount = b->componentCount;
    request.dropSource = drop.session();
    request.dropArrays = drop.arrays.data();
    request.dropWidthIMCU = request.dropHeightIMCU = 1;
    request.resultWidth = request.resultHeight = 16;
    BlockArray* out = transform::adjustTransformParameters(b, e, base.arrays.data(), &request);
    EXPECT_EQ(out, base.arrays.data()) << c.name;

    for (size_t ci = 0; ci < c.slots.size(); ci++) {
      for (uint16_t q : e->quantTables[c.slots[ci]]->quantValues) ASSERT_EQ(q, c.merged[ci]) << c.name;
      expectScaled(b, base.arrays[ci], c.baseFactors[ci], c.name);
    }
    for (size_t ci = 0; ci < c.dropSteps.size(); ci++) expectScaled(b, drop.arrays[ci], c.dropFactors[ci], c.name);
  }
}

TEST(QuantMerge, CommonStepIsTheGreatestCommonDivisor) {
  EXPECT_EQ(transform::commonStep(6, 4), 2);
  EXPECT_EQ(transform::commonStep(4, 6), 2);
  EXPECT_EQ(transform::commonStep(17, 17), 17);
  EXPECT_EQ(transform::commonStep(9, 0), 9);
  EXPECT_EQ(transform::commonStep(0, 9), 9);
  EXPECT_EQ(transform::commonStep(65535, 255), 255);
}

} // namespace
