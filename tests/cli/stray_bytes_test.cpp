// SPDX-License-Identifier: MIT
// Damage means lost data: stray bytes before a marker (between restart
// intervals, before the end of the image, between header segments) leave
// every block whole, so the commands write without --accept-damaged, with a
// note, and exactly what they write from the clean file. A file cut short
// lost data: it is still refused (decode included) unless accepted.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_runner.h"
#include "support/image_planes.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::runCli;

constexpr uint8_t kMarkerByte = 0xFF;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kDqt = 0xDB;
constexpr uint8_t kRst0 = 0xD0;
constexpr uint8_t kRst7 = 0xD7;
const Bytes kStray = {0x51, 0x4B, 0x21, 0x00, 0x7F, 0x80, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}; // never 0xFF

const char* const kSource = "ff420_64x48_rst.jpg"; // restart markers between its intervals

// Offset of the first marker `code` (in the scan when `afterScan`), else of the end of the file.
size_t markerAt(const Bytes& data, bool afterScan, bool (*isCode)(uint8_t)) {
  size_t i = 2;
  if (afterScan)
    while (i + 1 < data.size() && !(data[i] == kMarkerByte && data[i + 1] == kSos)) i++;
  for (; i + 1 < data.size(); i++)
    if (data[i] == kMarkerByte && isCode(data[i + 1])) return i;
  return data.size();
}

Bytes withStrayBytesAt(size_t at) {
  Bytes data = testsupport::readFixture(kSource);
  data.insert(data.begin() + long(at), kStray.begin(), kStray.end());
  return data;
}

struct Place {
  const char* name;
  Bytes (*make)();
};

const Place kPlaces[] = {
    {"between restart intervals",
     [] {
       const Bytes clean = testsupport::readFixture(kSource);
       return withStrayBytesAt(markerAt(clean, true, [](uint8_t c) { return c >= kRst0 && c <= kRst7; }));
     }},
    {"before the end of the image", [] { return withStrayBytesAt(testsupport::readFixture(kSource).size() - 2); }},
    {"between header segments",
     [] {
       return withStrayBytesAt(markerAt(testsupport::readFixture(kSource), false, [](uint8_t c) { return c == kDqt; }));
     }},
};

// Each command's arguments for the input `in` and the output `out`, and its output's extension.
struct Command {
  const char* extension;
  std::vector<std::string> (*args)(const std::string& in, const std::string& out);
};

const Command kCommands[] = {
    {".jpg",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"transcode", in, out};
     }},
    {".jpg",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"crop", in, out, "32x32+16+16"};
     }},
    {".ppm",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"decode", in, out};
     }},
};

TEST(StrayBytes, AreANoteAndTheOutputIsExact) {
  for (const Place& place : kPlaces) {
    for (const Command& command : kCommands) {
      testsupport::ScratchDir dir;
      const std::string clean = dir.path("clean.jpg"), stray = dir.path("stray.jpg");
      const std::string fromClean = dir.path(std::string("from-clean") + command.extension);
      const std::string fromStray = dir.path(std::string("from-stray") + command.extension);
      testsupport::copyFixture(kSource, clean);
      testsupport::writeFileBytes(stray, place.make());
      SCOPED_TRACE(std::string(place.name) + ", " + command.args(stray, fromStray)[0]);
      ASSERT_EQ(runCli(command.args(clean, fromClean)).exitCode, 0);
      const testsupport::CliResult r = runCli(command.args(stray, fromStray));
      EXPECT_EQ(r.exitCode, 0) << r.standardErr;
      EXPECT_NE(r.standardErr.find("note: "), std::string::npos) << r.standardErr;
      EXPECT_NE(r.standardErr.find("extraneous bytes before marker"), std::string::npos) << r.standardErr;
      EXPECT_EQ(r.standardErr.find("warning"), std::string::npos) << r.standardErr;
      EXPECT_EQ(r.standardErr.find("grey"), std::string::npos) << r.standardErr;
      EXPECT_EQ(testsupport::readFileBytes(fromStray), testsupport::readFileBytes(fromClean));
      if (command.extension == std::string(".jpg")) { // the outside decoder sees the clean file's pixels
        const testsupport::ImagePlanes a = testsupport::judgePlanes(fromStray), b = testsupport::judgePlanes(fromClean);
        EXPECT_TRUE(testsupport::sameRegion(a, 0, 0, b, 0, 0, b.width, b.height));
      }
      const testsupport::CliResult quiet =
          runCli({"crop", stray, dir.path("quiet.jpg"), "16x16", "--quiet", "--force"});
      EXPECT_EQ(quiet.exitCode, 0);
      EXPECT_EQ(quiet.standardErr, "") << "a note is not shown with --quiet";
    }
  }
}

TEST(StrayBytes, AFileCutShortIsStillRefusedByEveryCommandDecodeIncluded) {
  testsupport::ScratchDir dir;
  const std::string cut = dir.path("cut.jpg");
  Bytes data = testsupport::readFixture("ff420_227x149_q31.jpg");
  data.resize(data.size() * 2 / 3);
  testsupport::writeFileBytes(cut, data);
  for (const Command& command : kCommands) {
    const std::string out = dir.path(std::string("out") + command.extension);
    std::vector<std::string> args = command.args(cut, out);
    SCOPED_TRACE(args[0]);
    const testsupport::CliResult refused = runCli(args);
    EXPECT_EQ(refused.exitCode, 1) << refused.standardErr;
    EXPECT_NE(refused.standardErr.find("quiltkit-cli " + args[0] + ": warning: "), std::string::npos)
        << refused.standardErr;
    EXPECT_NE(refused.standardErr.find("--accept-damaged"), std::string::npos) << refused.standardErr;
    EXPECT_TRUE(testsupport::readFileBytes(out).empty()) << "nothing written";
    args.push_back("--accept-damaged");
    const testsupport::CliResult accepted = runCli(args);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.standardErr;
    EXPECT_NE(accepted.standardErr.find("written with the damaged blocks grey"), std::string::npos)
        << accepted.standardErr;
    EXPECT_FALSE(testsupport::readFileBytes(out).empty());
    std::remove(out.c_str());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"cut.jpg"}) << "no temporary file left";
  }
}

} // namespace
