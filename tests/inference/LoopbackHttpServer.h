#pragma once

#include <QHash>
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
    };

    LoopbackHttpServer();

    // http://127.0.0.1:<port>
    QUrl base() const;
    void setRoute(const QString& path, Route route) { m_routes.insert(path, std::move(route)); }
    // Requests seen for a path, redirects included.
    int requests(const QString& path) const { return m_requests.value(path); }
    int totalRequests() const;

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_requests;
};

} // namespace corvane::testing
