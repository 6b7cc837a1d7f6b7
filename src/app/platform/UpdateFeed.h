#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <variant>

namespace corvane::UpdateFeed {

// The feed is a small JSON object signed as a whole: {"version": "1.3.0", "url": "https://…",
// "sha256": "<64 hex digits>", "size": <bytes>}. Its detached Ed25519 signature (base64 of 64 bytes)
// lies beside it at "<feed>.sig" and is checked against the build's public key (base64 of 32 bytes)
// before a single field is read.
struct Item {
    QString version;
    QUrl url;
    QByteArray sha256; // 32 raw bytes
    qint64 size = 0;
    bool operator==(const Item&) const = default;
};

// The feed is signed and valid but offers nothing newer than the installed version.
struct UpToDate {
    bool operator==(const UpToDate&) const = default;
};

// Refused: bad key, bad signature, malformed feed, or a downgrade. An English reason for the log.
struct Refused {
    QString reason;
    bool operator==(const Refused&) const = default;
};

using Verdict = std::variant<Item, UpToDate, Refused>;

Verdict verify(const QByteArray& body, const QByteArray& signatureBase64, const QByteArray& publicKeyBase64,
               const QString& installedVersion);

// True when the file holds exactly the bytes the feed announced (SHA-256).
bool matchesDigest(const QString& filePath, const QByteArray& sha256);

} // namespace corvane::UpdateFeed
