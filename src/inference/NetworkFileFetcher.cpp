#include "inference/NetworkFileFetcher.h"

#include "inference/DownloadFile.h"
#include "kit/app/CorvaneError.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <memory>

namespace corvane {

namespace {

using Cause = CorvaneError::DownloadCause;

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Transport failures that may pass: the network came and went, the server was slow or closed early.
bool isPassing(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out; a stop is told apart before
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<ContentRange> ContentRange::parse(const QByteArray& header) {
    static const QRegularExpression form(QStringLiteral("\\Abytes (\\d{1,18})-(\\d{1,18})/(\\d{1,18})\\z"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const ContentRange range{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                             match.captured(3).toLongLong()};
    if (range.first > range.last || range.last >= range.size) {
        return std::nullopt;
    }
    return range;
}

std::optional<std::chrono::seconds> parseRetryAfter(const QByteArray& header, const QDateTime& now) {
    const QByteArray text = header.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    }
    // An HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT") is an RFC 2822 date once its zone is numeric.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT"))) {
        date.chop(3);
        date += QLatin1String("+0000");
    }
    const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!when.isValid()) {
        return std::nullopt;
    }
    return std::chrono::seconds(std::max<qint64>(now.secsTo(when), 0));
}

QCoro::Task<void> NetworkFileFetcher::fetch(QUrl url, DownloadFile& file, BytesCallback onBytes,
                                            std::stop_token stop) {
    const QString name = url.fileName();
    if (stop.stop_requested()) {
        throw Cancelled();
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(m_options.allowsPlainHttp && scheme == QLatin1String("http"))) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("refused %1 address for %2").arg(scheme, name));
    }
    if (file.size() > 0 && !file.canResume()) {
        file.restart();
    }
    // A server that cannot send exactly the rest of a partial copy is asked once more for the whole body.
    const bool resumed = file.canResume();
    if (co_await exchange(url, file, onBytes, stop) == Exchange::done) {
        co_return;
    }
    file.restart();
    if (!resumed || co_await exchange(url, file, onBytes, stop) != Exchange::done) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("unusable partial answer for ") + name,
                                                Cause::serverRefused);
    }
}

QCoro::Task<NetworkFileFetcher::Exchange> NetworkFileFetcher::exchange(const QUrl& url, DownloadFile& file,
                                                                       const BytesCallback& onBytes,
                                                                       std::stop_token stop) {
    const QString name = url.fileName();
    const qint64 held = file.size();
    const bool ranged = file.canResume();

    // Deleted through the event loop: the reply may finish inside its own abort(), and this coroutine
    // resumes from there.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    // A transfer that stays silent fails instead of hanging, and is tried again.
    request.setTransferTimeout(int(m_options.transferTimeout.count()));
    if (ranged) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(held) + '-');
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(manager->get(request));
    // Bounds what Qt buffers when the disk is slower than the network.
    reply->setReadBufferSize(1 << 20);

    // What to do with the body, decided once its status is known.
    enum class Body { undecided, write, ignore, startOver };
    Body body = Body::undecided;
    std::optional<qint64> bodyEnd; // the file's size once the announced body has all arrived
    std::optional<CorvaneError> writeFailure;
    auto decide = [&](int status) {
        if (status == 206) {
            const std::optional<ContentRange> range = ContentRange::parse(reply->rawHeader("Content-Range"));
            // Only exactly the missing rest of a file of the expected size is appended.
            const bool fits = ranged && range && range->first == held &&
                              range->size == *file.expectedSize() && range->last == range->size - 1;
            if (fits) {
                bodyEnd = range->size;
            }
            return fits ? Body::write : Body::startOver;
        }
        if (!isSuccess(status)) {
            return status == 416 && ranged ? Body::startOver
                                           : Body::ignore; // a failure's body is not the file
        }
        if (file.size() > 0) {
            file.restart(); // the whole body, from its first byte
        }
        // A length is the file's size unless the body comes compressed (Qt inflates it as it reads).
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && reply->rawHeader("Content-Encoding").isEmpty()) {
            bodyEnd = length;
        }
        return Body::write;
    };
    auto drain = [&] {
        if (!reply->isOpen() || writeFailure || body == Body::startOver) {
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return;
        }
        try {
            if (body == Body::undecided) {
                body = decide(status.toInt());
                if (body == Body::startOver) {
                    reply->abort();
                    return;
                }
            }
            const QByteArray chunk = reply->readAll(); // read even when ignored, or the reply stalls
            if (body != Body::write || chunk.isEmpty()) {
                return;
            }
            file.append(chunk);
        } catch (const CorvaneError& error) {
            writeFailure = error; // never thrown through Qt's signal
            reply->abort();
            return;
        }
        if (onBytes) {
            onBytes(file.size());
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);

    {
        // May run on any thread: the reply is only touched on its own thread, through the queue. The
        // callback is unregistered before the reply goes away, and a queued call dies with its target.
        QNetworkReply* target = reply.get();
        std::stop_callback onStop(stop, [target] {
            QMetaObject::invokeMethod(
                target, [target] { target->abort(); }, Qt::QueuedConnection);
        });
        if (!reply->isFinished()) {
            co_await qCoro(reply.get(), &QNetworkReply::finished);
        }
    }
    drain();

    if (stop.stop_requested()) {
        throw Cancelled();
    }
    if (writeFailure) {
        throw *writeFailure;
    }
    if (body == Body::startOver) {
        co_return Exchange::startOver;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (statusAttribute.isValid() && !isSuccess(status)) {
        const CorvaneError failure = CorvaneError::modelDownloadFailed(
            QStringLiteral("HTTP %1 for %2").arg(status).arg(name), Cause::serverRefused);
        if (status == 429 || status >= 500) {
            throw FetchInterrupted(
                failure, parseRetryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc()));
        }
        throw failure;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const CorvaneError failure = CorvaneError::modelDownloadFailed(
            QStringLiteral("%1 (%2)").arg(reply->errorString(), name), Cause::noConnection);
        if (isPassing(reply->error())) {
            throw FetchInterrupted(failure);
        }
        throw failure;
    }
    if (!statusAttribute.isValid()) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("HTTP -1 for %1").arg(name),
                                                Cause::serverRefused);
    }
    // A connection closed before the announced end can finish without an error: it is a drop all the same.
    if (bodyEnd && file.size() < *bodyEnd) {
        throw FetchInterrupted(
            CorvaneError::modelDownloadFailed(QStringLiteral("connection closed at byte %1 of %2 (%3)")
                                                  .arg(file.size())
                                                  .arg(*bodyEnd)
                                                  .arg(name),
                                              Cause::noConnection));
    }
    co_return Exchange::done;
}

} // namespace corvane
