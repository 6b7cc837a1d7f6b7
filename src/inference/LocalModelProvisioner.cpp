/*
 * Downloads a model's files into a staging folder, checks them against pinned digests and swaps
 * the finished folder into the install place. install() claims the staging path in a process-wide
 * set, then installFiles() settles a pin from the catalog, the staging folder or the hub, checks
 * free space and takes the files one by one through a partial copy, a digest check and a rename.
 * Hub questions and model files go through the same retry loop. The staging folder carries
 * progress from one attempt to the next, so what it holds is checked again before it is used.
 */
#include "inference/LocalModelProvisioner.h"

#include "inference/DownloadFile.h"
#include "inference/FileDigest.h"
#include "kit/app/AtomicFile.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStorageInfo>
#include <QtConcurrent>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace corvane {

namespace {

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

QString describe(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

// Best effort: a folder that is already gone or cannot be deleted raises nothing, so callers must
// not rely on the path being free afterwards.
void removeAll(const QString& path) {
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(path), ignored);
}

// A file that does not exist counts as 0 bytes, so the result can be added to a running total
// without a check.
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
    // The lookup and the insertion happen under one lock, so of two installs starting together on
    // different threads exactly one gets true. A true result must be paired with one end().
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

// Gives the key back when the owning scope ends, by return or by exception. Create it only after
// begin() returned true: made after a refusal, it would release the key of the install that is
// still running.
struct RunningInstall {
    QString key;
    ~RunningInstall() { RunningInstalls::shared().end(key); }
};

// The branch an install follows when the catalog names no revision.
constexpr const char* defaultRevision = "main";
// A hub answer larger than this is no answer of ours.
constexpr qint64 maxHubAnswer = 16 << 20;

// The parameters are taken by value because the coroutine suspends while the pool thread reads the
// file. The git variant is not a plain SHA-1 of the bytes: git hashes a short header with the
// length first, so the two kinds cannot stand in for each other.
QCoro::Task<QString> hashOnWorker(QString path, ExpectedFile::Digest kind, std::stop_token stop) {
    co_return co_await QtConcurrent::run([path, kind, stop] {
        return kind == ExpectedFile::Digest::sha256 ? FileDigest::sha256Hex(path, stop)
                                                    : FileDigest::gitBlobSha1Hex(path, stop);
    });
}

// Throws when the file cannot be deleted, and deleting a file that does not exist also fails, so
// the path has to exist on entry.
void deleteWrongCopy(const QString& path) {
    QFile wrong(path);
    if (!wrong.remove()) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot delete %1: %2").arg(QFileInfo(path).fileName(), wrong.errorString()));
    }
}

// A staged file that matches its size and digest; a wrong copy is deleted.
QCoro::Task<bool> isVerified(QString path, ExpectedFile expected, std::stop_token stop) {
    if (!QFileInfo::exists(path)) {
        co_return false;
    }
    // The size is compared first, so a file of the wrong length is rejected without reading
    // gigabytes for its digest. With no expected size the digest alone decides.
    if ((!expected.size || QFileInfo(path).size() == *expected.size) &&
        co_await hashOnWorker(path, expected.kind, stop) == expected.hex) {
        co_return true;
    }
    deleteWrongCopy(path);
    co_return false;
}

// Flushes a file's or a folder's content and entries to the disk, so a rename that follows (or came
// before) survives a power cut.
// The errno of a failure, 0 when flushed.
int syncToDisk(const QString& path) {
    // Read-only access is enough for fsync and is the only mode in which a folder can be opened,
    // so the same call serves both.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // errno is saved before close(), which may overwrite it.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void syncOrFail(const QString& path) {
    if (const int error = syncToDisk(path)) {
        // Space a file system promised at write time may turn out missing when it is flushed.
        const bool full = error == ENOSPC || error == EDQUOT;
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("cannot flush %1 to disk: %2%3")
                .arg(QFileInfo(path).fileName(), full ? QStringLiteral("disk full, ") : QString(),
                     QString::fromLocal8Bit(std::strerror(error))),
            full ? CorvaneError::DownloadCause::diskFull : CorvaneError::DownloadCause::unknown);
    }
}

