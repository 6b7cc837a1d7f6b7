/*
 * Carries out one request and reply with sway over a Unix socket. request() connects, sends what
 * frame() builds, and gathers received bytes until takeMessage() finds a whole message, whose
 * payload it parses as JSON. Failures to connect, send or receive in time give no document, and
 * they all pass the one close() at the end.
 */
#include "access/SwayIpc.h"

#include <QElapsedTimer>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvane::SwayIpc {

namespace {

constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;
// 14 bytes: the magic, then 4 for the length and 4 for the type.
constexpr int headerSize = magicSize + 8;

} // namespace

QString socketPath() {
    return qEnvironmentVariable("SWAYSOCK");
}

QByteArray frame(quint32 type, const QByteArray& payload) {
    // The explicit size leaves out the string's terminating zero, which is not part of the frame.
    QByteArray bytes(magic, magicSize);
    const quint32 length = quint32(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    bytes.append(payload);
    return bytes;
}

// An incomplete buffer is left untouched, so the caller can append more bytes and try again. A
// message with the payload "{}" needs 14 + 2 = 16 bytes: at 15 the answer is none, at 16 the
// message is removed and any bytes after it stay.
std::optional<std::pair<quint32, QByteArray>> takeMessage(QByteArray& buffer) {
    if (buffer.size() < headerSize)
        return std::nullopt;
    quint32 length = 0, type = 0;
    // Copied rather than read through a cast pointer, since the bytes at this offset need not be
    // aligned for an integer.
    std::memcpy(&length, buffer.constData() + magicSize, 4);
    std::memcpy(&type, buffer.constData() + magicSize + 4, 4);
    if (buffer.size() < headerSize + qsizetype(length))
        return std::nullopt;
    QByteArray payload = buffer.mid(headerSize, length);
    buffer.remove(0, headerSize + length);
    return std::pair{type, payload};
}

std::optional<QJsonDocument> request(const QString& socket, Message type, const QByteArray& payload,
                                     int timeoutMs) {
    const QByteArray path = socket.toLocal8Bit();
    sockaddr_un address{};
    // A path that fills sun_path completely is refused too, because one byte must remain for the
    // terminating zero, which the zero-initialised address supplies.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<QJsonDocument> reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray out = frame(quint32(type), payload);
        // MSG_NOSIGNAL turns a connection closed by sway into an error return instead of a SIGPIPE
        // that would end the process. A partial send counts as failure.
        if (::send(fd, out.constData(), out.size(), MSG_NOSIGNAL) == out.size()) {
            QByteArray in;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < timeoutMs) {
                pollfd waiting{fd, POLLIN, 0};
                // The time limit covers the whole reply, not each chunk: with 2000 ms allowed and
                // 500 gone, this waits at most 1500.
                if (::poll(&waiting, 1, int(timeoutMs - clock.elapsed())) <= 0)
                    break;
                char chunk[16384];
                const ssize_t read = ::recv(fd, chunk, sizeof chunk, 0);
                // Zero means that sway closed the connection, a negative value an error; either
                // way no whole message will come.
                if (read <= 0)
                    break;
                in.append(chunk, read);
                if (const auto message = takeMessage(in)) {
                    reply = QJsonDocument::fromJson(message->second);
                    break;
                }
            }
        }
    }
    ::close(fd);
    return reply;
}

} // namespace corvane::SwayIpc
