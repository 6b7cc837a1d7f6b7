/*
 * Converts a pin to JSON and back, and reads the hub's answers into the same expected-file values.
 * Digests and commit ids pass through isHex and sizes through byteCount, so a malformed value ends
 * as nothing instead of a half-filled result. The strictness differs: one bad file entry makes
 * fromJson reject the whole text, while listedFiles keeps the path and maps it to nothing.
 */
#include "inference/ModelPin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace corvane {

namespace {

constexpr const char* sha256Key = "sha256";
constexpr const char* gitBlobSha1Key = "gitBlobSha1";

bool isHex(const QString& text, qsizetype length) {
    // The pattern also matches an empty text, so the length comparison is what rejects a missing
    // digest. \z, unlike $, does not let a trailing newline through.
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]*\\z"));
    return text.size() == length && hex.match(text).hasMatch();
}

qsizetype hexLength(ExpectedFile::Digest kind) {
    return kind == ExpectedFile::Digest::sha256 ? 64 : 40;
}

// A byte count written as a JSON number: whole, not negative, exact in a double.
std::optional<qint64> byteCount(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double outside qint64 is undefined;
    // written as a negation, it also turns away NaN. The cast then exposes fractions: 12.5 becomes
    // 12, which differs, so it is refused.
    if (!(number >= 0 && number <= 9007199254740992.0) || number != double(qint64(number))) {
        return std::nullopt;
    }
    return qint64(number);
}

std::optional<ExpectedFile> expectedFile(ExpectedFile::Digest kind, const QJsonValue& digest,
                                         const QJsonValue& size) {
    // Lowercased first, so uppercase hub digests are accepted here, whereas fromJson and isCommit
    // refuse them. A digest that is not a string becomes empty and fails the length check.
    const QString hex = digest.toString().toLower();
    const std::optional<qint64> bytes = byteCount(size);
    if (!isHex(hex, hexLength(kind)) || !bytes) {
        return std::nullopt;
    }
    return ExpectedFile{kind, hex, bytes};
}

} // namespace

QByteArray ModelPin::toJson() const {
    QJsonObject entries;
    // QJsonObject sorts its keys, so the hash's arbitrary iteration order does not show in the
    // text.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        QJsonObject entry;
        entry.insert(QLatin1String(it->kind == ExpectedFile::Digest::sha256 ? sha256Key : gitBlobSha1Key),
                     it->hex);
        // An unknown size is left out instead of written as null, because fromJson rejects a size
        // that is present but not a byte count.
        if (it->size) {
            entry.insert(QStringLiteral("size"), double(*it->size));
        }
        entries.insert(it.key(), entry);
    }
    const QJsonObject root{{QStringLiteral("revision"), revision}, {QStringLiteral("files"), entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ModelPin> ModelPin::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    ModelPin pin;
    pin.revision = root.value(QStringLiteral("revision")).toString();
    const QJsonValue entries = root.value(QStringLiteral("files"));
    // A missing or non-string revision reads as empty and is refused; an empty files object is
    // accepted.
    if (pin.revision.isEmpty() || !entries.isObject()) {
        return std::nullopt;
    }
    const QJsonObject files = entries.toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        // An entry that is not an object reads as an empty one: it has no sha256 key, so it is
        // taken as a git blob id, and its empty digest fails the 40-digit check.
        const QJsonObject entry = it->toObject();
        const bool isSha256 = entry.contains(QLatin1String(sha256Key));
        const ExpectedFile::Digest kind =
            isSha256 ? ExpectedFile::Digest::sha256 : ExpectedFile::Digest::gitBlobSha1;
        ExpectedFile expected{
            kind, entry.value(QLatin1String(isSha256 ? sha256Key : gitBlobSha1Key)).toString(), std::nullopt};
        if (!isHex(expected.hex, hexLength(kind))) {
            return std::nullopt;
        }
        if (entry.contains(QStringLiteral("size"))) {
            expected.size = byteCount(entry.value(QStringLiteral("size")));
            if (!expected.size) {
                return std::nullopt;
            }
        }
        pin.files.insert(it.key(), expected);
    }
    return pin;
}

bool ModelHubAnswers::isCommit(const QString& text) {
    return isHex(text, 40);
}

std::optional<QString> ModelHubAnswers::commitOfRevision(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // Needs no parse check of its own: a malformed answer gives an empty object, hence an empty
    // text that isCommit refuses.
    const QString sha = document.object().value(QStringLiteral("sha")).toString();
    if (!isCommit(sha)) {
        return std::nullopt;
    }
    return sha;
}

std::optional<QHash<QString, std::optional<ExpectedFile>>>
ModelHubAnswers::listedFiles(const QByteArray& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QHash<QString, std::optional<ExpectedFile>> files;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        // Elements that are not objects have no path either, so they are skipped here without
        // failing the listing.
        if (path.isEmpty() || entry.value(QStringLiteral("type")).toString() == QLatin1String("directory")) {
            continue;
        }
        // Git stores only a small pointer text for an LFS file, so the outer oid would not match
        // the downloaded content; the digest and size come from the lfs object.
        const QJsonValue lfs = entry.value(QStringLiteral("lfs"));
        if (lfs.isObject()) {
            files.insert(path, expectedFile(ExpectedFile::Digest::sha256, lfs[QStringLiteral("oid")],
                                            lfs[QStringLiteral("size")]));
        } else {
            files.insert(path, expectedFile(ExpectedFile::Digest::gitBlobSha1, entry[QStringLiteral("oid")],
                                            entry[QStringLiteral("size")]));
        }
    }
    return files;
}

} // namespace corvane