// After the swap nothing can be undone: a folder that cannot be flushed is only worth a warning.
void syncAfterSwap(const QString& folder) {
    if (const int error = syncToDisk(folder)) {
        qCWarning(lcModels, "Cannot flush %s to disk: %s", qUtf8Printable(folder), std::strerror(error));
    }
}

QString parentOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Puts the staged folder at the install folder's place so that a crash at any point leaves one
// complete install: the staged files and folder are on disk first, the two folders are exchanged
// atomically, the exchange itself is flushed, and only then is the old install deleted.
void moveIntoPlace(const QString& staging, const QString& install) {
    std::error_code error;
    // Only the parent is created. The install folder itself must stay absent on a first install,
    // because its absence selects the plain rename below.
    std::filesystem::create_directories(fsPath(install).parent_path(), error);
    if (error) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot create the models folder: ") +
                                                describe(error));
    }
    // Contents are flushed before the folder that lists them, and both before the rename;
    // otherwise a power cut could leave the new name pointing at files whose bytes never reached
    // the disk. A failure here still leaves the old install untouched.
    for (const QFileInfo& file : QDir(staging).entryInfoList(QDir::Files | QDir::Hidden)) {
        syncOrFail(file.filePath());
    }
    syncOrFail(staging);

    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(install);
    // Both parents are flushed because the move changes an entry in each. Runs only once the new
    // install is in place, hence the warning in place of an exception.
    auto syncParents = [&] {
        syncAfterSwap(parentOf(install));
        syncAfterSwap(parentOf(staging));
    };
    if (!QFileInfo::exists(install)) {
        // rename() works only within one file system, so the staging and install folders have to
        // share one.
        if (std::rename(from.constData(), to.constData()) != 0) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot move the model into place: ") +
                                                    QString::fromLocal8Bit(std::strerror(errno)));
        }
        syncParents();
        return;
    }
    // After the exchange the names have swapped contents: the install path holds the new files and
    // the staging path holds the old install, which is why staging is what gets deleted.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        syncParents();
        removeAll(staging); // now the old install
        return;
    }
    // A file system without atomic exchange: set the old install aside, and put it back if the new one
    // cannot take its place.
    const QString previous = staging + QStringLiteral(".previous");
    // A folder cannot be renamed onto one that has entries, so a leftover under this name has to
    // go first.
    removeAll(previous);
    const QByteArray aside = QFile::encodeName(previous);
    if (std::rename(to.constData(), aside.constData()) != 0) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot replace the old install: ") +
                                                QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        // The reason is read before the rename that puts the old install back, since that call may
        // change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        std::rename(aside.constData(), to.constData());
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot move the model into place: ") +
                                                reason);
    }
    syncParents();
    removeAll(previous);
}

} // namespace

LocalModelProvisioner::LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher)
    : LocalModelProvisioner(std::move(paths), std::move(fetcher), Options{}) {}

LocalModelProvisioner::LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher,
                                             Options options)
    : m_paths(std::move(paths)), m_fetcher(std::move(fetcher)), m_options(std::move(options)) {}

std::optional<qint64> LocalModelProvisioner::freeBytesIn(const QString& folder) {
    // bytesAvailable() counts what the current user may write, which can be less than the free
    // bytes of the disk when some are reserved.
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) {
        return std::nullopt;
    }
    return storage.bytesAvailable();
}

ModelInstallState LocalModelProvisioner::state(const LLMModel& model) const {
    // Without this test a model that lists no files would pass the loop below untouched and count
    // as ready.
    if (model.files.isEmpty()) {
        return ModelInstallState::notInstalled();
    }
    const QDir folder(m_paths.directory(model));
    for (const QString& file : model.files) {
        if (!m_fileCheck.isWhole(folder.filePath(file))) {
            return ModelInstallState::notInstalled();
        }
    }
    return ModelInstallState::ready();
}

