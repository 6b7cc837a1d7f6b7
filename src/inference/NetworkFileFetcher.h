#pragma once

#include "inference/FileFetching.h"

namespace corvane {

// FileFetching over QtNetwork. Redirects are followed, never to a less safe scheme, and keep the Range
// asked for; a silent transfer fails after the options' time-out. Each fetch makes its own
// QNetworkAccessManager on the calling thread, which must run an event loop, and writes the body there as it
// arrives.
class NetworkFileFetcher final : public FileFetching {
public:
    struct Options {
        // Plain http is refused unless allowed: only the tests' loopback server speaks it.
        bool allowsPlainHttp = false;
        // A transfer silent this long fails, and may be tried again.
        std::chrono::milliseconds transferTimeout{60'000};
    };

    NetworkFileFetcher() = default;
    explicit NetworkFileFetcher(Options options) : m_options(options) {}

    QCoro::Task<void> fetch(QUrl url, DownloadFile& file, BytesCallback onBytes,
                            std::stop_token stop) override;

private:
    enum class Exchange { done, startOver };
    // One request: the rest of the file when it can be resumed, else the whole body.
    QCoro::Task<Exchange> exchange(const QUrl& url, DownloadFile& file, const BytesCallback& onBytes,
                                   std::stop_token stop);

    Options m_options;
};

// The bytes a 206 answer carries, from its Content-Range ("bytes 100-999/1000"): the first, the last and
// the full size. Nothing when the header is not of that form.
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 size = 0;
    static std::optional<ContentRange> parse(const QByteArray& header);
};

// How long a Retry-After header asks to wait: delta-seconds or an HTTP date, counted from `now`.
std::optional<std::chrono::seconds> parseRetryAfter(const QByteArray& header, const QDateTime& now);

} // namespace corvane
