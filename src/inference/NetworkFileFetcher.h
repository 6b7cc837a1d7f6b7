#pragma once

#include "inference/FileFetching.h"

namespace corvane {

// FileFetching over QtNetwork. Redirects are followed, never to a less safe scheme; a transfer silent for
// 60 s fails. Each fetch makes its own QNetworkAccessManager on the calling thread, which must run an
// event loop.
class NetworkFileFetcher final : public FileFetching {
public:
    struct Options {
        // Plain http is refused unless allowed: only the tests' loopback server speaks it.
        bool allowsPlainHttp = false;
    };

    NetworkFileFetcher() = default;
    explicit NetworkFileFetcher(Options options) : m_options(options) {}

    QCoro::Task<void> fetch(QUrl url, QString destination, BytesCallback onBytes,
                            std::stop_token stop) override;

private:
    Options m_options;
};

} // namespace corvane
