// SPDX-License-Identifier: MIT
// File names between Qt and the engine.
#include "platform/widgets/qt_file_names.h"

#include <QByteArray>
#include <QFile>

namespace platform {

std::string encodeFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString decodeFileName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

} // namespace platform
