// SPDX-License-Identifier: MIT
// The name Save Frame As proposes: beside the image, with the frame size,
// numbered past the names that exist, never the image itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/frame_file_name.h"

namespace {

TEST(FrameFileName, BesideTheImageWithTheFrameSizeAndNumberedPastExistingFiles) {
  const struct {
    const char* image;
    std::set<std::string> existing;
    const char* proposed;
  } cases[] = {
      {"/photos/photo.jpg", {}, "/photos/photo_640x480.jpg"},
      {"/photos/photo.jpg", {"/photos/photo_640x480.jpg"}, "/photos/photo_640x480-2.jpg"},
      {"/photos/photo.jpg",
       {"/photos/photo_640x480.jpg", "/photos/photo_640x480-2.jpg"},
       "/photos/photo_640x480-3.jpg"},
      {"/photos/IMG.0001.JPEG", {}, "/photos/IMG.0001_640x480.jpg"}, // only the last extension goes
      {"/my.photos/scan", {}, "/my.photos/scan_640x480.jpg"},        // a dot in the folder is no extension
      {"/photos/.hidden", {}, "/photos/.hidden_640x480.jpg"},
      {"", {}, ""}, // no file behind the document
  };
  for (const auto& c : cases) {
    const std::string proposed = gui::proposedFramePath(
        c.image, 640, 480, [&c](const std::string& path) { return c.existing.count(path) != 0 || path == c.image; });
    EXPECT_EQ(proposed, c.proposed) << c.image;
    if (!proposed.empty()) {
      EXPECT_NE(proposed, c.image);
    }
  }
}

// Save Frame As proposes the folder it last saved in, with the image's name.
TEST(FrameFileName, InTheFolderLastSavedIn) {
  const auto exists = [](const std::string& path) { return path == "/frames/photo_640x480.jpg"; };
  EXPECT_EQ(gui::proposedFramePath("/photos/photo.jpg", "/frames", 640, 480, exists), "/frames/photo_640x480-2.jpg");
  EXPECT_EQ(gui::proposedFramePath("/photos/photo.jpg", "/frames/", 64, 48, exists), "/frames/photo_64x48.jpg");
  EXPECT_EQ(gui::proposedFramePath("/photos/photo.jpg", "", 64, 48, exists), "/photos/photo_64x48.jpg");
  EXPECT_EQ(gui::proposedFramePath("Pasted 1", "/frames", 64, 48, exists), "/frames/Pasted 1_64x48.jpg");
  EXPECT_EQ(gui::proposedFramePath("", "/frames", 64, 48, exists), "");
  EXPECT_EQ(gui::folderOf("/photos/photo.jpg"), "/photos");
  EXPECT_EQ(gui::folderOf("/photo.jpg"), "/");
  EXPECT_EQ(gui::folderOf("photo.jpg"), "");
}

} // namespace

namespace {

TEST(FrameFileName, ATypedNameIsAJpegFilesName) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {
      {"/out/frame.jpg", "/out/frame.jpg"},
      {"/out/FRAME.JPG", "/out/FRAME.JPG"},
      {"/out/a.jpeg", "/out/a.jpeg"},
      {"/out/a.Jpe", "/out/a.Jpe"},
      {"/out/a.JFIF", "/out/a.JFIF"},
      {"/out/frame", "/out/frame.jpg"},
      {"/out/out.png", "/out/out.png.jpg"}, // another image format's name: never JPEG data under it
      {"/out/scan.TIFF", "/out/scan.TIFF.jpg"},
      {"/out/frame.v2", "/out/frame.v2.jpg"},
      {"/out/.jpg", "/out/.jpg.jpg"}, // a hidden file named only "jpg" has no extension
      {"/out/jpg", "/out/jpg.jpg"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gui::jpegFileName(c.typed), c.written) << c.typed;
}

} // namespace
