/*
 * Runs one update cycle at a time, from fetching the feed to installing the file. A timer or the
 * user starts check(), which fetches the feed and its signature together; a verified newer item is
 * offered, downloaded, compared with its digest and installed. Each step either calls the next or
 * ends the cycle through finish(). start() must have succeeded before any check, because check()
 * relies on the feed address that it validates.
 */
#include "platform/FeedUpdateController.h"

#include "kit/app/Log.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace corvane {

namespace {

using CheckKind = UpdateCheckPolicy::CheckKind;

// Redirects from https to http are refused. The timeout counts a minute without any data, so a
// slow but steady download is not cut; when it expires, the reply finishes with an error.
QNetworkRequest httpsRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60 * 1000);
    return request;
}

} // namespace

FeedUpdateController::FeedUpdateController(BundleInfo bundle, UpdaterModel& delegate, QObject* parent)
    : QObject(parent), m_bundle(std::move(bundle)), m_delegate(delegate) {
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, [this] {
        // The timer is single-shot and armed again here, which moves it from the short first delay
        // to the daily interval. It is armed even when automatic checks are off, so turning them
        // on takes effect at the next tick.
        m_schedule.start(checkIntervalMs);
        if (m_automaticallyChecks)
            check(CheckKind::scheduled);
    });
}

void FeedUpdateController::start() {
    const QUrl feed(m_bundle.feedURL.value_or(QString()).trimmed(), QUrl::StrictMode);
    // An absent address becomes an empty URL and fails here too, so after a normal return feedURL
    // holds a value.
    if (!feed.isValid() || feed.scheme() != QLatin1String("https"))
        throw std::runtime_error("the update feed is not an https address");
    m_schedule.start(firstCheckDelayMs);
}

void FeedUpdateController::setAutomaticallyChecks(bool value) {
    m_automaticallyChecks = value;
}

void FeedUpdateController::checkForUpdates() {
    check(CheckKind::userInitiated);
}

void FeedUpdateController::check(CheckKind kind) {
    // A request made during a cycle is dropped, even one from the user. The cycle includes the
    // time its message boxes are open.
    if (m_isChecking)
        return;
    // A refusal comes before the cycle begins, so cycleEnded() is not called for it. Only a user
    // who asked is told the reason.
    if (const auto refusal = m_delegate.refusal(kind)) {
        if (kind == CheckKind::userInitiated)
            QMessageBox::information(nullptr, QStringLiteral("Corvane"), *refusal);
        return;
    }
    m_isChecking = true;
    const QUrl feed(m_bundle.feedURL->trimmed());
    QUrl signatureURL = feed;
    // The suffix goes on the path, not on the whole address: feed.xml becomes feed.xml.sig and a
    // query stays in place.
    signatureURL.setPath(feed.path() + QStringLiteral(".sig"));
    QNetworkReply* body = m_network.get(httpsRequest(feed));
    QNetworkReply* signature = m_network.get(httpsRequest(signatureURL));
    auto arrived = [this, kind, body, signature] {
        // Both replies run this same handler; the first to finish returns here and the later one
        // deals with the pair.
        if (!body->isFinished() || !signature->isFinished())
            return;
        body->deleteLater();
        signature->deleteLater();
        if (body->error() != QNetworkReply::NoError || signature->error() != QNetworkReply::NoError) {
            QNetworkReply* failed = body->error() != QNetworkReply::NoError ? body : signature;
            finish(failed->errorString());
            return;
        }
        feedArrived(kind, body->readAll(), signature->readAll());
    };
    connect(body, &QNetworkReply::finished, this, arrived);
    connect(signature, &QNetworkReply::finished, this, arrived);
}

void FeedUpdateController::feedArrived(CheckKind kind, const QByteArray& body, const QByteArray& signature) {
    // The signature is checked over the bytes as received, and the item is used only if this
    // returns one.
    const auto verdict = UpdateFeed::verify(
        body, signature, m_bundle.publicKey.value_or(QString()).toLatin1(), m_bundle.version);
    if (const auto* refused = std::get_if<UpdateFeed::Refused>(&verdict)) {
        qCCritical(lcUpdates, "Update refused: %s", qUtf8Printable(refused->reason));
        finish(refused->reason);
        return;
    }
    if (std::holds_alternative<UpdateFeed::UpToDate>(verdict)) {
        if (kind == CheckKind::userInitiated)
            QMessageBox::information(nullptr, QStringLiteral("Corvane"),
                                     QStringLiteral("Tu as la dernière version (%1).").arg(m_bundle.version));
        finish(std::nullopt);
        return;
    }
    offer(std::get<UpdateFeed::Item>(verdict), kind == CheckKind::userInitiated);
}

