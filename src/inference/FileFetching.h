#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <stop_token>

namespace corvane {

// Downloads one file. The body goes straight to disk, never through memory.
class FileFetching {
public:
    // Bytes received so far; may be called on any thread, many times.
    using BytesCallback = std::function<void(qint64)>;

    virtual ~FileFetching() = default;

    // Writes the complete body of a successful response to `destination` (replacing any file there).
    // Throws Cancelled when `stop` is requested and CorvaneError::modelDownloadFailed for any other
    // failure ("HTTP 404 for config.json" for a status outside 200-299). On failure nothing is left
    // at `destination`.
    virtual QCoro::Task<void> fetch(QUrl url, QString destination, BytesCallback onBytes,
                                    std::stop_token stop) = 0;
};

} // namespace corvane
