// SPDX-License-Identifier: MIT
// The message of files that cannot be opened: the file's name and the reason.
#include <gtest/gtest.h>

#include "gui/open_failure.h"

namespace {

// The tests show each reason kept as given, except that "No such file" loses its capital while
// "JPEG" keeps its own. An empty reason becomes "it cannot be read". Two files get a count line
// followed by one line for each file.
TEST(OpenFailure, NamesEachFileWithItsReason) {
  EXPECT_EQ(gui::openFailureText({{"kite.jpg", "not a JPEG file (it starts with 89 50 4E 47: a PNG image)"}}),
            "Cannot open kite.jpg: not a JPEG file (it starts with 89 50 4E 47: a PNG image)");
  EXPECT_EQ(gui::openFailureText({{"gone.jpg", "No such file or directory"}}),
            "Cannot open gone.jpg: no such file or directory");
  EXPECT_EQ(gui::openFailureText({{"a.jpg", "JPEG datastream contains no image"}}),
            "Cannot open a.jpg: JPEG datastream contains no image");
  EXPECT_EQ(gui::openFailureText({{"b.jpg", ""}}), "Cannot open b.jpg: it cannot be read");
  EXPECT_EQ(gui::openFailureText({{"kite.jpg", "the file is empty"}, {"notes", "it is a folder"}}),
            "Cannot open 2 files:\nkite.jpg: the file is empty\nnotes: it is a folder");
}

} // namespace
