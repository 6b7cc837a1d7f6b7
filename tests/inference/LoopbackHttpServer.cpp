#include "LoopbackHttpServer.h"

#include <QHostAddress>

namespace corvane::testing {

LoopbackHttpServer::LoopbackHttpServer() {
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
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) {
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    m_requests[path] += 1;

    Route route;
    if (auto found = m_routes.constFind(path); found != m_routes.constEnd()) {
        route = *found;
    } else {
        route.status = 404;
        route.body = "not found";
    }
    if (!route.redirectTo.isEmpty()) {
        route.status = 302;
        route.body.clear();
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    if (!route.redirectTo.isEmpty()) {
        head += "Location: " + route.redirectTo.toUtf8() + "\r\n";
    }
    head +=
        "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(route.body.size()) +
        "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    if (route.stallAfter) {
        socket->write(route.body.left(*route.stallAfter));
        return; // left open and silent until the client gives up
    }
    socket->write(route.dropAfter ? route.body.left(*route.dropAfter) : route.body);
    socket->disconnectFromHost();
}

} // namespace corvane::testing
