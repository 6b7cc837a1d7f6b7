#pragma once

#include <QString>
#include <stop_token>

namespace corvane::FileDigest {

// The SHA-256 of a file's contents as 64 lowercase hex digits, read in 1 MiB blocks so memory stays
// flat for files of several gigabytes. Blocking: run it on a worker. Throws Cancelled when `stop` is
// requested between blocks, CorvaneError::modelDownloadFailed when the file cannot be read.
QString sha256Hex(const QString& path, std::stop_token stop = {});

} // namespace corvane::FileDigest
