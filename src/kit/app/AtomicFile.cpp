/*
 * Chains folder creation, open, write and commit, and hands back the text of the first step that
 * fails.
 */
#include "kit/app/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The result needs no test here: after a failed write, commit() returns false and the old file
    // stays.
    file.write(content);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace corvane
