// SPDX-License-Identifier: MIT
// Damaged input through every writing command: without --accept-damaged the
// command exits with 1 and the destination stays byte for byte as it was
// (also for a drop in place); with it the command exits with 0, writes a
// complete file that the outside decoder reads and shows the warnings.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/image_planes.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::fixturePath;
using testsupport::runCli;

constexpr uint8_t kMarkerByte = 0xFF;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kRst0 = 0xD0;

// Offset of the first entropy-coded byte after the first SOS segment.
size_t scanStart(const Bytes& data) {
  for (size_t i = 0; i + 3 < data.size(); i++)
    if (data[i] == kMarkerByte && data[i + 1] == kSos) return i + 2 + (data[i + 2] << 8 | data[i + 3]);
  return 0;
}

Bytes truncatedInScan() {
  Bytes data = testsupport::readFixture("ff420_227x149_q31.jpg");
  data.resize(scanStart(data) + (data.size() - scanStart(data)) / 2);
  return data;
}

// One bit flipped in each eighth of the entropy-coded data (never making or breaking a 0xFF byte).
Bytes bitFlipsInScan() {
  Bytes data = testsupport::readFixture("ff420_227x149_q31.jpg");
  const size_t start = scanStart(data), length = data.size() - 2 - start;
  for (size_t k = 1; k < 8; k++) {
    size_t at = start + length * k / 8;
    while (data[at] == kMarkerByte || data[at - 1] == kMarkerByte || (data[at] ^ 0x24) == kMarkerByte) at++;
    data[at] ^= 0x24;
  }
  return data;
}

// The first restart marker of the scan overwritten with another one.
Bytes damagedRestartMarker() {
  Bytes data = testsupport::readFixture("ff420_64x48_rst.jpg");
  for (size_t i = scanStart(data); i + 1 < data.size(); i++) {
    if (data[i] == kMarkerByte && data[i + 1] == kRst0) {
      data[i + 1] = kRst0 + 3;
      break;
    }
  }
  return data;
}

struct Command {
  const char* name;
  // The arguments for damaged input `in`, a clean 4:2:0 file `clean` and the destination `out`.
  std::vector<std::string> (*args)(const std::string& in, const std::string& clean, const std::string& out);
  bool inPlaceOnInput; // the destination is the damaged file itself
};

const Command kCommands[] = {
    {"transcode",
     [](auto& in, auto&, auto& out) {
       return std::vector<std::string>{"transcode", in, out};
     },
     false},
    {"crop",
     [](auto& in, auto&, auto& out) {
       return std::vector<std::string>{"crop", in, out, "48x32+16+16"};
     },
     false},
    {"drop of a damaged file into a base in place",
     [](auto& in, auto& clean, auto&) {
       return std::vector<std::string>{"drop", "--in-place", in, clean};
     },
     false},
    {"drop into a damaged base in place",
     [](auto& in, auto&, auto&) {
       return std::vector<std::string>{"drop", "--in-place", fixturePath("ff420_17x17_q5.jpg"), in, "--x", "16",
                                       "--y",  "16"};
     },
     true},
    {"join",
     [](auto& in, auto&, auto& out) {
       return std::vector<std::string>{"join", out, in + "@32x32+0+0", "--columns", "1", "--rows", "1"};
     },
     false},
};

TEST(DamagedInput, EveryWritingCommandKeepsTheDestinationUnlessAccepted) {
  const struct {
    const char* name;
    Bytes data;
  } inputs[] = {
      {"truncated inside the scan", truncatedInScan()},
      {"bit flips in the entropy-coded data", bitFlipsInScan()},
      {"damaged restart marker", damagedRestartMarker()},
  };
  const Bytes previous = testsupport::readFixture("gray_17x17.jpg"); // what an existing OUT holds
  for (const auto& input : inputs) {
    for (const Command& command : kCommands) {
      for (bool accept : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + ", " + command.name + (accept ? ", accepted" : ""));
        testsupport::ScratchDir dir;
        const std::string in = dir.path("damaged.jpg"), clean = dir.path("clean.jpg"), out = dir.path("out.jpg");
        testsupport::writeFileBytes(in, input.data);
        testsupport::copyFixture("ff420_1920x1080_photo.jpg", clean);
        testsupport::writeFileBytes(out, previous);
        std::vector<std::string> args = command.args(in, clean, out);
        const std::string destination = args[0] == "join" ? args[1] : args[0] == "drop" ? args[3] : args[2];
        const Bytes before = testsupport::readFileBytes(destination);
        args.push_back("--force"); // the earlier OUT may be replaced: only the damage must stop it
        if (accept) args.push_back("--accept-damaged");
        const testsupport::CliResult r = runCli(args);
        if (!accept) {
          EXPECT_EQ(r.exitCode, 1) << r.standardErr;
          EXPECT_EQ(testsupport::readFileBytes(destination), before) << "the destination must be byte-identical";
          EXPECT_NE(r.standardErr.find("--accept-damaged"), std::string::npos) << r.standardErr;
        } else {
          EXPECT_EQ(r.exitCode, 0) << r.standardErr;
          EXPECT_NE(testsupport::readFileBytes(destination), before);
          EXPECT_GT(testsupport::judgePlanes(destination).width, 0);
          EXPECT_TRUE(r.standardErr.find("Corrupt JPEG data") != std::string::npos ||
                      r.standardErr.find("Premature end of JPEG file") != std::string::npos)
              << r.standardErr;
        }
        EXPECT_EQ(dir.entries().size(), 3u) << "no intermediate or temporary file left";
      }
    }
  }
}

} // namespace
