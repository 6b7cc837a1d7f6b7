#pragma once

#include <QString>
#include <stop_token>

namespace corvane::FileDigest {

// Digests of a file's contents as lowercase hex, read in 1 MiB blocks so memory stays flat for files of
// several gigabytes. Blocking: run them on a worker. They throw Cancelled when `stop` is requested between
// blocks, CorvaneError::modelDownloadFailed when the file cannot be read.

// The SHA-256 of the contents: 64 digits.
QString sha256Hex(const QString& path, std::stop_token stop = {});
// The git blob id: the SHA-1 of "blob <size>\0" followed by the contents, 40 digits.
QString gitBlobSha1Hex(const QString& path, std::stop_token stop = {});

} // namespace corvane::FileDigest
