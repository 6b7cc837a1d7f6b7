#include "inference/LocalModelProvisioner.h"

#include "inference/FileDigest.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace corvane {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

QString describe(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

void removeAll(const QString& path) {
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(path), ignored);
}

qint64 sizeOf(const QString& path) {
    return std::max<qint64>(QFileInfo(path).size(), 0);
}

// Installs of the same model (same staging folder) never overlap, whichever provisioner runs them.
class RunningInstalls {
public:
    static RunningInstalls& shared() {
        static RunningInstalls instance;
        return instance;
    }
    bool begin(const QString& key) {
        QMutexLocker locker(&m_mutex);
        if (m_keys.contains(key)) {
            return false;
        }
        m_keys.insert(key);
        return true;
    }
    void end(const QString& key) {
        QMutexLocker locker(&m_mutex);
        m_keys.remove(key);
    }

private:
    QMutex m_mutex;
    QSet<QString> m_keys; // guarded by m_mutex
};

struct RunningInstall {
    QString key;
    ~RunningInstall() { RunningInstalls::shared().end(key); }
};

QCoro::Task<QString> hashOnWorker(QString path, std::stop_token stop) {
    co_return co_await QtConcurrent::run([path, stop] { return FileDigest::sha256Hex(path, stop); });
}

// A staged file that matches its digest; a wrong copy is deleted.
QCoro::Task<bool> isVerified(QString path, QString expected, std::stop_token stop) {
    if (!QFileInfo::exists(path)) {
        co_return false;
    }
    if (co_await hashOnWorker(path, stop) == expected) {
        co_return true;
    }
    QFile wrong(path);
    if (!wrong.remove()) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot delete %1: %2").arg(QFileInfo(path).fileName(), wrong.errorString()));
    }
    co_return false;
}

// Puts the staged folder at the install folder's place so that a crash at any point leaves one
// complete install: the two folders are exchanged atomically, and only then is the old one deleted.
void moveIntoPlace(const QString& staging, const QString& install) {
    std::error_code error;
    std::filesystem::create_directories(fsPath(install).parent_path(), error);
    if (error) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot create the models folder: ") +
                                                describe(error));
    }
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(install);
    if (!QFileInfo::exists(install)) {
        if (std::rename(from.constData(), to.constData()) != 0) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot move the model into place: ") +
                                                    QString::fromLocal8Bit(std::strerror(errno)));
        }
        return;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        removeAll(staging); // now the old install
        return;
    }
    // A file system without atomic exchange: set the old install aside, and put it back if the new one
    // cannot take its place.
    const QString previous = staging + QStringLiteral(".previous");
    removeAll(previous);
    const QByteArray aside = QFile::encodeName(previous);
    if (std::rename(to.constData(), aside.constData()) != 0) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot replace the old install: ") +
                                                QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        std::rename(aside.constData(), to.constData());
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot move the model into place: ") +
                                                reason);
    }
    removeAll(previous);
}

} // namespace

LocalModelProvisioner::LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher)
    : m_paths(std::move(paths)), m_fetcher(std::move(fetcher)) {}

ModelInstallState LocalModelProvisioner::state(const LLMModel& model) const {
    if (model.files.isEmpty()) {
        return ModelInstallState::notInstalled();
    }
    const QDir folder(m_paths.directory(model));
    for (const QString& file : model.files) {
        if (!QFileInfo::exists(folder.filePath(file))) {
            return ModelInstallState::notInstalled();
        }
    }
    return ModelInstallState::ready();
}

void LocalModelProvisioner::remove(const LLMModel& model) {
    const auto folder = fsPath(m_paths.directory(model));
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
        return;
    }
    std::filesystem::remove_all(folder, error);
    if (error) {
        throw CorvaneError::storageFailed(
            QStringLiteral("cannot delete model %1: %2").arg(model.id, describe(error)));
    }
    qCInfo(lcModels, "Model %s removed", qUtf8Printable(model.id));
}

QCoro::Task<void> LocalModelProvisioner::install(const LLMModel& modelRef, ProgressCallback onProgress,
                                                 std::stop_token stop) {
    const LLMModel model = modelRef; // the caller's value may not outlive the first suspension
    const QString staging = m_paths.stagingDirectory(model);
    if (!RunningInstalls::shared().begin(staging)) {
        qCWarning(lcModels, "Install of %s refused: one is already running", qUtf8Printable(model.id));
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("an install of %1 is already running").arg(model.id));
    }
    RunningInstall running{staging};

    QString currentFile; // the staged file being fetched or checked, if any
    try {
        co_await installFiles(model, onProgress, stop, currentFile);
    } catch (const Cancelled&) {
        throw Cancelled(); // keeps everything staged, logs nothing
    } catch (const CorvaneError& error) {
        // Only the file that failed goes: files already verified stay for the next attempt.
        if (!currentFile.isEmpty()) {
            QFile::remove(currentFile);
        }
        qCCritical(lcModels, "Install of %s failed: %s", qUtf8Printable(model.id),
                   qUtf8Printable(error.logDescription()));
        throw;
    } catch (const std::exception& error) {
        if (!currentFile.isEmpty()) {
            QFile::remove(currentFile);
        }
        qCCritical(lcModels, "Install of %s failed: %s", qUtf8Printable(model.id), error.what());
        throw CorvaneError::modelDownloadFailed(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> LocalModelProvisioner::installFiles(const LLMModel& model,
                                                      const ProgressCallback& onProgress,
                                                      std::stop_token stop, QString& currentFile) {
    const QString staging = m_paths.stagingDirectory(model);
    const QString download = staging + QStringLiteral(".download");
    std::error_code error;
    std::filesystem::create_directories(fsPath(staging), error);
    if (error) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot create the staging folder: ") +
                                                describe(error));
    }

    const double total = std::max(double(model.downloadSizeBytes), 1.0);
    qint64 done = 0;
    auto report = [&onProgress, total](qint64 bytes) {
        if (onProgress) {
            onProgress(std::min(double(bytes) / total, 0.99));
        }
    };

    for (const QString& name : model.files) {
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        const std::optional<QUrl> url = model.remoteURL(name);
        const QString expected = model.digests.value(name).toLower();
        if (!url || expected.isEmpty()) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("no pinned digest for ") + name);
        }

        const QString target = QDir(staging).filePath(name);
        currentFile = target;
        if (co_await isVerified(target, expected, stop)) {
            done += sizeOf(target);
            report(done);
            currentFile.clear();
            continue;
        }

        qCInfo(lcModels, "Downloading %s of %s", qUtf8Printable(name), qUtf8Printable(model.id));
        const qint64 before = done;
        co_await m_fetcher->fetch(
            *url, download, [report, before](qint64 bytes) { report(before + bytes); }, stop);
        QFile::remove(target);
        QFile fetched(download);
        if (!fetched.rename(target)) {
            const QString reason = fetched.errorString();
            QFile::remove(download);
            throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot stage %1: %2").arg(name, reason));
        }
        if (co_await hashOnWorker(target, stop) != expected) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("digest mismatch for ") + name);
        }
        done += sizeOf(target);
        report(done);
        currentFile.clear();
    }

    moveIntoPlace(staging, m_paths.directory(model));
    if (onProgress) {
        onProgress(1.0);
    }
    qCInfo(lcModels, "Model %s installed", qUtf8Printable(model.id));
}

} // namespace corvane