void LocalModelProvisioner::remove(const LLMModel& model) {
    const auto folder = fsPath(m_paths.directory(model));
    std::error_code error;
    // symlink_status() looks at the link itself, so an install folder that is a symbolic link is
    // found even when its target is gone. remove_all() then deletes the link and leaves the target
    // alone.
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
    // The staging path is the key, so the refusal holds between separate provisioners that use the
    // same folders.
    if (!RunningInstalls::shared().begin(staging)) {
        qCWarning(lcModels, "Install of %s refused: one is already running", qUtf8Printable(model.id));
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("an install of %1 is already running").arg(model.id));
    }
    RunningInstall running{staging};

    QString currentFile; // the staged file being fetched or checked, if any
    try {
        // installFiles() takes the model, the callback and currentFile by reference. That works
        // because they live in this coroutine's frame, which waits here until it is done.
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
        // currentFile is set only while an already staged file is being verified. A failure during
        // a download finds it empty, so the partial copy stays and can be resumed.
        if (!currentFile.isEmpty()) {
            QFile::remove(currentFile);
        }
        qCCritical(lcModels, "Install of %s failed: %s", qUtf8Printable(model.id), error.what());
        // Turned into a CorvaneError so that callers meet one error type for failed downloads,
        // whatever a library threw.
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
    // The pin comes before the space check and the loop because both depend on it: the first needs
    // the sizes, the second the revision and the digests. The staging folder must exist by now, as
    // pinFromHub() writes the pin into it.
    const ModelPin pin = co_await pinFiles(model, stop);

    // The floor of 1.0 avoids a division by zero when the catalog gives no download size. With a
    // size of 4,000,000,000, a report of 1,000,000,000 bytes gives 0.25, and bytes beyond the
    // stated size stop at 0.99.
    const double total = std::max(double(model.downloadSizeBytes), 1.0);
    qint64 done = 0;
    auto report = [&onProgress, total](qint64 bytes) {
        if (onProgress) {
            onProgress(std::min(double(bytes) / total, 0.99));
        }
    };

    checkFreeSpace(model, pin);

    for (const QString& name : model.files) {
        // Covers a stop that arrives between two files, before the next one is opened or hashed.
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        const std::optional<QUrl> url = model.remoteURL(name, pin.revision);
        // The iterator stays valid across the suspensions below because pin is const and lives in
        // this frame.
        const auto expected = pin.files.constFind(name);
        if (!url || expected == pin.files.constEnd()) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("no pinned digest for ") + name);
        }

        const QString target = QDir(staging).filePath(name);
        currentFile = target;
        // This is how an install resumes: a file staged earlier is hashed again and, when it
        // matches, counted as done without a request.
        if (co_await isVerified(target, *expected, stop)) {
            done += sizeOf(target);
            report(done);
            currentFile.clear();
            continue;
        }
        currentFile.clear();

        qCInfo(lcModels, "Downloading %s of %s", qUtf8Printable(name), qUtf8Printable(model.id));
        const QString partialPath = QDir(staging).filePath(partialName(name));
        // A partial copy that never got a byte is no copy: it does not stay behind.
        struct DropEmpty {
            // Declared ahead of the DownloadFile handle, so it is destroyed after this scope's
            // handle is let go. After a successful rename the path no longer exists, its size
            // reads as 0 and the removal does nothing.
            QString path;
            ~DropEmpty() {
                if (QFileInfo(path).size() == 0) {
                    QFile::remove(path);
                }
            }
        } dropEmpty{partialPath};
        // Reading back what an earlier attempt left can take a while for gigabytes: never on this thread.
        const std::shared_ptr<DownloadFile> partial = co_await QtConcurrent::run(
            [partialPath, expected = *expected, stop]() -> std::shared_ptr<DownloadFile> {
                return DownloadFile::open(partialPath, expected.size, expected.kind, stop);
            });
        if (partial->size() > 0) {
            qCInfo(lcModels, "Resuming %s of %s at byte %lld", qUtf8Printable(name), qUtf8Printable(model.id),
                   partial->size());
        }
        // The fetcher counts bytes within one file, so the finished files' total is added to each
        // report. With 300 bytes done and 200 resumed, the first report is for 500.
        const qint64 before = done;
        if (partial->size() > 0) {
            report(before + partial->size());
        }
        co_await fetchWithRetries(
            *url, *partial, [report, before](qint64 bytes) { report(before + bytes); }, stop);

        // The only acceptance: the expected size and digest. A wrong copy goes, so the next install
        // fetches it whole.
        auto corrupted = [&](const QString& what) {
            partial->restart();
            return CorvaneError::modelDownloadFailed(what + name, CorvaneError::DownloadCause::corrupted);
        };
        // The cheap length test goes first; a pin without a size leaves the decision to the
        // digest.
        if (expected->size && partial->size() != *expected->size) {
            throw corrupted(QStringLiteral("size mismatch for "));
        }
        // The download may already know its digest; only when it does not is the whole file read
        // back, on the pool.
        std::optional<QString> digest = partial->digestHex();
        if (!digest) {
            digest = co_await hashOnWorker(partialPath, expected->kind, stop);
        }
        if (*digest != expected->hex) {
            throw corrupted(QStringLiteral("digest mismatch for "));
        }
        const qint64 fetched = partial->size();
        // QFile::rename() refuses to overwrite, so the target name is freed first. The file gets
        // its final name only after its digest matched.
        QFile::remove(target);
        QFile file(partialPath);
        if (!file.rename(target)) {
            throw CorvaneError::modelDownloadFailed(
                QStringLiteral("cannot stage %1: %2").arg(name, file.errorString()));
        }
        done += fetched;
        report(done);
    }

    // The install folder holds the model's files only: the pin and any stray partial copy go. A failed swap
    // re-reads the hub, and every staged file is checked again against what it answers.
    const QSet<QString> keep(model.files.begin(), model.files.end());
    for (const QFileInfo& entry :
         QDir(staging).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A leftover that cannot be deleted stops the install before the swap, since the whole
        // folder is about to become the install.
        if (!keep.contains(entry.fileName()) && !QFile::remove(entry.filePath())) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot delete ") + entry.fileName());
        }
    }
    // Flushing gigabytes can take seconds: never on the caller's thread.
    co_await QtConcurrent::run(
        [staging, install = m_paths.directory(model)] { moveIntoPlace(staging, install); });
    if (onProgress) {
        onProgress(1.0);
    }
    qCInfo(lcModels, "Model %s installed", qUtf8Printable(model.id));
}

