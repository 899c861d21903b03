// SPDX-License-Identifier: MIT
// Data after the end of the image (a Motion Photo keeps its video there):
// the commands that keep the whole picture copy it, byte for byte, after
// their own end of image, so that offsets counted from the end of the file
// still hold; the commands that make a new picture leave it out with a note
// naming its size; info reports it.
#include <gtest/gtest.h>

#include "support/cli_runner.h"
#include "support/jpeg_judges.h"
#include "support/jpeg_segments.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPhoto = "ff420_100x75_q2.jpg";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A stand-in for a Motion Photo's video: marker-like bytes included, so
// that nothing but the image's own EOI may end the picture.
Bytes trailer() {
  Bytes bytes = {0x00, 0x00, 0x00, 0x18, 'f', 't', 'y', 'p', 'm', 'p', '4', '2', 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xDA};
  for (int i = 0; i < 5000; ++i) bytes.push_back(uint8_t(i * 7));
  return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Command {
  std::vector<std::string> args; // IN and OUT stand for the files
  bool keeps;                    // the whole picture: the trailing data follows it
};

const Command kCommands[] = {
    {{"transcode", "IN", "OUT"}, true},
    {{"rotate", "IN", "OUT", "90"}, true},
    {{"flip", "IN", "OUT", "h"}, true},
    {{"transpose", "IN", "OUT"}, true},
    {{"transverse", "IN", "OUT"}, true},
    {{"grayscale", "IN", "OUT"}, true},
    {{"orient", "IN", "OUT"}, true},
    {{"transcode", "IN", "OUT", "--progressive", "--coding", "arithmetic"}, true},
    {{"crop", "IN", "OUT", "32x32+16+16"}, false},
    {{"crop", "IN", "OUT", "32x32+16+16", "--rotate", "90"}, false},
    {{"drop", "IN", "DROP", "OUT"}, false},
};

std::vector<std::string> bind(const std::vector<std::string>& words, const std::string& in, const std::string& out,
                              const std::string& drop) {
  std::vector<std::string> args;
  for (const std::string& w : words) args.push_back(w == "IN" ? in : w == "OUT" ? out : w == "DROP" ? drop : w);
  return args;
}

TEST(TrailingData, KeptByWholePictureCommandsLeftOutByNewPictures) {
  ScratchDir dir;
  const std::string plain = dir.path("plain.jpg"), motion = dir.path("motion.jpg"), drop = dir.path("drop.jpg");
  copyFixture(kPhoto, plain);
  copyFixture("gray_17x17.jpg", drop);
  writeFileBytes(motion, concat(readFixture(kPhoto), trailer()));
  const std::string count = std::to_string(trailer().size()) + " bytes";
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.args[0] + (command.args.size() > 3 ? " " + command.args[3] : ""));
    const std::string expected = dir.path("expected.jpg"), out = dir.path("out.jpg");
    CliResult r = runCli(bind(command.args, plain, expected, drop));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    r = runCli(bind(command.args, motion, out, drop));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    if (command.keeps) {
      EXPECT_EQ(readFileBytes(out), concat(readFileBytes(expected), trailer()));
      EXPECT_TRUE(contains(r.standardErr, "kept the " + count)) << r.standardErr;
    } else {
      EXPECT_EQ(readFileBytes(out), readFileBytes(expected));
      EXPECT_TRUE(contains(r.standardErr, "left out the " + count)) << r.standardErr;
    }
    std::remove(expected.c_str());
    std::remove(out.c_str());
  }
}

