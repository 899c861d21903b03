// SPDX-License-Identifier: MIT
// Keeps every JPEG library out of the desktop program: Qt loads image
// format plugins on its own (styles and icon themes read image files by
// probing every plugin), and its JPEG plugin is built on the system JPEG
// library. The program decodes JPEG with its own codec only.
#pragma once

namespace platform {

// Makes sure the guard is part of the program; call it once from main.
// From then on (in fact from the program's start) no library whose file
// name names JPEG, and no image format plugin but the SVG, GIF and ICO
// ones, can be loaded dynamically.
void guardPluginLoading();

// Whether the guard would refuse to load the library at `path`.
bool pluginRefused(const char* path);

} // namespace platform
