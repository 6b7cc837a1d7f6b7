#pragma once

#include "inference/ModelPin.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace corvane {

// The partial copy of one file being downloaded, kept on disk across attempts, with a running digest of
// the bytes it holds: a resumed download goes on from its last byte, and the finished file's digest is
// known without reading it again. What is already on disk when it opens is read once, to seed the digest.
//
// Write errors throw CorvaneError::modelDownloadFailed naming the file, with the cause diskFull when the
// file system is full or over quota.
//
// Threads: open() blocks on reading the partial copy (run it on a worker); the object is then used by one
// thread at a time, and never concurrently. Appended blocks are hashed in order on a thread of the file's
// own, so the thread that receives them only writes; it waits only when hashing falls more than
// hashBacklog bytes behind. The digest and the backlog are owned by that thread between append() and the
// next restart(), digestHex() or destruction, which wait for it.
class DownloadFile {
public:
    // The partial copy at `path` (created when missing), to become a file of `expectedSize` bytes, when
    // known, with the digest of `kind`. A copy already as large as the expected size, or one whose size is
    // not known, starts over. Throws Cancelled when `stop` is requested while the copy is read.
    static std::unique_ptr<DownloadFile> open(const QString& path, std::optional<qint64> expectedSize,
                                              ExpectedFile::Digest kind, std::stop_token stop = {});
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const QString& path() const { return m_path; }
    qint64 size() const { return m_size; }
    std::optional<qint64> expectedSize() const { return m_expectedSize; }
    // Whether the bytes held can be continued from: they are the start of a file of a known size.
    bool canResume() const { return m_expectedSize && m_size > 0 && m_size < *m_expectedSize; }

    // Drops every byte held: the body comes again from its first byte.
    void restart();
    void append(const QByteArray& block);
    // Flushes the bytes to the disk, so the rename that follows survives a power cut.
    void sync();
    // The digest of the bytes held, lowercase hex; absent when it cannot be known as it goes (a git blob
    // id needs the size first) and the finished file must be hashed instead.
    std::optional<QString> digestHex();

    // How far hashing may fall behind the bytes written.
    static constexpr qint64 hashBacklog = 16 << 20;

private:
    DownloadFile(QString path, int fd, std::optional<qint64> expectedSize, ExpectedFile::Digest kind);
    void resetDigest();
    void waitForHashing();
    [[noreturn]] void failWrite(const char* what, int error) const;

    QString m_path;
    int m_fd = -1;
    std::optional<qint64> m_expectedSize;
    ExpectedFile::Digest m_kind;
    qint64 m_size = 0;
    std::optional<QCryptographicHash> m_hash; // absent when the digest is not known as it goes
    QThreadPool m_hasher;                     // one thread: blocks are hashed in the order written
    std::mutex m_backlogMutex;
    std::condition_variable m_backlogShrank;
    qint64 m_backlog = 0; // bytes written and not hashed yet; guarded by m_backlogMutex
};

} // namespace corvane
