#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QUrl>

namespace corvane::testing {

// A small HTTPS server on 127.0.0.1 for the client's tests, with a self-signed certificate that the
// tests add to the trusted authorities: the client keeps its certificate checks as in production.
// Lives on the test's thread; answers each request with the status set, or holds it unanswered.
class LoopbackHttpsServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QJsonObject body;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    LoopbackHttpsServer();

    QUrl url() const;
    static QSslCertificate certificate();
    // Makes every TLS connection of this process trust the test certificate.
    static void trustCertificate();

    // 0 holds requests without answering.
    void setStatus(int status) { m_status = status; }
    const QList<Request>& requests() const { return m_requests; }
    // Waits (running the event loop) until `count` requests arrived, at most `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs = 10'000);

signals:
    void requestArrived();

private:
    void serve(QTcpSocket* socket);

    QSslServer m_server;
    int m_status = 200;
    QList<Request> m_requests;
};

} // namespace corvane::testing
