// SPDX-License-Identifier: MIT
// Writing that fails, made for real: a file-size limit part-way (as on a
// full disk), a read-only folder, a destination that is a directory, a path
// through a missing folder, a name too long. Every writing command exits
// with 1 and says "cannot write OUT: REASON"; the destination is byte for
// byte as it was (or still absent) and no temporary file is left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "support/cli_runner.h"
#include "support/test_files.h"
#include "support/write_faults.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::fixturePath;

constexpr long kSmallLimit = 4096; // bytes a limited command may write to one file
const char* const kPhoto = "ff420_1920x1080_photo.jpg";

struct Command {
  const char* name;
  const char* extension; // of its output
  // The arguments for the source `in` (a copy of the photo) and the destination `out`.
  std::vector<std::string> (*args)(const std::string& in, const std::string& out);
};

const Command kCommands[] = {
    {"transcode", ".jpg",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"transcode", in, out};
     }},
    {"crop", ".jpg",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"crop", in, out, "1024x1024"};
     }},
    {"drop", ".jpg",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"drop", in, fixturePath("ff420_100x75_q2.jpg"), out};
     }},
    {"join", ".jpg",
     [](auto& in, auto& out) { return std::vector<std::string>{"join", out, in, "--columns", "1", "--rows", "1"}; }},
    {"decode", ".ppm",
     [](auto& in, auto& out) {
       return std::vector<std::string>{"decode", in, out};
     }},
};

// One fault: the destination's name in the scratch directory and how it is made.
struct Fault {
  const char* name;
  std::string destination; // relative to the scratch directory, before the extension
  bool existing;           // an earlier file lies there (its bytes must stay)
  bool directory;          // a directory lies there
  long fileSizeLimit;      // 0: none
  bool readOnly;           // the scratch directory refuses new files
  std::vector<int> errors; // the reasons that may be named
};

const Fault kFaults[] = {
    {"file-size limit part-way", "out", true, false, kSmallLimit, false, {EFBIG}},
    {"read-only folder", "out", true, false, 0, true, {EACCES, EPERM, EROFS}},
    {"destination is a directory", "folder", false, true, 0, false, {EISDIR}},
    {"path through a missing folder", "missing/out", false, false, 0, false, {ENOENT}},
    {"name too long", std::string(300, 'n'), false, false, 0, false, {ENAMETOOLONG}},
};

TEST(WriteFaults, EveryCommandReportsAndLeavesTheDestination) {
  const Bytes previous = testsupport::readFixture("gray_17x17.jpg");
  for (const Fault& fault : kFaults) {
    for (const Command& command : kCommands) {
      SCOPED_TRACE(std::string(fault.name) + ", " + command.name);
      testsupport::ScratchDir dir;
      const std::string in = dir.path("in.jpg"), out = dir.path(fault.destination + command.extension);
      testsupport::copyFixture(kPhoto, in);
      if (fault.existing) testsupport::writeFileBytes(out, previous);
      if (fault.directory) {
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
      }
      const std::vector<std::string> before = dir.entries();
      std::optional<testsupport::ReadOnlyDirectory> readOnly;
      if (fault.readOnly) readOnly.emplace(dir.dir);
      if (readOnly && !readOnly->reason.empty()) {
        GTEST_SKIP() << readOnly->reason;
      }

      std::vector<std::string> args = command.args(in, out);
      args.push_back("--force"); // the earlier file may be replaced: the fault must stop it
      const testsupport::CliResult r = testsupport::runCli(args, {}, fault.fileSizeLimit);
      EXPECT_EQ(r.exitCode, 1) << r.standardErr;
      // The join writes each frame to an intermediate file first: that is what a limit stops.
      const bool intermediate = command.name == std::string("join") && fault.fileSizeLimit != 0;
      const std::string written = intermediate ? "the intermediate file" : out;
      bool named = false;
      for (int error : fault.errors)
        named =
            named || r.standardErr.find("cannot write " + written + ": " + std::strerror(error)) != std::string::npos;
      EXPECT_TRUE(named) << r.standardErr;
      EXPECT_EQ(std::count(r.standardErr.begin(), r.standardErr.end(), '\n'), intermediate ? 2 : 1)
          << "one clear line (the join: the frame, then the outcome)\n"
          << r.standardErr;
      if (fault.existing) {
        EXPECT_EQ(testsupport::readFileBytes(out), previous) << "the destination must be byte-identical";
      }
      struct stat info;
      if (fault.directory) {
        EXPECT_TRUE(stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
      }
      EXPECT_EQ(dir.entries(), before) << "no temporary or intermediate file left";
    }
  }
}

} // namespace
