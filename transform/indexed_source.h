// SPDX-License-Identifier: MIT
// A source read for an orientation without its coefficients: the file in
// memory and the start of each of its MCUs indexed, so that the output's
// rows decode again, in the order they need, only the MCUs they take.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/common/error_manager.h"
#include "codec/decoder/decompress_session.h"

namespace transform {

struct DriverCall;

class IndexedSource {
 public:
  IndexedSource();
  ~IndexedSource();
  IndexedSource(const IndexedSource&) = delete;
  IndexedSource& operator=(const IndexedSource&) = delete;

  // Reads the call's source (header read, the file positioned anywhere)
  // into memory and indexes its MCUs: every MCU's start with `everyMcu`,
  // else each MCU row's first. False when the whole-image path must read it
  // instead, having said nothing: not one sequential Huffman scan followed
  // by nothing but its end, more than the call's memory budget, or a pass
  // that met anything to report (a warning or an error), so that damaged
  // data keeps the whole path's messages and output. A stop request fails
  // through the call's source session, and once open the session reports
  // through the call's source error manager too.
  bool open(DriverCall& call, bool everyMcu);

  // The indexed session (codec::decodeMcus), once open gave true.
  codec::DecompressSession* session() { return &session_; }

 private:
  bool index(DriverCall& call, bool everyMcu);

  std::vector<uint8_t> bytes_;         // the whole source file
  codec::ErrorManager errors_{};       // the pass's: counts warnings, writes nothing, fails by an exception
  codec::DecompressSession session_{}; // reads bytes_ through a memory source
};

} // namespace transform
