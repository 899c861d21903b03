// SPDX-License-Identifier: MIT
// A folder of photos one after another: natural name order, the JPEG
// files of a folder, and the photo before and after the one shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/photo_folder.h"
#include "support/test_files.h"

namespace {

// Cases read "a before b". Digit runs compare by value in every position, so 10 follows 9 even in
// a second run. Equal values put fewer leading zeros first. Letters compare without case, and an
// uppercase letter goes first only when nothing else differs. A name never comes before itself,
// which std::sort needs.
TEST(PhotoFolder, NaturalOrderComparesNumbersByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool less; // a before b
  };
  const Case cases[] = {
      {"IMG_2.jpg", "IMG_10.jpg", true},
      {"IMG_10.jpg", "IMG_2.jpg", false},
      {"scan9.jpg", "scan10.jpg", true},
      {"a.jpg", "B.jpg", true}, // without regard to case
      {"B.jpg", "a.jpg", false},
      {"photo.jpg", "photo 2.jpg", false},
      {"x2y10.jpg", "x2y9.jpg", false},
      {"x2y9.jpg", "x10y1.jpg", true},
      {"007.jpg", "7.jpg", false},
      {"7.jpg", "007.jpg", true},                                      // equal values: fewer zeros first
      {"99999999999999999999.jpg", "100000000000000000000.jpg", true}, // longer than any integer type
      {"A.jpg", "a.jpg", true},
      {"a.jpg", "a.jpg", false}, // still a total order
      {"IMG_0001.JPG", "IMG_0002.jpg", true},
      {"", "a", true},
  };
  // The streamed pair names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(gui::naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;

  // Mixed case, leading zeros and multi-digit values in one list, so the order below depends on
  // every tie rule of naturalLess.
  std::vector<std::string> names{"p10.jpg", "p1.jpg", "P3.jpg", "p2.jpg", "p20.jpg", "p02.jpg"};
  // A lambda is used because naturalLess takes two names and is passed here as a plain comparator.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return gui::naturalLess(a, b); });
  // "p2" comes before "p02" because their values tie and it has fewer zeros. "P3" falls between
  // them and "p10" by value, not by case.
  EXPECT_EQ(names, (std::vector<std::string>{"p1.jpg", "p2.jpg", "p02.jpg", "P3.jpg", "p10.jpg", "p20.jpg"}));
}

// Only the text after the last dot counts, compared without case. A name that is all extension
// (".jpg"), has no dot, or ends in a bare dot is not a JPEG name.
TEST(PhotoFolder, JpegNamesByTheirExtension) {
  for (const char* name : {"a.jpg", "a.JPG", "a.jpeg", "a.Jpe", "a.jfif", "x.y.jpg"})
    EXPECT_TRUE(gui::isJpegName(name));
  for (const char* name : {"a.png", "a.jpg.txt", "jpg", ".jpg", "a.", "a"}) EXPECT_FALSE(gui::isJpegName(name)) << name;
}

// The names are already in natural order. The name to start from need not be in the list: "p5.jpg"
// is placed between "p2.jpg" and "p10.jpg", and its neighbours are found from there.
TEST(PhotoFolder, TheNextAndPreviousPhotoInNaturalOrder) {
  const std::vector<std::string> names{"p1.jpg", "p2.jpg", "p10.jpg"};
  struct Case {
    const char* from;
    int step;
    const char* to; // "" at the end
  };
  const Case cases[] = {
      {"p1.jpg", 1, "p2.jpg"}, {"p2.jpg", 1, "p10.jpg"}, {"p10.jpg", 1, ""},       {"p10.jpg", -1, "p2.jpg"},
      {"p1.jpg", -1, ""},      {"p5.jpg", 1, "p10.jpg"}, {"p5.jpg", -1, "p2.jpg"}, // a photo since removed
      {"p0.jpg", -1, ""},      {"p99.jpg", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(gui::neighbourName(names, c.from, c.step), c.to) << c.from << " " << c.step;
  // An empty list has no neighbour in either direction.
  EXPECT_EQ(gui::neighbourName({}, "p1.jpg", 1), "");
}

// The files are two bytes each. Only their names and kinds decide which of them are listed.
TEST(PhotoFolder, TheJpegFilesOfAFolder) {
  testsupport::ScratchDir dir;
  for (const char* name : {"shot10.jpg", "shot2.JPG", "shot1.jpeg", "notes.txt", "shot3.png"})
    testsupport::writeFileBytes(dir.path(name), {0xFF, 0xD8});
  // A directory with a JPEG name must still be left out of the listing.
  ASSERT_EQ(mkdir(dir.path("folder.jpg").c_str(), 0700), 0); // a folder is no photo
  // The listing holds names only, in natural order. The .txt and .png files are dropped whatever
  // their case or contents.
  EXPECT_EQ(gui::jpegFilesIn(dir.dir), (std::vector<std::string>{"shot1.jpeg", "shot2.JPG", "shot10.jpg"}));
  // neighbourPhoto takes a full path and answers with a full path in the same folder.
  EXPECT_EQ(gui::neighbourPhoto(dir.path("shot2.JPG"), 1), dir.path("shot10.jpg"));
  EXPECT_EQ(gui::neighbourPhoto(dir.path("shot2.JPG"), -1), dir.path("shot1.jpeg"));
  EXPECT_EQ(gui::neighbourPhoto(dir.path("shot10.jpg"), 1), "");
  // A folder that does not exist yields an empty list rather than a failure.
  EXPECT_TRUE(gui::jpegFilesIn(dir.path("missing")).empty());
  // Removes the directory this test made inside the scratch folder.
  rmdir(dir.path("folder.jpg").c_str());
}

} // namespace
