// SPDX-License-Identifier: MIT
// The name Save Frame As proposes: never the image's own file, never one
// that exists, so that Enter and a hasty Yes cannot replace a photo.
#pragma once

#include <functional>
#include <string>

namespace gui {

// "<folder>/<base>_<W>x<H>.jpg" beside the image, or, when that exists,
// "<base>_<W>x<H>-2.jpg", "-3"... (the first that `exists` denies); empty
// for an image without a path.
std::string proposedFramePath(const std::string& imagePath, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists);

// The same name in `folder` (beside the image when empty): the folder Save
// Frame As last saved in, or the start folder for a pasted image, whose
// path is its title alone.
std::string proposedFramePath(const std::string& imagePath, const std::string& folder, int frameWidth, int frameHeight,
                              const std::function<bool(const std::string&)>& exists);

// The folder part of a path, without its last slash ("/" for the root, ""
// for a bare name).
std::string folderOf(const std::string& path);

} // namespace gui