TEST(TrailingData, InPlaceRotateKeepsItAndInfoReportsIt) {
  ScratchDir dir;
  const std::string motion = dir.path("motion.jpg"), plain = dir.path("plain.jpg");
  writeFileBytes(motion, concat(readFixture(kPhoto), trailer()));
  copyFixture(kPhoto, plain);
  ASSERT_EQ(runCli({"rotate", "--in-place", "90", motion, plain}).exitCode, 0);
  EXPECT_EQ(readFileBytes(motion), concat(readFileBytes(plain), trailer()));
  const std::string count = std::to_string(trailer().size());
  CliResult r = runCli({"info", motion});
  EXPECT_TRUE(contains(r.standardOut, "trailing data:    " + count + " bytes after the end of the image"))
      << r.standardOut;
  r = runCli({"info", motion, "--json"});
  EXPECT_TRUE(contains(r.standardOut, "\"trailingBytes\":" + count)) << r.standardOut;
  r = runCli({"info", plain, "--json"});
  EXPECT_TRUE(contains(r.standardOut, "\"trailingBytes\":0")) << r.standardOut;
  r = runCli({"info", plain});
  EXPECT_FALSE(contains(r.standardOut, "trailing data")) << r.standardOut;
}

// A file with an MPF index (CIPA DC-007 5.2) in an APP2 segment right
// after SOI: the MP Entry of the first image (offset 0) and of a second
// picture appended after its EOI, whose offset counts from the MP header.
// `secondOffset`, when not 0, replaces the true offset of the second picture.
struct MpfFile {
  Bytes bytes;         // the whole file
  size_t imageEnd = 0; // where the first image ends
  Bytes second;        // the appended picture
};

void put(Bytes& out, uint32_t value, int size, bool little) {
  for (int i = 0; i < size; ++i) out.push_back(uint8_t(value >> (8 * (little ? i : size - 1 - i))));
}

uint32_t get(const Bytes& in, size_t at, int size, bool little) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= uint32_t(in.at(at + size_t(i))) << (8 * (little ? i : size - 1 - i));
  return value;
}

constexpr size_t kMpHeaderAt = 2 + 4 + 4;           // SOI, APP2 marker and length, "MPF\0"
constexpr size_t kMpEntriesAt = 8 + 2 + 3 * 12 + 4; // from the MP header: IFD of three fields, next-IFD offset

MpfFile mpfFile(bool little, uint32_t secondOffset = 0) {
  const Bytes first = readFixture(kPhoto);
  MpfFile file;
  file.second = readFixture("gray_17x17.jpg");
  Bytes mp = {'M', 'P', 'F', 0};
  if (little)
    mp.insert(mp.end(), {'I', 'I', 0x2A, 0});
  else
    mp.insert(mp.end(), {'M', 'M', 0, 0x2A});
  put(mp, 8, 4, little); // first IFD
  put(mp, 3, 2, little); // three fields
  put(mp, 0xB000, 2, little), put(mp, 7, 2, little), put(mp, 4, 4, little);
  mp.insert(mp.end(), {'0', '1', '0', '0'});                                                       // MPF version
  put(mp, 0xB001, 2, little), put(mp, 4, 2, little), put(mp, 1, 4, little), put(mp, 2, 4, little); // two images
  put(mp, 0xB002, 2, little), put(mp, 7, 2, little), put(mp, 32, 4, little), put(mp, kMpEntriesAt, 4, little);
  put(mp, 0, 4, little); // no further IFD
  file.imageEnd = first.size() + 4 + mp.size() + 32;
  const uint32_t offset = secondOffset != 0 ? secondOffset : uint32_t(file.imageEnd - kMpHeaderAt);
  put(mp, 0x20030000, 4, little), put(mp, uint32_t(file.imageEnd), 4, little), put(mp, 0, 4, little),
      put(mp, 0, 4, little); // the first image: baseline primary
  put(mp, 0x00020002, 4, little), put(mp, uint32_t(file.second.size()), 4, little), put(mp, offset, 4, little),
      put(mp, 0, 4, little); // the second: a large thumbnail
  file.bytes = {0xFF, 0xD8, 0xFF, 0xE2, uint8_t((mp.size() + 2) >> 8), uint8_t(mp.size() + 2)};
  file.bytes.insert(file.bytes.end(), mp.begin(), mp.end());
  file.bytes.insert(file.bytes.end(), first.begin() + 2, first.end());
  file.bytes.insert(file.bytes.end(), file.second.begin(), file.second.end());
  return file;
}

