// SPDX-License-Identifier: MIT
// The 32 members of the inverse-DCT family, generated from the kernels of
// idct_kernels.h: square sizes 1..16, and the sizes twice as wide or twice as
// high as they are high or wide (2x1 .. 16x8, 1x2 .. 8x16).
#include <utility>

#include "codec/pixels/idct_members.h"
#include "codec/pixels/idct_kernels.h"
#include "codec/pixels/pixel_pipeline.h"

namespace codec {
namespace {

struct MemberSize {
  int width;  // output samples per row
  int height; // output rows
};

constexpr int kLargestSize = 16;
constexpr int kMemberCount = 32;

constexpr std::array<MemberSize, kMemberCount> kMemberSizes = [] {
  std::array<MemberSize, kMemberCount> sizes{};
  int i = 0;
  for (int n = 1; n <= kLargestSize; ++n) sizes[i++] = {n, n};
  for (int n = 1; n <= kLargestSize / 2; ++n) sizes[i++] = {2 * n, n};
  for (int n = 1; n <= kLargestSize / 2; ++n) sizes[i++] = {n, 2 * n};
  return sizes;
}();

// The same member without clamping, for accuracy measurements.
template <int W, int H>
void unclampedMember(const Coef* block, const int32_t* multipliers, int32_t* output) {
  idct::transformBlock<W, H>(block, multipliers, [output](int y, const idct::Acc* values) {
    for (int x = 0; x < W; ++x) output[y * W + x] = int32_t(values[x] - idct::kRangeCenter);
  });
}

template <size_t... I>
constexpr auto makeMembers(std::index_sequence<I...>) {
  return std::array<InverseTransform, kMemberCount>{accurateMember<kMemberSizes[I].width, kMemberSizes[I].height>...};
}

template <size_t... I>
constexpr auto makeUnclampedMembers(std::index_sequence<I...>) {
  return std::array<UnclampedTransform, kMemberCount>{
      unclampedMember<kMemberSizes[I].width, kMemberSizes[I].height>...};
}

constexpr auto kMembers = makeMembers(std::make_index_sequence<kMemberCount>{});
constexpr auto kUnclampedMembers = makeUnclampedMembers(std::make_index_sequence<kMemberCount>{});

int memberIndex(int width, int height) {
  for (int i = 0; i < kMemberCount; ++i)
    if (kMemberSizes[i].width == width && kMemberSizes[i].height == height) return i;
  return -1;
}

} // namespace

InverseTransform findInverseTransform(int width, int height) {
  const int i = memberIndex(width, height);
  return i < 0 ? nullptr : kMembers[i];
}

UnclampedTransform findUnclampedTransform(int width, int height) {
  const int i = memberIndex(width, height);
  return i < 0 ? nullptr : kUnclampedMembers[i];
}

} // namespace codec