QCoro::Task<ModelPin> LocalModelProvisioner::pinFiles(const LLMModel& model, std::stop_token stop) {
    auto pinnedInCatalog = [&model](const QString& name) { return !model.digests.value(name).isEmpty(); };
    ModelPin pin;
    // A revision together with a digest for every file makes the hub's answers unnecessary. If
    // even one digest is missing, a commit and its listing are needed.
    if (!model.revision.isEmpty() && std::all_of(model.files.begin(), model.files.end(), pinnedInCatalog)) {
        pin.revision = model.revision;
    } else if (std::optional<ModelPin> staged = stagedPin(model)) {
        pin = std::move(*staged);
    } else {
        pin = co_await pinFromHub(model, stop);
    }
    for (const QString& name : model.files) {
        if (pinnedInCatalog(name)) {
            // Inserting replaces the hub's whole entry, its size included, so a catalog digest is
            // never paired with a listed size. Digests are compared as text, hence the lower case:
            // "AB12" becomes "ab12".
            pin.files.insert(name, ExpectedFile{ExpectedFile::Digest::sha256,
                                                model.digests.value(name).toLower(), std::nullopt});
        }
        // The contains() test matters because the [] below would otherwise add a blank entry, and
        // installFiles() takes any entry as a pinned digest.
        if (const auto size = model.fileSizes.constFind(name);
            size != model.fileSizes.constEnd() && pin.files.contains(name)) {
            pin.files[name].size = *size; // the catalog's size wins over the listing's too
        }
    }
    co_return pin;
}

std::optional<ModelPin> LocalModelProvisioner::stagedPin(const LLMModel& model) const {
    QFile file(QDir(m_paths.stagingDirectory(model)).filePath(QLatin1String(pinFileName)));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::optional<ModelPin> staged = ModelPin::fromJson(file.read(maxHubAnswer));
    // A commit, the catalog's when it names one (never a moving branch), and every file the catalog
    // leaves to the hub.
    const bool usable = staged && ModelHubAnswers::isCommit(staged->revision) &&
                        (!ModelHubAnswers::isCommit(model.revision) || staged->revision == model.revision) &&
                        std::all_of(model.files.begin(), model.files.end(), [&](const QString& name) {
                            // With "main" or no revision in the catalog, a staged commit is
                            // accepted even if the branch has moved since, which keeps a resumed
                            // install on one commit. If the catalog names commit A and the pin
                            // holds commit B, the pin is dropped.
                            return !model.digests.value(name).isEmpty() || staged->files.contains(name);
                        });
    if (!usable) {
        qCWarning(lcModels, "Staged pin of %s unusable: asking the hub again", qUtf8Printable(model.id));
        return std::nullopt;
    }
    return staged;
}

