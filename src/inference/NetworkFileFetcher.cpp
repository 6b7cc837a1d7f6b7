#include "inference/NetworkFileFetcher.h"

#include "kit/app/CorvaneError.h"

#include <QCoroSignal>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace corvane {

namespace {

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Removes the partial file unless the fetch succeeded.
struct PartialFile {
    QFile& file;
    bool keep = false;
    ~PartialFile() {
        if (!keep) {
            file.close();
            file.remove();
        }
    }
};

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

QCoro::Task<void> NetworkFileFetcher::fetch(QUrl url, QString destination, BytesCallback onBytes,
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

    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
    }
    PartialFile partial{file};

    // Deleted through the event loop: the reply may finish inside its own abort(), and this coroutine
    // resumes from there.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    // A transfer that stays silent this long fails, as the platform's downloads do, instead of hanging.
    request.setTransferTimeout(60'000);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(manager->get(request));
    // Bounds what Qt buffers when the disk is slower than the network.
    reply->setReadBufferSize(1 << 20);

    qint64 received = 0;
    QString writeError;
    auto drain = [&] {
        if (!reply->isOpen()) {
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = reply->readAll();
        if (!isSuccess(status) || chunk.isEmpty() || !writeError.isEmpty()) {
            return; // a failure's body is not the file
        }
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            reply->abort();
            return;
        }
        received += chunk.size();
        if (onBytes) {
            onBytes(received);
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
    if (!writeError.isEmpty()) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot write %1: %2").arg(name, writeError));
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttribute.isValid() && !isSuccess(statusAttribute.toInt())) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("HTTP %1 for %2").arg(statusAttribute.toInt()).arg(name));
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("%1 (%2)").arg(reply->errorString(), name));
    }
    if (!statusAttribute.isValid()) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("HTTP -1 for %1").arg(name));
    }
    if (!file.flush()) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot write %1: %2").arg(name, file.errorString()));
    }
    file.close();
    partial.keep = true;
}

} // namespace corvane
