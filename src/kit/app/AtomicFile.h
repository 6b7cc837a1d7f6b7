#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// Replaces the file's content in one step (write to a temporary beside it, then rename), creating its
// folder first: readers see the old content or the new, never a half-written file.
// Returns the reason of a failure, or nothing when the file is written.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& content);

} // namespace corvane
