#pragma once

#include "kit/app/CorvaneError.h"

#include <QCoroTask>
#include <QException>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace corvane {

class DownloadFile;

// A fetch cut short by something that may pass: a dropped connection, a time-out, a 429 or a 5xx. The
// bytes received so far stay in the file, so a later attempt goes on from there.
class FetchInterrupted : public QException {
public:
    explicit FetchInterrupted(CorvaneError error, std::optional<std::chrono::seconds> retryAfter = {})
        : m_error(std::move(error)), m_retryAfter(retryAfter) {}

    // What to report when no attempt is left.
    const CorvaneError& error() const { return m_error; }
    // How long the server asked to wait (Retry-After), if it did.
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }

    const char* what() const noexcept override { return m_error.what(); }
    void raise() const override { throw *this; }
    FetchInterrupted* clone() const override { return new FetchInterrupted(*this); }

private:
    CorvaneError m_error;
    std::optional<std::chrono::seconds> m_retryAfter;
};

// Downloads one file. The body goes straight to disk, never through memory.
class FileFetching {
public:
    // Bytes the file holds so far; may be called on any thread, many times.
    using BytesCallback = std::function<void(qint64)>;

    virtual ~FileFetching() = default;

    // Writes the body of a successful response into `file`. When the file holds the start of a body of a
    // known size, only the rest is asked for, and appended when the server sends exactly that rest;
    // otherwise the body comes whole, from its first byte. Throws Cancelled when `stop` is requested,
    // FetchInterrupted for a failure that may pass, and CorvaneError::modelDownloadFailed for any other
    // ("HTTP 404 for config.json" for a status outside 200-299). What the file holds is kept either way.
    virtual QCoro::Task<void> fetch(QUrl url, DownloadFile& file, BytesCallback onBytes,
                                    std::stop_token stop) = 0;
};

} // namespace corvane
