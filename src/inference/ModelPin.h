#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace corvane {

// What one model file must be: its digest and, when the hub listed it, its size in bytes.
struct ExpectedFile {
    enum class Digest { sha256, gitBlobSha1 };

    Digest kind = Digest::sha256;
    QString hex; // lowercase
    std::optional<qint64> size;

    bool operator==(const ExpectedFile&) const = default;
};

// The commit an install downloads from and what each of its files must be. Written into the staging
// folder before the first file is fetched, so a resumed install checks against the same values.
// A plain value; the parsers take outside input (hub answers, a file on disk) and validate every field.
struct ModelPin {
    QString revision;
    QHash<QString, ExpectedFile> files;

    bool operator==(const ModelPin&) const = default;

    QByteArray toJson() const;
    // Nothing for a text that is not a pin this version wrote.
    static std::optional<ModelPin> fromJson(const QByteArray& json);
};

namespace ModelHubAnswers {

// A commit id as the hub writes it: 40 lowercase hex digits.
bool isCommit(const QString& text);
// The `sha` of GET api/models/<repo>/revision/<revision>; nothing when the answer is malformed.
std::optional<QString> commitOfRevision(const QByteArray& answer);

// The files of GET api/models/<repo>/tree/<commit> by path: large files by their `lfs` SHA-256 and size,
// the others by their git blob id (`oid`) and size. An entry without a well-formed digest and size maps to
// nothing. Nothing at all when the answer is not a listing.
std::optional<QHash<QString, std::optional<ExpectedFile>>> listedFiles(const QByteArray& answer);

} // namespace ModelHubAnswers

} // namespace corvane
