/*
 * Tells a complete model file from one cut short without computing a digest. isWhole() rejects
 * anything but a non-empty regular file, then looks at the end of a JSON file or has the
 * safetensors reader open the file. Successful safetensors checks are remembered by path and file
 * identity under a mutex.
 */
#include "inference/ModelFileCheck.h"

#include "lm/Safetensors.h"

#include <QFile>
#include <sys/stat.h>

namespace corvane {

bool ModelFileCheck::isWhole(const QString& path) const {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0) {
        return false;
    }
    // The change time moves on when a file is written or replaced, so a remembered result does not
    // outlive the content it was made for.
    const Identity identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                            qint64(status.st_ctim.tv_sec), qint64(status.st_ctim.tv_nsec)};
    if (path.endsWith(QLatin1String(".safetensors"))) {
        return isWholeSafetensors(path, identity);
    }
    if (path.endsWith(QLatin1String(".json"))) {
        QFile file(path);
        // Only the tail is read: for 1,000 bytes, reading starts at offset 744.
        const qint64 tail = std::min<qint64>(identity.size, 256);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(identity.size - tail)) {
            return false;
        }
        const QByteArray end = file.read(tail).trimmed();
        return end.endsWith('}') || end.endsWith(']');
    }
    return true;
}

bool ModelFileCheck::isWholeSafetensors(const QString& path, const Identity& identity) const {
    {
        QMutexLocker locker(&m_mutex);
        if (m_wholeSafetensors.value(path) == identity) {
            return true;
        }
    }
    try {
        // Opened without the lock, so a slow read does not hold up other threads; two may check
        // the same file at once, with the same result. Failures are not remembered.
        lm::SafetensorsFile::open(std::filesystem::path(QFile::encodeName(path).toStdString()));
    } catch (...) {
        return false;
    }
    QMutexLocker locker(&m_mutex);
    m_wholeSafetensors.insert(path, identity);
    return true;
}

} // namespace corvane
