/*
 * Accepts TLS connections on a loopback port, parses the HTTP requests that arrive on them and
 * keeps them for the tests to inspect. The constructor sets up TLS and listens, serve() attaches a
 * parser to each connection, and waitForRequests() runs the event loop until enough requests are
 * stored. Everything moves through signals, so nothing is read or answered while the test's thread
 * keeps its event loop from running.
 */
#include "LoopbackHttpsServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>

namespace corvane::testing {

namespace {
QByteArray readData(const char* name) {
    QFile file(QStringLiteral(CORVANE_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", name);
    return file.readAll();
}
} // namespace

QSslCertificate LoopbackHttpsServer::certificate() {
    return QSslCertificate(readData("loopback-cert.pem"));
}

void LoopbackHttpsServer::trustCertificate() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate());
    // Sockets copy the default configuration when they are created, so this has to run before the
    // client opens its connections.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

LoopbackHttpsServer::LoopbackHttpsServer() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate());
    configuration.setPrivateKey(QSslKey(readData("loopback-key.pem"), QSsl::Rsa));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificate
    m_server.setSslConfiguration(configuration);
    // Unlike newConnection, this signal comes once the TLS handshake is done, so serve() gets
    // sockets ready for HTTP.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // Port 0 lets the system pick a free port, which url() then reads back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on 127.0.0.1");
}

QUrl LoopbackHttpsServer::url() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()));
}

bool LoopbackHttpsServer::waitForRequests(int count, int timeoutMs) {
    QSignalSpy spy(this, &LoopbackHttpsServer::requestArrived);
    // Counts all requests since construction, so it returns at once when enough are already
    // stored. The timeout applies to each wait for a further request.
    while (m_requests.size() < count)
        if (!spy.wait(timeoutMs))
            return false;
    return true;
}

void LoopbackHttpsServer::serve(QTcpSocket* socket) {
    // Shared with the readyRead lambda so that a partial request survives from one signal to the
    // next; each connection has its own.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        for (;;) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            qsizetype length = 0;
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // Waits for the whole body: with headerEnd at 120 and a Content-Length of 50, the
            // request is complete at 174 bytes, the 4 being the blank line's separator. Without
            // the header the length stays 0.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            Request request{requestLine.value(0),
                            requestLine.value(1),
                            QJsonDocument::fromJson(buffer->mid(headerEnd + 4, length)).object(),
                            {}};
            for (const QByteArray& line : lines.mid(1))
                if (const qsizetype colon = line.indexOf(':'); colon > 0)
                    request.headers.insert(line.left(colon).trimmed().toLower(),
                                           line.mid(colon + 1).trimmed());
            // Removes just this request; bytes of a following one stay for the next turn of the
            // loop.
            buffer->remove(0, headerEnd + 4 + length);
            m_requests.append(request);
            if (m_status != 0)
                socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                              " X\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            // Emitted after the request is stored, so a waiter woken by it finds the new count.
            emit requestArrived();
        }
    });
}

} // namespace corvane::testing
