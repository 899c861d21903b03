// SPDX-License-Identifier: MIT
// The dynamic loader's entry point, defined by the program itself: every
// request to load a library passes here first (the program's own definition
// comes before the C library's), and the refused ones fail as a missing
// library would. Qt then goes on without that plugin.
#include "platform/widgets/qt_plugin_guard.h"

#include <dlfcn.h>

#include <strings.h>

#include <cstring>
#include <iterator>

namespace platform {

namespace {

constexpr const char* kImageFormatDirectory = "/imageformats/"; // where Qt keeps image format plugins
// Image format plugins that never touch JPEG data.
constexpr const char* kHarmlessImageFormats[] = {"libqsvg.so", "libqgif.so", "libqico.so"};

// The file name part of a path.
const char* fileName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

bool namesJpeg(const char* name) {
  for (const char* p = name; *p != '\0'; ++p)
    if (strncasecmp(p, "jpeg", 4) == 0 || strncasecmp(p, "jpg", 3) == 0) return true;
  return false;
}

} // namespace

bool pluginRefused(const char* path) {
  if (path == nullptr) return false;
  const char* name = fileName(path);
  if (namesJpeg(name)) return true;
  if (std::strstr(path, kImageFormatDirectory) == nullptr) return false;
  for (const char* harmless : kHarmlessImageFormats)
    if (std::strncmp(name, harmless, std::strlen(harmless)) == 0) return false;
  return true; // other image formats may pull in a JPEG library of their own (TIFF does)
}

void guardPluginLoading() {}

} // namespace platform

extern "C" void* dlopen(const char* path, int mode) {
  using Loader = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Loader>(dlsym(RTLD_NEXT, "dlopen"));
  if (platform::pluginRefused(path) || next == nullptr) return nullptr;
  return next(path, mode);
}
