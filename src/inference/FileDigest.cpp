#include "inference/FileDigest.h"

#include "kit/app/CorvaneError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace corvane::FileDigest {

QString sha256Hex(const QString& path, std::stop_token stop) {
    constexpr qint64 blockSize = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        const qint64 count = file.read(block.data(), blockSize);
        if (count < 0) {
            throw CorvaneError::modelDownloadFailed(
                QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        }
        if (count == 0) {
            break;
        }
        hash.addData(QByteArrayView(block.constData(), count));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace corvane::FileDigest
