// SPDX-License-Identifier: MIT
// The desktop program put together: the application object started, the
// main window's commands connected to what they do, the files of the
// command line opened.
#pragma once

#include <string>
#include <vector>

class CQuiltkitApp;

// Starts the program on `app` with the files of its command line (the file
// system's names); false when one of them cannot be opened.
bool startProgram(CQuiltkitApp& app, const std::vector<std::string>& files);
