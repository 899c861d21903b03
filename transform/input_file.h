// SPDX-License-Identifier: MIT
// Opening the files a run reads. `-` names standard input: it is read once,
// to its end, into an unnamed temporary file that every later open reads
// again from its start (a crop that finds its borders first, a second pass
// for optimized tables), so a pipe serves as well as a file.
#pragma once

#include <cstdio>

namespace transform {

// The name that stands for standard input where one input is taken.
constexpr const char* kStandardInputName = "-";

// Whether `path` names standard input.
bool isStandardInput(const char* path);

// Opens `path` for binary reading (`-`: the copy of standard input, made at
// the first call); null with errno set on failure.
std::FILE* openInputFile(const char* path);

} // namespace transform
