#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// The GNU build id of a 64-bit ELF file (its NT_GNU_BUILD_ID note), which names one build of a program
// or library; empty when the file cannot be read, is not such a file, or carries none.
QByteArray elfBuildId(const QString& path);

// The debug id that symbol servers file an ELF build under: the first 16 bytes of its build id (padded
// with zeros) read as a little-endian GUID, in lower-case UUID text. Empty for an empty build id.
QString elfDebugId(const QByteArray& buildId);

} // namespace corvane