QCoro::Task<ModelPin> LocalModelProvisioner::pinFromHub(const LLMModel& model, std::stop_token stop) {
    QString commit = model.revision.isEmpty() ? QString::fromLatin1(defaultRevision) : model.revision;
    // A full commit needs no lookup; a branch or other name is resolved once, and everything after
    // uses the commit it gave.
    if (!ModelHubAnswers::isCommit(commit)) {
        const QByteArray answer = co_await askHub(model, QStringLiteral("revision/") + commit,
                                                  QStringLiteral("hub revision lookup"), stop);
        const std::optional<QString> resolved = ModelHubAnswers::commitOfRevision(answer);
        if (!resolved) {
            throw CorvaneError::modelDownloadFailed(
                QStringLiteral("hub revision lookup failed: malformed answer for ") + commit);
        }
        commit = *resolved;
    }
    // The listing is asked for the commit and not the branch, so a push between the two requests
    // cannot mix two versions.
    const QByteArray answer =
        co_await askHub(model, QStringLiteral("tree/") + commit, QStringLiteral("hub file listing"), stop);
    const auto listed = ModelHubAnswers::listedFiles(answer);
    if (!listed) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("hub file listing failed: malformed answer for ") + commit);
    }

    ModelPin pin;
    pin.revision = commit;
    for (const QString& name : model.files) {
        if (!model.digests.value(name).isEmpty()) {
            continue; // pinned in the catalog
        }
        const auto entry = listed->constFind(name);
        if (entry == listed->constEnd()) {
            throw CorvaneError::modelDownloadFailed(
                QStringLiteral("%1 is missing from the hub listing of %2").arg(name, commit));
        }
        // The hub listed the file but gave no usable digest, so nothing could confirm the
        // download; better to stop here than after fetching it.
        if (!entry->has_value()) {
            throw CorvaneError::modelDownloadFailed(QStringLiteral("no digest listed for ") + name);
        }
        pin.files.insert(name, **entry);
    }
    const QString pinPath = QDir(m_paths.stagingDirectory(model)).filePath(QLatin1String(pinFileName));
    // Written before any model file is fetched, so files left by an interrupted attempt have the
    // pin they were checked against beside them.
    if (const std::optional<QString> failure = writeFileAtomically(pinPath, pin.toJson())) {
        throw CorvaneError::modelDownloadFailed(QStringLiteral("cannot stage the pin: ") + *failure);
    }
    qCInfo(lcModels, "Model %s pinned at %s", qUtf8Printable(model.id), qUtf8Printable(commit));
    co_return pin;
}

QCoro::Task<QByteArray> LocalModelProvisioner::askHub(const LLMModel& model, QString path, QString what,
                                                      std::stop_token stop) {
    const std::optional<QUrl> url = model.apiURL(path);
    if (!url) {
        throw CorvaneError::modelDownloadFailed(what + QStringLiteral(" failed: no address for ") + path);
    }
    // The suffix puts the answer next to the staging folder, not inside it, so it cannot end up
    // among the model's files.
    const QString answerPath = m_paths.stagingDirectory(model) + QStringLiteral(".answer");
    QByteArray body;
    {
        // The inner scope releases the download handle before the answer is opened again for
        // reading. No digest or size is expected of an answer; its content is judged by the
        // caller's parsing.
        const std::unique_ptr<DownloadFile> answer =
            DownloadFile::open(answerPath, std::nullopt, ExpectedFile::Digest::sha256, stop);
        try {
            co_await fetchWithRetries(*url, *answer, {}, stop);
        } catch (const CorvaneError& error) {
            // Deleted so that the next question does not continue from part of this answer. The
            // new error names the step that failed and keeps the cause.
            QFile::remove(answerPath);
            throw CorvaneError::modelDownloadFailed(what + QStringLiteral(" failed: ") +
                                                        error.reason().value_or(error.userMessage()),
                                                    error.downloadCause());
        }
    }
    QFile answer(answerPath);
    // The limit is 16 << 20, or 16,777,216 bytes, and is tested before the answer is loaded into
    // memory. The file is deleted whether or not it could be read.
    const bool read = answer.open(QIODevice::ReadOnly) && answer.size() <= maxHubAnswer;
    if (read) {
        body = answer.readAll();
    }
    answer.close();
    answer.remove();
    if (!read) {
        throw CorvaneError::modelDownloadFailed(what + QStringLiteral(" failed: unreadable answer"));
    }
    co_return body;
}