// The offset of the MP header of the MPF segment in `jpeg`, 0 when it has none.
size_t mpfHeader(const Bytes& jpeg) {
  for (const Segment& s : listSegments(jpeg))
    if (s.marker == 0xE2 && s.data.size() >= 4 && std::equal(s.data.begin(), s.data.begin() + 4, "MPF"))
      return s.offset + 4 + 4; // marker, length, signature
  return 0;
}

// A transcode keeps the picture and its MPF index; the new image's length
// differs with each coding, so every entry's offset is set again.
TEST(TrailingData, MpfEntriesStillReachTheImagesAfterTheEnd) {
  ScratchDir dir;
  const std::string in = dir.path("mpf.jpg"), out = dir.path("out.jpg");
  for (bool little : {false, true})
    for (const char* coding : {"optimized", "arithmetic", "huffman"}) {
      SCOPED_TRACE(std::string(little ? "II " : "MM ") + coding);
      const MpfFile file = mpfFile(little);
      writeFileBytes(in, file.bytes);
      const CliResult r = runCli({"transcode", in, out, "--coding", coding, "--force"});
      ASSERT_EQ(r.exitCode, 0) << r.standardErr;
      const Bytes written = readFileBytes(out);
      ASSERT_GT(written.size(), file.second.size());
      const size_t imageEnd = written.size() - file.second.size();
      const size_t header = mpfHeader(written);
      ASSERT_NE(header, 0u) << "MPF segment kept";
      const Bytes mp(written.begin() + std::ptrdiff_t(header), written.end());
      EXPECT_EQ(get(mp, kMpEntriesAt + 4, 4, little), imageEnd) << "the first image's length";
      EXPECT_EQ(get(mp, kMpEntriesAt + 8, 4, little), 0u);
      const uint32_t offset = get(mp, kMpEntriesAt + 16 + 8, 4, little);
      ASSERT_LT(header + offset, written.size());
      const Bytes found(written.begin() + std::ptrdiff_t(header + offset), written.end());
      EXPECT_EQ(found, file.second);
      const StbImage picture = stbDecode(found);
      EXPECT_EQ(picture.width, 17);
      EXPECT_EQ(picture.height, 17);
      if (std::string(coding) != "arithmetic") { // stb_image reads Huffman files only
        EXPECT_EQ(stbDecode(Bytes(written.begin(), written.begin() + std::ptrdiff_t(imageEnd))).width,
                  stbDecode(file.bytes).width);
      }
    }
}

TEST(TrailingData, MpfLeftOutWhereItCannotBeMended) {
  struct Case {
    const char* name;
    std::vector<std::string> args; // IN and OUT stand for the files
    uint32_t secondOffset;         // 0: the true offset
  };
  const Case cases[] = {
      {"crop leaves the images out", {"crop", "IN", "OUT", "32x32+16+16"}, 0},
      {"a turn leaves the unturned previews out", {"rotate", "IN", "OUT", "90"}, 0},
      {"an entry inside the first image", {"transcode", "IN", "OUT"}, 100},
      {"an entry past the end of the file", {"transcode", "IN", "OUT"}, 0x7FFFFFFF},
  };
  ScratchDir dir;
  const std::string in = dir.path("mpf.jpg"), out = dir.path("out.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes(in, mpfFile(false, c.secondOffset).bytes);
    const CliResult r = runCli(bind(c.args, in, out, in));
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    EXPECT_TRUE(contains(r.standardErr, "left out the MPF segment")) << r.standardErr;
    const Bytes written = readFileBytes(out);
    EXPECT_EQ(mpfHeader(written), 0u);
    EXPECT_GT(stbDecode(written).width, 0);
    std::remove(out.c_str());
  }
}

} // namespace
