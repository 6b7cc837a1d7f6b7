/*
 * Writes downloaded blocks to a partial file and hashes the same bytes on a one-thread pool.
 * Opening either empties the file or feeds the bytes it holds to the digest and moves the write
 * position to their end, so file, size and digest start in step. Whatever replaces, reads or
 * destroys the digest first waits for the queued blocks.
 */
#include "inference/DownloadFile.h"

#include "kit/app/CorvaneError.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr qint64 blockSize = 1 << 20;

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

bool isDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

std::unique_ptr<DownloadFile> DownloadFile::open(const QString& path, std::optional<qint64> expectedSize,
                                                 ExpectedFile::Digest kind, std::stop_token stop) {
    // There is no O_TRUNC, so the bytes of an earlier attempt survive the opening.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // errno is saved first, because the calls that build the message may change it.
        const int error = errno;
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot write %1: %2")
                .arg(nameOf(path), QString::fromLocal8Bit(std::strerror(error))),
            isDiskFull(error) ? CorvaneError::DownloadCause::diskFull : CorvaneError::DownloadCause::unknown);
    }
    // The object owns the descriptor from here on, so every later throw closes it.
    std::unique_ptr<DownloadFile> file(new DownloadFile(path, fd, expectedSize, kind));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file->failWrite("cannot read", errno);
    }
    file->m_size = st.st_size;
    if (!expectedSize || file->m_size >= *expectedSize) {
        file->restart();
        return file;
    }
    // The bytes a dropped attempt left: read once, so the digest goes on from their end.
    if (file->m_hash) {
        QByteArray block(blockSize, Qt::Uninitialized);
        qint64 offset = 0;
        while (offset < file->m_size) {
            if (stop.stop_requested()) {
                throw Cancelled();
            }
            // pread leaves the file position where it was, which is why the lseek below is needed
            // before anything is appended.
            const ssize_t count =
                ::pread(fd, block.data(), size_t(std::min(blockSize, file->m_size - offset)), offset);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                // Unreadable or shorter than it said: start over rather than trust it.
                file->restart();
                return file;
            }
            file->m_hash->addData(QByteArrayView(block.constData(), count));
            offset += count;
        }
    }
    if (::lseek(fd, file->m_size, SEEK_SET) < 0) {
        file->failWrite("cannot write", errno);
    }
    return file;
}

DownloadFile::DownloadFile(QString path, int fd, std::optional<qint64> expectedSize,
                           ExpectedFile::Digest kind)
    : m_path(std::move(path)), m_fd(fd), m_expectedSize(expectedSize), m_kind(kind) {
    m_hasher.setMaxThreadCount(1);
    resetDigest();
}

// The wait must come first: queued tasks use the descriptor's owner, its mutex and its condition
// variable, and those two are declared after the pool and so destroyed before it.
DownloadFile::~DownloadFile() {
    waitForHashing();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Starts an empty digest, or none for a git blob id of unknown size. For 12 expected bytes the
// blob digest begins with "blob 12" and a zero byte. No hashing task may be running, since tasks
// use m_hash without a lock.
void DownloadFile::resetDigest() {
    m_hash.reset();
    if (m_kind == ExpectedFile::Digest::sha256) {
        m_hash.emplace(QCryptographicHash::Sha256);
    } else if (m_expectedSize) {
        // A git blob id hashes its size first: only a file of known size can be hashed as it comes.
        m_hash.emplace(QCryptographicHash::Sha1);
        m_hash->addData("blob " + QByteArray::number(*m_expectedSize) + '\0');
    }
}

void DownloadFile::waitForHashing() {
    m_hasher.waitForDone();
}

void DownloadFile::restart() {
    // A block still queued would otherwise be added to the new digest.
    waitForHashing();
    if (m_size != 0 && ::ftruncate(m_fd, 0) != 0) {
        failWrite("cannot write", errno);
    }
    // Truncating does not move the file position; without the seek the next write would leave a
    // gap of zeros at the start.
    if (::lseek(m_fd, 0, SEEK_SET) < 0) {
        failWrite("cannot write", errno);
    }
    m_size = 0;
    resetDigest();
}

void DownloadFile::append(const QByteArray& block) {
    const char* data = block.data();
    qsizetype left = block.size();
    while (left > 0) {
        // write() may take only part of the block: if it takes 40000 of 65536 bytes, the loop goes
        // on with the other 25536.
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWrite("cannot write", errno);
        }
        data += written;
        left -= written;
    }
    m_size += block.size();
    if (!m_hash) {
        return;
    }
    const qint64 bytes = block.size();
    {
        std::unique_lock lock(m_backlogMutex);
        // The limit is tested before the block is added, so the backlog can pass it by one block,
        // and a block larger than the limit still gets through. With 15 MiB waiting, a 2 MiB block
        // is queued at once and makes 17 MiB.
        m_backlogShrank.wait(lock, [this] { return m_backlog < hashBacklog; });
        m_backlog += bytes;
    }
    // The block is shared, not copied: its bytes stay while the task holds it.
    m_hasher.start([this, block, bytes] {
        m_hash->addData(block);
        {
            std::lock_guard lock(m_backlogMutex);
            m_backlog -= bytes;
        }
        m_backlogShrank.notify_all();
    });
}

void DownloadFile::sync() {
    if (::fsync(m_fd) != 0) {
        failWrite("cannot write", errno);
    }
}

std::optional<QString> DownloadFile::digestHex() {
    // Blocks may still be queued, and the digest would lack them.
    waitForHashing();
    if (!m_hash) {
        return std::nullopt;
    }
    return QString::fromLatin1(m_hash->result().toHex());
}

void DownloadFile::failWrite(const char* what, int error) const {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    // Only a full disk or an exceeded quota gets the diskFull cause; other errors leave the cause
    // at its default.
    if (isDiskFull(error)) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("%1 %2: disk full (%3)").arg(QLatin1String(what), nameOf(m_path), reason),
            CorvaneError::DownloadCause::diskFull);
    }
    throw CorvaneError::modelDownloadFailed(
        QStringLiteral("%1 %2: %3").arg(QLatin1String(what), nameOf(m_path), reason));
}

} // namespace corvane
