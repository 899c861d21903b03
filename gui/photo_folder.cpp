// SPDX-License-Identifier: MIT
// A folder of photos in natural name order.
#include "gui/photo_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace gui {

namespace {

// Each extension keeps its dot and is in lower case, because isJpegName lowers the text from the
// last dot onward before it looks the text up here.
constexpr std::string_view kJpegExtensions[] = {".jpg", ".jpeg", ".jpe", ".jfif"}; // lower case

// Plain ASCII tests that do not depend on the locale, so the order of names is the same on every
// system.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the digit runs at a[i..] and b[j..] by value; advances i and j
// past them. Returns <0, 0 or >0; `zeros` gets the leading zeros' difference.
int compareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j, int& zeros) {
  // Both runs must start at a digit. On return, i and j point just past the digits, so the
  // caller's loop carries on from there.
  const size_t startA = i, startB = j;
  while (i < a.size() && a[i] == '0') ++i;
  while (j < b.size() && b[j] == '0') ++j;
  // An all-zero run such as "000" leaves no significant digits, so its length is 0 and its value
  // equals that of "0".
  const size_t digitsA = i, digitsB = j; // first significant digits
  while (i < a.size() && isDigit(a[i])) ++i;
  while (j < b.size() && isDigit(b[j])) ++j;
  const size_t lengthA = i - digitsA, lengthB = j - digitsB;
  // Only the first run with a difference in leading zeros counts. For "a01b002" against "a1b2",
  // the first run gives 1, and the second run, with a difference of 2, does not overwrite it.
  if (zeros == 0) zeros = int(digitsA - startA) - int(digitsB - startB);
  // With leading zeros skipped, more significant digits means a larger value: "10" has 2 digits
  // and "9" has 1, so the result is +1.
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  // Runs of equal length compare digit by digit, which gives the same order as their values.
  const int order = a.substr(digitsA, lengthA).compare(b.substr(digitsB, lengthB));
  return order;
}

} // namespace

bool naturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  int zeros = 0; // the first difference in leading zeros, for equal values
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const int order = compareNumbers(a, i, b, j, zeros);
      if (order != 0) return order < 0;
      continue;
    }
    const char ca = lower(a[i]), cb = lower(b[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  // One name ran out first and matched the other up to that point, so the shorter name comes
  // first: "IMG" before "IMG_1".
  if (i < a.size() || j < b.size()) return j < b.size(); // the shorter first
  // The values matched, so leading zeros decide: for "img01" against "img1" zeros is 1, so "img1"
  // comes first.
  if (zeros != 0) return zeros < 0;
  // This runs only for names that differ in ASCII case alone, such as "A.jpg" and "a.jpg". The
  // byte compare keeps the order total, so the sort never treats two distinct names as equal.
  return a < b;
}

bool isJpegName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A name whose only dot is its first character, such as ".jpg", has no extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string extension(name.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(), lower);
  return std::find(std::begin(kJpegExtensions), std::end(kJpegExtensions), extension) != std::end(kJpegExtensions);
}

std::vector<std::string> jpegFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An empty folder means the current directory. An error when opening or stepping ends the loop,
  // leaving the names found so far.
  for (std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // Both is_regular_file and the iterator follow symbolic links. An entry whose type cannot be
    // read is left out.
    if (isJpegName(name) && it->is_regular_file(typeError)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
  return names;
}

std::string neighbourName(const std::vector<std::string>& names, const std::string& name, int step) {
  auto less = [](const std::string& a, const std::string& b) { return naturalLess(a, b); };
  if (step > 0) {
    // upper_bound gives the first name strictly after `name`, whether or not `name` is in the
    // list.
    const auto after = std::upper_bound(names.begin(), names.end(), name, less);
    return after == names.end() ? std::string() : *after;
  }
  // lower_bound gives the first name not before `name`, so the entry before it is the one strictly
  // before.
  const auto at = std::lower_bound(names.begin(), names.end(), name, less);
  return at == names.begin() ? std::string() : *(at - 1);
}

std::string neighbourPhoto(const std::string& path, int step) {
  // Only '/' separates the folder from the name.
  const size_t slash = path.rfind('/');
  // The folder with its slash ("" for a bare name, "/" for the root).
  const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // An empty prefix lists the current directory, so a bare name finds its neighbours there.
  const std::string next = neighbourName(jpegFilesIn(prefix), path.substr(prefix.size()), step);
  return next.empty() ? std::string() : prefix + next;
}

} // namespace gui
