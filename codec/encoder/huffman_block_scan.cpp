// The row-pattern to zig-zag-position table of the sequential Huffman coder.
#include <cstring>

#include "codec/common/memory_manager.h"
#include "codec/encoder/huffman_encoder_internal.h"

namespace codec::huffenc {

void makeZigzagMasks(CompressSession* session) {
  HuffmanEncoder* enc = encoderOf(session);
  if (enc->zigzagMasks == nullptr)
    enc->zigzagMasks = static_cast<ZigzagMaskTable*>(
        session->memory->allocSmall(session, kPoolImage, sizeof(ZigzagMaskTable)));
  ZigzagMaskTable& masks = *enc->zigzagMasks;
  std::memset(masks, 0, sizeof masks);
  for (int k = 1; k <= session->limSe; ++k) {
    const int position = session->naturalOrder[k];
    const int row = position / kDctSize;
    const int columnBit = 1 << (position % kDctSize);
    for (int pattern = 0; pattern < 256; ++pattern)
      if ((pattern & columnBit) != 0) masks[row][pattern] |= uint64_t{1} << k;
  }
}

} // namespace codec::huffenc
