#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <optional>

// sway's IPC socket (SWAYSOCK): messages are the magic "i3-ipc", a payload length and a type, each as native
// 32-bit integers, then the JSON payload. Each request opens a connection of its own, so any thread may ask.
namespace corvane::SwayIpc {

enum class Message : quint32 { runCommand = 0, subscribe = 2, getTree = 4, getVersion = 7, getConfig = 9 };

// The socket named by SWAYSOCK; empty outside sway.
QString socketPath();

// Sends one message and reads its reply; none when sway did not answer within the time.
std::optional<QJsonDocument> request(const QString& socket, Message type, const QByteArray& payload,
                                     int timeoutMs = 2000);

// The frame of one message, as written to the socket.
QByteArray frame(quint32 type, const QByteArray& payload);
// Takes one whole message off the front of `buffer` (its type and payload); none while it is incomplete.
std::optional<std::pair<quint32, QByteArray>> takeMessage(QByteArray& buffer);

} // namespace corvane::SwayIpc
