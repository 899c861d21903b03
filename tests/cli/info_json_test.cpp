// SPDX-License-Identifier: MIT
// quiltkit-cli info --json, judged by jq.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/jpeg_builder.h"
#include "support/test_files.h"

namespace testsupport {
namespace {

// A jq filter and what `jq -r` prints for it.
struct Query {
  const char* filter;   // jq filter
  const char* expected; // its raw output, without the final newline
};

class InfoJson : public ::testing::Test {
 protected:
  // Runs info --json on `path`; checks that the output is one line and keeps it for query().
  void describe(const std::string& path) {
    const CliResult r = runCli({"info", "--json", path});
    ASSERT_EQ(r.exitCode, 0) << r.standardErr;
    ASSERT_FALSE(r.standardOut.empty());
    EXPECT_EQ(r.standardOut.find('\n'), r.standardOut.size() - 1) << "one object on one line:\n" << r.standardOut;
    json_ = dir_.path("info.json");
    writeFileBytes(json_, Bytes(r.standardOut.begin(), r.standardOut.end()));
    output_ = r.standardOut;
  }

  // jq -r FILTER on the last description.
  std::string query(const std::string& filter) {
    const CliResult r = runProgram("jq", {"-r", filter, json_});
    EXPECT_EQ(r.exitCode, 0) << filter << ": " << r.standardErr << "\n" << output_;
    return r.standardOut.empty() ? r.standardOut : r.standardOut.substr(0, r.standardOut.size() - 1);
  }

  void expectQueries(const std::vector<Query>& queries) {
    for (const Query& q : queries) EXPECT_EQ(query(q.filter), q.expected) << q.filter << "\n" << output_;
  }

  ScratchDir dir_;     // scratch files of the test
  std::string json_;   // the file holding the last description
  std::string output_; // the last description
};

TEST_F(InfoJson, DescribesTheFrameAndItsComponents) {
  describe(fixturePath("ff420_64x48_rst.jpg"));
  expectQueries({{"[.width, .height, .precision, .blockSize] | @csv", "64,48,8,8"},
                 {".process", "baseline sequential"},
                 {".coding", "huffman"},
                 {".progressive", "false"},
                 {".colorSpace", "YCbCr"},
                 {".components | map([.id, .hSampling, .vSampling, .quantizationTable] | @csv) | join(\" \")",
                  "1,2,2,0 2,1,1,0 3,1,1,0"},
                 {".restartInterval", "4"},
                 {".scans", "1"},
                 {"[.orientation, .thumbnail] | @json", "[null,null]"},
                 {"keys_unsorted | join(\",\")",
                  "file,width,height,precision,process,coding,progressive,blockSize,colorSpace,components,"
                  "restartInterval,scans,trailingBytes,markers,orientation,thumbnail,gpsPresent,gps,xmpLocation,"
                  "mpfPreviews,xmp,extendedXmp,xmpPreviews,photoshopResources,comments,bodySerialNumber,"
                  "lensSerialNumber,cameraOwnerName"}});
}

TEST_F(InfoJson, ArithmeticProgressiveOutput) {
  const std::string path = dir_.path("arith.jpg");
  const CliResult made =
      runCli({"transcode", fixturePath("ff444_17x17_q2.jpg"), path, "--coding", "arithmetic", "--progressive"});
  ASSERT_EQ(made.exitCode, 0) << made.standardErr;
  describe(path);
  expectQueries({{".coding", "arithmetic"},
                 {".progressive", "true"},
                 {".process", "progressive"},
                 {".restartInterval", "0"},
                 {".components | map(\"\\(.hSampling)x\\(.vSampling)\") | join(\" \")", "1x2 1x2 1x2"}});
  EXPECT_GT(std::stoi(query(".scans")), 1);
}

// An 8x8 grey file after `leading` (SOI and the segments before its tables).
Bytes greyFileAfter(JpegBuilder leading) {
  return leading.dqt(0, std::vector<int>(64, 1))
      .sof(0xC0, 8, 8, 8, {{1, 1, 1, 0}})
      .flatHuffmanTables()
      .sos({{1, 0, 0}})
      .flatScanData(1)
      .eoi()
      .bytes();
}

TEST_F(InfoJson, MarkersWithTheirLengthsAndEscapedText) {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end() + 1); };
  const std::string path = dir_.path("markers.jpg");
  writeFileBytes(path,
                 greyFileAfter(std::move(
                     JpegBuilder().soi().jfif(1, 2, 1, 300, 300).app(1, text("Exif")).com("say \"hi\" \\ there"))));
  describe(path);
  expectQueries(
      {{".markers | map(\"\\(.name) \\(.code) \\(.length)\") | join(\", \")", "APP0 224 14, APP1 225 5, COM 254 16"},
       {".markers[0].kind", "JFIF 1.02, density 300x300 dots per inch"},
       {".markers[2].kind", "comment \"say \"hi\" \\ there\""},
       {".markers[2].comment", "say \"hi\" \\ there"},
       {".markers[0] | has(\"comment\")", "false"},
       {".colorSpace", "grayscale"},
       {".components | length", "1"}});
}