void LocalModelProvisioner::checkFreeSpace(const LLMModel& model, const ModelPin& pin) const {
    const QDir staging(m_paths.stagingDirectory(model));
    qint64 remaining = 0;
    for (const QString& name : model.files) {
        const std::optional<qint64> size = pin.files.value(name).size;
        // A staged file of the right length is taken as present without hashing, as this is only
        // an estimate; isVerified() decides later.
        if (!size || QFileInfo(staging.filePath(name)).size() == *size) {
            continue; // unknown, or staged (checked later)
        }
        const qint64 partial = QFileInfo(staging.filePath(partialName(name))).size();
        // A file of 1,000 bytes with a 400-byte partial copy needs 600 more. A partial copy of
        // 1,000 bytes or more earns no credit and the full 1,000 are counted, in case it has to be
        // fetched afresh.
        remaining += *size - (partial < *size ? partial : 0);
    }
    if (remaining == 0 || !m_options.freeBytes) {
        return;
    }
    const std::optional<qint64> free = m_options.freeBytes(staging.path());
    // With 2,000,000,000 bytes to fetch, at least 2,100,000,000 must be free. An unknown amount
    // lets the install go on, and a full disk then shows up as a write or flush error.
    if (free && *free < remaining + freeSpaceMargin) {
        throw CorvaneError::modelDownloadFailed(
            QStringLiteral("not enough free space in %1: %2 bytes to fetch and %3 to spare, %4 free")
                .arg(staging.path())
                .arg(remaining)
                .arg(freeSpaceMargin)
                .arg(*free),
            CorvaneError::DownloadCause::diskFull);
    }
}

QCoro::Task<void> LocalModelProvisioner::fetchWithRetries(QUrl url, DownloadFile& file,
                                                          FileFetching::BytesCallback onBytes,
                                                          std::stop_token stop) {
    const QString name = url.fileName();
    int fruitless = 0;
    for (;;) {
        const qint64 before = file.size();
        // Carries the failure out of the handler, because C++ does not allow co_await inside a
        // catch block and the wait below needs one.
        std::optional<FetchInterrupted> interruption;
        // A body that ends cleanly is what the server holds, whatever its size: the caller checks it.
        try {
            co_await m_fetcher->fetch(url, file, onBytes, stop);
            co_return;
        } catch (const FetchInterrupted& failure) {
            interruption = failure;
        }
        // Counts failures in a row that brought no new bytes. An attempt that gained some resets
        // the count to 1, as it still ended in a failure: fruitless attempts give 1, 2, 3, and one
        // that moved forward gives 1 again. A long download over a poor line can thus outlast many
        // interruptions.
        fruitless = file.size() > before ? 1 : fruitless + 1;
        const std::optional<std::chrono::milliseconds> wait =
            m_options.retry.delay(fruitless, interruption->retryAfter());
        // No delay means the policy gives up, and the underlying error is thrown in place of the
        // internal FetchInterrupted.
        if (!wait) {
            throw interruption->error();
        }
        qCWarning(lcModels, "Download of %s interrupted (%s): trying again in %lld ms from byte %lld",
                  qUtf8Printable(name), qUtf8Printable(interruption->error().logDescription()),
                  qint64(wait->count()), file.size());
        co_await m_options.retry.wait(*wait, stop);
        // The wait also gets the stop token and may end early, so the stop is tested before
        // another request goes out.
        if (stop.stop_requested()) {
            throw Cancelled();
        }
    }
}

} // namespace corvane
