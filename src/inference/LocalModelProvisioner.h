#pragma once

#include "inference/FileFetching.h"
#include "inference/ModelFileCheck.h"
#include "inference/ModelPin.h"
#include "inference/RetryPolicy.h"
#include "kit/app/CorvanePaths.h"
#include "kit/models/ModelProvisioning.h"

#include <memory>

namespace corvane {

// Installs a model file by file into its staging folder, each file checked against its expected digest
// and size, then moves the staging folder into place. A cancelled or failed install keeps every staged
// file that matches its digest, and the partial copy of the file it was fetching ("<name>.download" in the
// staging folder), so the next install fetches only what is missing, from the first missing byte. A fetch
// cut short by a failure that may pass is tried again as the retry policy says; free space for what is
// left to fetch is checked before the first byte.
//
// Where the catalog pins no revision or no digest, the install first asks the hub which commit the main
// branch (or the catalog's revision) is at and what that commit's files are, pins both into the staging
// folder before fetching any file, and downloads from that commit only: a resumed install checks against
// the same values, and an install never mixes two commits. Catalog values always win over the hub's; with
// everything pinned in the catalog the hub's API is never asked.
//
// Files and folders are flushed to disk before and after the swap into place, and state() tells a whole
// install from one cut short, so a power cut never leaves a model that counts as installed but cannot load.
//
// Holds no mutable state of its own but its file check's memory (which guards itself): state() and
// remove() run on the caller's thread; install() runs on the calling coroutine's thread (which needs an
// event loop) and hashes, flushes and swaps on the thread pool. At most one install of a model runs at a
// time in the process; a second one fails at once.
class LocalModelProvisioner final : public ModelProvisioning {
public:
    struct Options {
        RetryPolicy retry;
        // The bytes free for the user on the file system of a folder; nothing when unknown. The live one
        // asks the file system; tests put a stand-in.
        std::function<std::optional<qint64>(const QString& folder)> freeBytes = freeBytesIn;
    };
    // Room left over on top of what remains to fetch: a model that fills the disk to its last byte leaves
    // nothing for the database or the logs.
    static constexpr qint64 freeSpaceMargin = 100'000'000;

    LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher);
    LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher, Options options);

    // ready when every file of the model is in its install folder and whole: not empty, a JSON file ending
    // its text, a safetensors file holding every byte its header places. Digests play no part, so a model
    // copied in by hand counts once its files are complete. Reads a few bytes and each safetensors header.
    ModelInstallState state(const LLMModel& model) const override;
    // Progress stays at or below 0.99 until the model is in place, then 1.0 is reported once.
    QCoro::Task<void> install(const LLMModel& model, ProgressCallback onProgress,
                              std::stop_token stop) override;
    // Deletes the install folder (not the staging folder); nothing to do when there is none.
    void remove(const LLMModel& model) override;

    // The name of the pin inside the staging folder; it never reaches the install folder.
    static constexpr const char* pinFileName = ".corvane-pin.json";
    // The partial copy of a file being fetched, inside the staging folder.
    static QString partialName(const QString& file) { return file + QStringLiteral(".download"); }

    static std::optional<qint64> freeBytesIn(const QString& folder);

private:
    QCoro::Task<void> installFiles(const LLMModel& model, const ProgressCallback& onProgress,
                                   std::stop_token stop, QString& currentFile);
    // The commit and expected files of this install: the catalog's when it pins everything, else the pin
    // staged earlier, else the hub's answers (then staged).
    QCoro::Task<ModelPin> pinFiles(const LLMModel& model, std::stop_token stop);
    // The pin an earlier attempt staged, when it still fits the catalog.
    std::optional<ModelPin> stagedPin(const LLMModel& model) const;
    // Resolves the revision to a commit, lists that commit's files and stages the pin.
    QCoro::Task<ModelPin> pinFromHub(const LLMModel& model, std::stop_token stop);
    QCoro::Task<QByteArray> askHub(const LLMModel& model, QString path, QString what, std::stop_token stop);
    // Fails with diskFull when the files still to fetch would not fit with the margin.
    void checkFreeSpace(const LLMModel& model, const ModelPin& pin) const;
    // The fetcher's fetch, tried again after failures that may pass.
    QCoro::Task<void> fetchWithRetries(QUrl url, DownloadFile& file, FileFetching::BytesCallback onBytes,
                                       std::stop_token stop);

    CorvanePaths m_paths;
    std::shared_ptr<FileFetching> m_fetcher;
    Options m_options;
    ModelFileCheck m_fileCheck;
};

} // namespace corvane
