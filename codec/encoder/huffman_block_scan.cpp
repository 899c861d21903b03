// SPDX-License-Identifier: MIT
// The row-pattern to zig-zag-position table of the sequential Huffman and
// arithmetic coders.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_block_scan.h"

namespace codec::huffenc {

namespace {

// Fills `masks` for the zig-zag positions 1..limSe of `naturalOrder`.
void fillZigzagMasks(ZigzagMaskTable& masks, const int* naturalOrder, int limSe) {
  std::memset(masks, 0, sizeof masks);
  for (int k = 1; k <= limSe; ++k) {
    const int position = naturalOrder[k];
    const int row = position / kDctSize;
    const int columnBit = 1 << (position % kDctSize);
    for (int pattern = 0; pattern < 256; ++pattern)
      if ((pattern & columnBit) != 0) masks[row][pattern] |= uint64_t{1} << k;
  }
}

} // namespace

void makeZigzagMasks(CompressSession* session, ZigzagMaskTable*& masks) {
  if (masks == nullptr)
    masks = static_cast<ZigzagMaskTable*>(session->memory->allocSmall(session, kPoolImage, sizeof(ZigzagMaskTable)));
  fillZigzagMasks(*masks, session->naturalOrder, session->limSe);
}

} // namespace codec::huffenc
