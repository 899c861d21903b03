// SPDX-License-Identifier: MIT
// The inverse-DCT manager: member choice, multiplier tables, refused sizes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "codec/pixels/pixel_pipeline.h"
#include "codec/pixels/range_limit.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::fatalCode;

class ManagerSession {
 public:
  // Each pair becomes one needed component, given as (horizontal, vertical) scaled size.
  // initInverseDct runs only after the components and the range-limit table are in place.
  explicit ManagerSession(std::vector<std::pair<int, int>> sizes) : components_(sizes.size()) {
    DecompressSession& s = holder_.session;
    s.componentCount = int(sizes.size());
    s.components = components_.data();
    s.sampleRangeLimit = fillRangeLimitTable(rangeLimit_.data());
    for (size_t i = 0; i < sizes.size(); ++i) {
      components_[i].componentIndex = int(i);
      components_[i].dctHScaledSize = sizes[i].first;
      components_[i].dctVScaledSize = sizes[i].second;
      components_[i].componentNeeded = true;
    }
    initInverseDct(&s);
  }
  DecompressSession& session() { return holder_.session; }
  ComponentInfo& component(int i) { return components_[size_t(i)]; }

  // Runs the component's chosen member on a block; returns its first output row.
  std::vector<int> firstRow(int ci, const Coef* block) {
    ComponentInfo& c = component(ci);
    // The output has dctVScaledSize rows of dctHScaledSize samples, written from column 0.
    std::vector<std::vector<Sample>> rows(size_t(c.dctVScaledSize), std::vector<Sample>(size_t(c.dctHScaledSize)));
    std::vector<SampleRow> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    session().idct->componentTransform[ci](&session(), &c, block, pointers.data(), 0);
    return std::vector<int>(rows[0].begin(), rows[0].end());
  }

 private:
  testsupport::DecoderSession holder_;
  std::vector<ComponentInfo> components_;
  std::array<Sample, kRangeLimitSize> rangeLimit_{};
};

// Component 0 has a quant table. Component 1 never gets one. Component 2 has one but is marked
// unneeded.
TEST(InverseDctManager, TablesFollowTheLatchedQuantization) {
  ManagerSession m({{8, 8}, {16, 16}, {4, 4}});
  QuantTable quant{};
  for (int i = 0; i < 64; ++i) quant.quantValues[i] = uint16_t(i + 1);
  m.component(0).quantTable = &quant; // component 1 never got a table
  m.component(2).quantTable = &quant;
  m.component(2).componentNeeded = false;
  // startPass fills the dctTable of each needed component from its quant values, so table0 holds
  // 1..64.
  m.session().idct->startPass(&m.session());
  const auto* table0 = static_cast<const int32_t*>(m.component(0).dctTable);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(table0[i], i + 1);
  const auto* table2 = static_cast<const int32_t*>(m.component(2).dctTable);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(table2[i], 0) << "an unneeded component keeps its table";

  // Only the first coefficient is set, to 16; the other 63 are zero.
  Coef block[64] = {16};
  // The DC of 16 times multiplier 1, divided by 8, adds 2 to the centre value of 128, giving 130
  // across the row.
  EXPECT_EQ(m.firstRow(0, block), std::vector<int>(8, 130));  // 128 + 16 * 1 / 8
  EXPECT_EQ(m.firstRow(1, block), std::vector<int>(16, 128)); // no table: flat grey

  // A later pass keeps the tables built for the same method.
  quant.quantValues[0] = 99;
  // Changing quantValues[0] to 99 and starting another pass must leave table0[0] at 1.
  m.session().idct->startPass(&m.session());
  EXPECT_EQ(table0[0], 1);
}

TEST(InverseDctManager, RefusedSizesAndMethods) {
  // A 16 x 4 component is refused with kBadDctSize, and the two sizes are reported as message
  // parameters.
  ManagerSession ratio4({{16, 4}});
  EXPECT_EQ(fatalCode([&] { ratio4.session().idct->startPass(&ratio4.session()); }), kBadDctSize);
  EXPECT_EQ(ratio4.session().errorManager->msgParm.i[0], 16);
  EXPECT_EQ(ratio4.session().errorManager->msgParm.i[1], 4);

  // Each of these methods on an 8 x 8 component stops with kNotCompiled.
  for (int method : {1, 2, 3, -1}) {
    ManagerSession eight({{8, 8}});
    eight.session().dctMethod = method;
    EXPECT_EQ(fatalCode([&] { eight.session().idct->startPass(&eight.session()); }), kNotCompiled) << method;
  }
  ManagerSession other({{4, 4}}); // the method applies to 8 x 8 only
  other.session().dctMethod = 1;
  // Method 1, refused above for 8 x 8, gives -1 from fatalCode here on a 4 x 4 component.
  EXPECT_EQ(fatalCode([&] { other.session().idct->startPass(&other.session()); }), -1);
}

} // namespace
} // namespace codec
