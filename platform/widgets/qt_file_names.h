// SPDX-License-Identifier: MIT
// File names between Qt and the engine, which cross one way only: the
// engine keeps the file system's bytes (any bytes but '/' and NUL, UTF-8 or
// not); Qt shows them as QFile::decodeName makes them and gives a name it
// chose (a file dialog's, a dropped file's) back through QFile::encodeName.
#pragma once

#include <QString>

#include <string>

namespace platform {

// The engine's name of a file Qt names.
std::string encodeFileName(const QString& name);
// The name Qt shows for a file the engine names (a byte that is not UTF-8 shows as U+FFFD).
QString decodeFileName(const std::string& name);

} // namespace platform
