/*
 * Answers HTTP requests from scripted routes so that download tests can provoke redirects, partial
 * content, broken transfers and stalls. Each accepted socket feeds serve, which gathers the
 * request head, picks the route by path and by how often that path was asked for, then writes one
 * answer. Counters and Range headers are recorded per path along the way for the tests to read
 * afterwards. It all runs from socket signals, so nothing is answered unless the event loop turns.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace corvane::testing {

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system pick a free port, which base() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttpServer::base() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

int LoopbackHttpServer::totalRequests() const {
    int total = 0;
    for (int count : m_requests) {
        total += count;
    }
    return total;
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    // A request head may arrive in several reads, so the part received so far is kept as a
    // property on the socket until the blank line ends it.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) {
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    // The count before this request, so the first one gets 0 and the index into the route list
    // below starts at its front.
    const int seen = m_requests[path]++;
    static const QRegularExpression rangeHeader(QStringLiteral("\\r\\nRange: *bytes=(\\d+)-\\r\\n"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch range = rangeHeader.match(QString::fromLatin1(request));
    // Appended even without a match, which keeps the list aligned with the request count. Only the
    // open form "bytes=N-" matches; "bytes=0-99" is recorded as empty and gets the full answer.
    m_ranges[path].append(range.hasMatch() ? range.captured(0).trimmed().toLatin1() : QByteArray());

    Route route;
    if (auto found = m_routes.constFind(path); found != m_routes.constEnd() && !found->isEmpty()) {
        // With two routes, requests 0, 1, 2 get routes 0, 1, 1. The isEmpty check above keeps
        // size() - 1 from becoming -1.
        route = found->at(std::min<qsizetype>(seen, found->size() - 1));
    } else {
        route.status = 404;
        route.body = "not found";
    }
    if (!route.redirectTo.isEmpty()) {
        route.status = 302;
        route.body.clear();
    }

    QByteArray extra;
    if (range.hasMatch() && route.status == 200) {
        const qsizetype from = range.captured(1).toLongLong();
        const QByteArray whole = route.body;
        route.status = route.rangeStatus.value_or(206);
        if (route.status == 206) {
            // A wrong range on request, else exactly the rest asked for.
            const qsizetype first = route.rangeStatus ? from / 2 : from;
            route.body = whole.mid(first);
            extra = "Content-Range: bytes " + QByteArray::number(first) + '-' +
                    QByteArray::number(whole.size() - 1) + '/' + QByteArray::number(whole.size()) + "\r\n";
        } else if (route.status == 416) {
            route.body.clear();
            extra = "Content-Range: bytes */" + QByteArray::number(whole.size()) + "\r\n";
        }
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    if (!route.redirectTo.isEmpty()) {
        head += "Location: " + route.redirectTo.toUtf8() + "\r\n";
    }
    if (!route.retryAfter.isEmpty()) {
        head += "Retry-After: " + route.retryAfter + "\r\n";
    }
    // The length is that of the body after any range cut but before dropAfter or stallAfter, so a
    // client can tell that a cut transfer is incomplete.
    head += extra + "Content-Type: application/octet-stream\r\nContent-Length: " +
            QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // Checked before dropAfter, so a stall wins when both are set. A value of 0 still counts as
    // set and sends the head alone.
    if (route.stallAfter) {
        m_bodyBytes[path] += std::min(*route.stallAfter, route.body.size());
        socket->write(route.body.left(*route.stallAfter));
        return; // left open and silent until the client gives up
    }
    const QByteArray sent = route.dropAfter ? route.body.left(*route.dropAfter) : route.body;
    m_bodyBytes[path] += sent.size();
    socket->write(sent);
    // Closes only once the queued bytes are written, so the client still receives everything up to
    // the cut.
    socket->disconnectFromHost();
}

} // namespace corvane::testing
