/*
 * Hashes a whole file block by block and returns the digest as hex. Both public functions share
 * one loop and differ in the algorithm and in an optional prefix, computed from the file's size
 * and hashed ahead of the contents.
 */
#include "inference/FileDigest.h"

#include "kit/app/CorvaneError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace corvane::FileDigest {

namespace {

// Takes the QFile itself, because the reason for the last failed open or read is kept there.
CorvaneError unreadable(const QFile& file) {
    return CorvaneError::modelDownloadFailed(
        QStringLiteral("cannot read %1: %2").arg(QFileInfo(file.fileName()).fileName(), file.errorString()));
}

// Feeds the file to `hash` after `prefix`, which may name the file's size as read once it is open.
QString hashFile(const QString& path, QCryptographicHash::Algorithm algorithm, std::stop_token stop,
                 QByteArray (*prefix)(qint64 size)) {
    constexpr qint64 blockSize = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw unreadable(file);
    }
    QCryptographicHash hash(algorithm);
    if (prefix) {
        hash.addData(prefix(file.size()));
    }
    QByteArray block(blockSize, Qt::Uninitialized);
    qint64 total = 0;
    // A file of 2.5 MiB takes three filled reads and a fourth that returns 0. An empty file ends
    // at the first read.
    for (;;) {
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        const qint64 count = file.read(block.data(), blockSize);
        if (count < 0) {
            throw unreadable(file);
        }
        if (count == 0) {
            break;
        }
        total += count;
        // Only the bytes just read are hashed, as the rest of the buffer may hold the previous
        // block.
        hash.addData(QByteArrayView(block.constData(), count));
    }
    if (prefix && total != file.size()) {
        // The file changed size while it was read: the prefix no longer describes it.
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("%1 changed while it was read").arg(QFileInfo(path).fileName()));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString sha256Hex(const QString& path, std::stop_token stop) {
    return hashFile(path, QCryptographicHash::Sha256, stop, nullptr);
}

QString gitBlobSha1Hex(const QString& path, std::stop_token stop) {
    return hashFile(path, QCryptographicHash::Sha1, stop,
                    [](qint64 size) { return "blob " + QByteArray::number(size) + '\0'; });
}

} // namespace corvane::FileDigest
