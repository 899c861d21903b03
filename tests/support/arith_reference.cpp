// SPDX-License-Identifier: MIT
#include "support/arith_reference.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/test_files.h"

namespace testsupport {

namespace {

// A missing fixture throws with its name instead of giving an empty stream that would parse as no
// rows.
std::ifstream openData(const char* name) {
  std::ifstream in(fixturePath(name));
  if (!in) {
    throw std::runtime_error(std::string("cannot open ") + name);
  }
  return in;
}

// Two hex digits make each byte, so "1A2B" gives {0x1A, 0x2B}. A trailing odd digit is dropped,
// and non-hex text makes stoi throw.
std::vector<uint8_t> parseHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

} // namespace

std::vector<ArithStateRow> readArithStateTable() {
  std::ifstream in = openData("arithmetic-coder-table.txt");
  std::vector<ArithStateRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Lines that are blank or only whitespace are skipped, and so are lines whose first non-blank
    // character is '#'.
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') {
      continue;
    }
    std::istringstream fields(line);
    int state = 0;
    std::string qe;
    ArithStateRow row{};
    // Whitespace-separated fields: state, Qe in hex, next LPS state, next MPS state, switch flag.
    fields >> state >> qe >> row.nextLps >> row.nextMps >> row.switchMps;
    // States must run 0, 1, 2 and so on, with no gaps, so that a row's index in the vector is its
    // state. A short line or a state out of order throws with the line.
    if (!fields || state != static_cast<int>(rows.size())) {
      throw std::runtime_error("bad table line: " + line);
    }
    // Qe is read as text and parsed here as hex, because `>>` into an int would read it as
    // decimal.
    row.qe = std::stoi(qe, nullptr, 16);
    rows.push_back(row);
  }
  return rows;
}

ArithTestVector readArithTestVector() {
  std::ifstream in = openData("arithmetic-coder-test-vector.txt");
  ArithTestVector vector;
  std::string line;
  while (std::getline(in, line)) {
    // The hex bytes after "decisions:" hold the decisions bit by bit, most significant first. For
    // example, 0xA0 gives 1,0,1,0,0,0,0,0. Several such lines append in order.
    if (line.rfind("decisions:", 0) == 0) {
      for (uint8_t byte : parseHex(line.substr(line.find_first_not_of(' ', 10)))) {
        for (int bit = 7; bit >= 0; --bit) {
          vector.decisions.push_back((byte >> bit) & 1);
        }
      }
    } else if (line.rfind("coded:", 0) == 0) {
      // The bytes after "coded:" are taken as they are. A later "coded:" line replaces them
      // instead of appending.
      vector.coded = parseHex(line.substr(line.find_first_not_of(' ', 6)));
    }
  }
  return vector;
}

} // namespace testsupport
