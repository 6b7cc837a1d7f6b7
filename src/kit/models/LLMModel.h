#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace corvane {

// A downloadable model: where its files live on the hub, which files there are and their digests.
struct LLMModel {
    QString id;
    QString displayName;
    QString huggingFaceRepo;
    QString revision;
    QStringList files;
    QHash<QString, QString> digests;
    // The size in bytes of each file, where pinned: a download can then be resumed and checked as it goes.
    QHash<QString, qint64> fileSizes;
    qint64 downloadSizeBytes = 0;
    double ramRequirementGB = 0;
    QString summary;

    bool operator==(const LLMModel&) const = default;

    // hub base + repo + "/resolve/" + revision + "/" + file name, parsed as a URL (no escaping of ours).
    std::optional<QUrl> remoteURL(const QString& fileName) const { return remoteURL(fileName, revision); }
    // The same address at another revision (a commit the hub resolved).
    std::optional<QUrl> remoteURL(const QString& fileName, const QString& atRevision) const;
    // hub base + "api/models/" + repo + "/" + path: the hub's answers about this repository.
    std::optional<QUrl> apiURL(const QString& path) const;
    // "4,2 Go": decimal gigabytes, one decimal, comma separator.
    QString downloadSizeLabel() const;
};

// A byte count as decimal gigabytes with one decimal and a decimal comma ("4,2 Go"), whatever the locale.
QString gigabytesLabel(double bytes);

namespace LLMModelCatalog {
// The hub that serves repository files under "<repo>/resolve/<revision>/<file>".
inline constexpr const char* hubBaseAddress = "https://huggingface.co/";
// The one model the system offers.
const LLMModel& main();
} // namespace LLMModelCatalog

} // namespace corvane