// A comment is its own field, whole (past the 60 characters the kind shows),
// as UTF-8; bytes that are not UTF-8 are escaped, not lost.
TEST_F(InfoJson, CommentsWholeAsUtf8) {
  const std::string longText = std::string(100, 'a') + "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 bad:\xFF\xC3 end";
  const std::string path = dir_.path("comment.jpg");
  writeFileBytes(path, greyFileAfter(std::move(JpegBuilder().soi().com(longText))));
  describe(path);
  const std::string whole = std::string(100, 'a') + "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 bad:\\xff\\xc3 end";
  expectQueries({{".markers[0].comment", whole.c_str()}, {".markers[0].comment | length", "122"}});
  // A long comment after the first scan, read without decoding: whole too.
  const std::string later = dir_.path("later.jpg");
  writeFileBytes(later, JpegBuilder()
                            .soi()
                            .dqt(0, std::vector<int>(64, 1))
                            .sof(0xC0, 8, 8, 8, {{1, 1, 1, 0}})
                            .flatHuffmanTables()
                            .sos({{1, 0, 0}})
                            .flatScanData(1)
                            .com(std::string(5000, 'b'))
                            .eoi()
                            .bytes());
  describe(later);
  expectQueries({{".markers[-1].comment | length", "5000"}});
}

TEST_F(InfoJson, ExifOrientationAndThumbnail) {
  const Bytes thumbnail = readFixture("gray_17x17.jpg");
  // Not compared with the image without --check.
  const std::string thumbnailJson =
      "{\"width\":17,\"height\":17,\"length\":" + std::to_string(thumbnail.size()) + ",\"psnr\":null,\"matches\":null}";
  const Bytes broken = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42};
  auto exif = [](bool bigEndian, int orientation, const Bytes& thumbnail) {
    ExifSpec spec;
    spec.bigEndian = bigEndian;
    spec.orientation = orientation;
    spec.thumbnail = thumbnail;
    return makeExif(spec);
  };
  const struct {
    Bytes payload;        // the APP1 payload
    std::string expected; // [.orientation, .thumbnail] as JSON
  } cases[] = {
      {exif(false, 6, thumbnail), "[6," + thumbnailJson + "]"},
      {exif(true, 3, {}), "[3,null]"},
      {exif(true, 0, thumbnail), "[null," + thumbnailJson + "]"},
      {broken, "[null,null]"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.path("exif.jpg");
    writeFileBytes(path, insertApp1(readFixture("ff420_17x17_q5.jpg"), c.payload));
    describe(path);
    EXPECT_EQ(query("[.orientation, .thumbnail] | @json"), c.expected);
  }
}

TEST_F(InfoJson, FileNamesOfAnyBytesStayValidJson) {
  // Quotes, a backslash, control characters, UTF-8 and a byte that is not UTF-8.
  const std::string name = "a \"b\" \\ c\td\ne\x01 \xC3\xA9 \xFF.jpg";
  const std::string path = dir_.path(name);
  copyFixture("gray_17x17.jpg", path);
  describe(path);
  EXPECT_EQ(output_.find('\xFF'), std::string::npos);
  EXPECT_EQ(query(".file"), dir_.path("a \"b\" \\ c\td\ne\x01 \xC3\xA9 \xEF\xBF\xBD.jpg"));
}

TEST_F(InfoJson, TextOutputWithoutTheOption) {
  const CliResult text = runCli({"info", fixturePath("gray_17x17.jpg")});
  EXPECT_EQ(text.standardOut.find('{'), std::string::npos);
  EXPECT_NE(text.standardOut.find("image size:       17 x 17"), std::string::npos);
  EXPECT_EQ(runCli({"info", fixturePath("gray_17x17.jpg"), "--json", "--trace", "1"}).exitCode, 0);
  EXPECT_EQ(runCli({"info", "--json"}).exitCode, 2);
}

} // namespace
} // namespace testsupport
