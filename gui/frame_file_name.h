// SPDX-License-Identifier: MIT
// The names of saved files: the one Save Frame As proposes (never the
// image's own file, never one that exists, so that Enter and a hasty Yes
// cannot replace a photo), and a typed name made a JPEG file's name.
#pragma once

#include <functional>
#include <string>

namespace gui {

// "<folder>/<base>_<W>x<H>.jpg" beside the image, or, when that exists,
// "<base>_<W>x<H>-2.jpg", "-3"... (the first that `exists` denies); empty
// for an image without a path.
std::string proposedFramePath(const std::string& imagePath, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists);

// The name a JPEG file is written under when `typed` is chosen: as it is
// when it ends in a JPEG extension (.jpg, .jpeg, .jpe, .jfif in any letter
// case), otherwise with ".jpg" appended ("out.png" gives "out.png.jpg"), so
// that no JPEG data goes out under another format's name. Empty stays empty.
std::string jpegFileName(const std::string& typed);

// The same name in `folder` (beside the image when empty): the folder Save
// Frame As last saved in, or the start folder for a pasted image, whose
// path is its title alone.
std::string proposedFramePath(const std::string& imagePath, const std::string& folder, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists);

// The folder part of a path, without its last slash ("/" for the root, ""
// for a bare name).
std::string folderOf(const std::string& path);

} // namespace gui
