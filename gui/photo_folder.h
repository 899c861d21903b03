// SPDX-License-Identifier: MIT
// A folder of photos one after another: its JPEG files in natural name
// order ("IMG_2.jpg" before "IMG_10.jpg") and the photo before or after the
// one shown, for Next Photo and Previous Photo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gui {

// Natural order: runs of digits compare by their value (fewer leading zeros
// first when equal), other characters without regard to ASCII case; names
// still equal then compare byte by byte, so the order is total.
bool naturalLess(std::string_view a, std::string_view b);

// Whether a file name has a JPEG extension (.jpg, .jpeg, .jpe, .jfif, any case).
bool isJpegName(std::string_view name);

// The names of the JPEG files (regular files or links to them) in `folder`,
// in natural order; empty when it cannot be read.
std::vector<std::string> jpegFilesIn(const std::string& folder);

// The name after (step 1) or before (step -1) `name` among `names` (in
// natural order), whether or not `name` is among them (a file since
// removed); empty at the end of the list.
std::string neighbourName(const std::vector<std::string>& names, const std::string& name, int step);

// The path of the photo after or before the one at `path` in its folder;
// empty when there is none that way.
std::string neighbourPhoto(const std::string& path, int step);

} // namespace gui
