// SPDX-License-Identifier: MIT
// Test helpers for files: whole-file reads and writes, the fixtures of
// tests/data, fresh paths in the temporary directory and scratch directories.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The whole file; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
// Replaces the file's contents with `data`.
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data);

// Path of a fixture in tests/data.
std::string fixturePath(const std::string& name);
// The bytes of a fixture in tests/data.
std::vector<uint8_t> readFixture(const std::string& name);
// Names of the .jpg files in tests/data, sorted.
std::vector<std::string> fixtureNames();

// A fresh path in the temporary directory, ending with `suffix`; unique
// across the test programs running at the same time.
std::string tempPath(const std::string& suffix);

// A fresh directory for one test; removed with its contents at the end.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path(const std::string& name) const { return dir + "/" + name; }
  // Names of the files in the directory, sorted.
  std::vector<std::string> entries() const;
  std::string dir; // the directory
};

// The JPEG files to compare two paths of the program on: the fixtures, and
// the files of the fuzz corpus (drivers files without their parameter
// prefix), each of those written into `dir`.
std::vector<std::string> fixtureAndCorpusFiles(const ScratchDir& dir);

// A fixture with `extra` put just before its EOI (its last two bytes),
// written into `dir`; its path.
std::string withBeforeEoi(const ScratchDir& dir, const char* fixture, const std::vector<uint8_t>& extra);

// Copies a fixture of tests/data into `path`.
void copyFixture(const std::string& fixture, const std::string& path);

} // namespace testsupport