void FeedUpdateController::offer(const UpdateFeed::Item& item, bool askedByTheUser) {
    const bool inFocus = QApplication::applicationState() == Qt::ApplicationActive;
    const bool updaterShows = askedByTheUser || m_delegate.leavesTheWindowToUpdater(inFocus);
    // The model is told in both cases. When it keeps the announcement to itself, the cycle ends
    // without an error and nothing is downloaded.
    m_delegate.willShowUpdate(updaterShows, item.version, askedByTheUser);
    if (!updaterShows) {
        finish(std::nullopt);
        return;
    }
    const auto answer =
        QMessageBox::question(nullptr, QStringLiteral("Corvane"),
                              QStringLiteral("La version %1 est disponible. Tu utilises la version %2.")
                                  .arg(item.version, m_bundle.version),
                              QMessageBox::Ok | QMessageBox::Cancel);
    // Reported once the box is closed, whatever the answer.
    m_delegate.updateAttended();
    if (answer != QMessageBox::Ok) {
        finish(std::nullopt);
        return;
    }
    download(item);
}

void FeedUpdateController::download(const UpdateFeed::Item& item) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);
    // Only the last part of the URL's path names the file. A path ending in a slash leaves no
    // name, so the target ends in a slash and is turned down below.
    const QString target = folder + QLatin1Char('/') + QFileInfo(item.url.path()).fileName();
    // Data goes to a temporary file that takes the target's name only at commit(), so a broken
    // download does not appear under that name. Both handlers share ownership of it.
    auto file = std::make_shared<QSaveFile>(target);
    if (target.endsWith(QLatin1Char('/')) || !file->open(QIODevice::WriteOnly)) {
        finish(QStringLiteral("cannot write the download to %1").arg(folder));
        return;
    }
    QNetworkReply* reply = m_network.get(httpsRequest(item.url));
    connect(reply, &QNetworkReply::readyRead, this, [reply, file] { file->write(reply->readAll()); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, item, target] {
        reply->deleteLater();
        // Takes what arrived after the last readyRead.
        file->write(reply->readAll());
        if (reply->error() != QNetworkReply::NoError) {
            file->cancelWriting();
            finish(reply->errorString());
            return;
        }
        // QSaveFile remembers a failed write and makes commit() fail, which is why the results of
        // write() are not tested one by one.
        if (!file->commit()) {
            finish(file->errorString());
            return;
        }
        // The digest is computed from the file on disk, so it also covers the writing; a file that
        // differs is deleted.
        if (!UpdateFeed::matchesDigest(target, item.sha256)) {
            QFile::remove(target);
            qCCritical(lcUpdates, "Update refused: the download of %s does not match its SHA-256",
                       qUtf8Printable(item.version));
            finish(QStringLiteral("the download does not match its SHA-256"));
            return;
        }
        install(item, target);
    });
}

void FeedUpdateController::install(const UpdateFeed::Item& item, const QString& verifiedFile) {
    if (m_bundle.appImage) {
        // Replace the AppImage in one rename on its own file system; the running process keeps its copy.
        const QString destination = *m_bundle.appImage;
        const QString staged = destination + QStringLiteral(".update");
        // QFile::copy() does not overwrite, so a copy left by an interrupted installation would
        // block this one.
        QFile::remove(staged);
        // The copy is hashed again because it is the file that will take the AppImage's place. It
        // gets the old file's permissions plus execution for the owner.
        const bool staged_ok =
            QFile::copy(verifiedFile, staged) && UpdateFeed::matchesDigest(staged, item.sha256) &&
            QFile::setPermissions(staged, QFile(destination).permissions() | QFile::ExeOwner);
        if (!staged_ok || std::rename(QFile::encodeName(staged).constData(),
                                      QFile::encodeName(destination).constData()) != 0) {
            QFile::remove(staged);
            finish(QStringLiteral("cannot replace the AppImage at %1").arg(destination));
            return;
        }
        QFile::remove(verifiedFile);
        qCInfo(lcUpdates, "Update %s installed; it runs at the next start.", qUtf8Printable(item.version));
        QMessageBox::information(
            nullptr, QStringLiteral("Corvane"),
            QStringLiteral("La version %1 est installée. Relance Corvane pour l'utiliser.")
                .arg(item.version));
    } else {
        // Without an AppImage nothing is replaced; the user finds the verified file in the opened
        // folder.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(verifiedFile).absolutePath()));
    }
    finish(std::nullopt);
}

void FeedUpdateController::finish(const std::optional<QString>& error) {
    // Every path out of a started cycle must come through here, or later checks would all be
    // dropped. The flag is cleared before the model is told, so a check started from cycleEnded()
    // is not turned away.
    m_isChecking = false;
    m_delegate.cycleEnded(error);
}

} // namespace corvane
