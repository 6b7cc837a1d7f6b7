#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <optional>

namespace corvane::testing {

// A minimal HTTP/1.1 server on 127.0.0.1 for download tests. Serves on the thread that created it;
// the code under test must spin that thread's event loop (QCoro::waitFor does).
class LoopbackHttpServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QString redirectTo;                  // a 302 to this path when set
        std::optional<qsizetype> dropAfter;  // close the connection after this many body bytes
        std::optional<qsizetype> stallAfter; // send this many body bytes, then nothing more
        // A "Range: bytes=N-" request of a 200 route gets a 206 with the rest of the body, unless this says
        // to answer with another status (200: the whole body; 416; or 206 with a wrong range).
        std::optional<int> rangeStatus;
        QByteArray retryAfter; // a Retry-After header when set
    };

    LoopbackHttpServer();

    // http://127.0.0.1:<port>
    QUrl base() const;
    void setRoute(const QString& path, Route route) { m_routes.insert(path, {std::move(route)}); }
    // Answers in turn, one per request; the last one then stays.
    void setRoutes(const QString& path, QList<Route> routes) { m_routes.insert(path, std::move(routes)); }
    // Requests seen for a path, redirects included.
    int requests(const QString& path) const { return m_requests.value(path); }
    int totalRequests() const;
    // The Range header of each request for a path, in order ("" for none).
    QList<QByteArray> ranges(const QString& path) const { return m_ranges.value(path); }
    // Body bytes written for a path, over all its answers.
    qint64 bodyBytesSent(const QString& path) const { return m_bodyBytes.value(path); }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, QList<Route>> m_routes;
    QHash<QString, int> m_requests;
    QHash<QString, QList<QByteArray>> m_ranges;
    QHash<QString, qint64> m_bodyBytes;
};

} // namespace corvane::testing
