// SPDX-License-Identifier: MIT
// The drivers' whole-image reads of a file with restart markers with
// --threads 2 (the scan decoded on two threads): the output, the result
// and the messages are those of one thread, on clean and on damaged data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/jpeg_writer.h"
#include "support/test_files.h"
#include "transform/drivers.h"

namespace {

struct Outcome {
  int result;                        // the driver's result
  std::vector<uint8_t> output;       // the file written, empty when none
  std::vector<std::string> messages; // the log's texts
};

Outcome rotate(const std::string& in, const std::string& out, int threads) {
  transform::DriverLog log;
  transform::WriteOptions options;
  options.log = &log;
  options.quiet = true;
  options.wholeImage = true;
  options.acceptDamaged = true;
  options.threads = threads;
  transform::TransformSpec spec;
  spec.kind = transform::TransformRot90;
  Outcome outcome{transform::transformJpegFile(in.c_str(), out.c_str(), spec, "", options), {}, {}};
  if (outcome.result == 1) outcome.output = testsupport::readFileBytes(out);
  std::remove(out.c_str());
  for (const auto& m : log.messages) outcome.messages.push_back(m.text);
  return outcome;
}

TEST(RestartThreads, RotationWithTwoThreadsWritesOneThreadsFile) {
  testsupport::ScratchDir dir;
  const testsupport::CoefImage image =
      testsupport::randomCoefImage(8, 464, 400, {{2, 2}, {1, 1}, {1, 1}}, 11); // 4:2:0, 5400 blocks
  testsupport::WriteOptions written;
  written.restartInterval = 9;
  const std::vector<uint8_t> clean = testsupport::writeCoefImage(image, written);
  struct Case {
    const char* name;
    size_t changed; // offset from the end of a byte changed, 0 for none
  };
  for (const Case& c : {Case{"clean", 0}, Case{"damaged near the end", clean.size() / 8}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> jpeg = clean;
    if (c.changed != 0) jpeg[jpeg.size() - c.changed] ^= 0x21;
    const std::string in = dir.path("in.jpg");
    testsupport::writeFileBytes(in, jpeg);
    const Outcome one = rotate(in, dir.path("one.jpg"), 1);
    const Outcome two = rotate(in, dir.path("two.jpg"), 2);
    if (c.changed == 0) {
      EXPECT_EQ(one.result, 1);
    }
    EXPECT_FALSE(c.changed != 0 && one.messages.empty()); // the damage shows
    EXPECT_EQ(two.result, one.result);
    EXPECT_TRUE(two.output == one.output);
    EXPECT_EQ(two.messages, one.messages);
  }
}

} // namespace
