/*
 * Decides whether an update feed may be used and whether a file matches its digest. verify()
 * decodes the key and the signature, checks the signature over the raw body, and only then parses
 * the JSON, checks its fields and compares versions. Each failed step returns Refused with its
 * reason, so an Item has passed them all.
 */
#include "platform/UpdateFeed.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>
#include <sodium.h>

namespace corvane::UpdateFeed {

namespace {

std::optional<QByteArray> decodedBase64(const QByteArray& text, qsizetype size) {
    // Strict decoding would fail on a trailing newline, hence trimmed().
    auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // libsodium takes bare pointers and reads a fixed number of bytes, so the exact length must be
    // settled here.
    if (!result || result.decoded.size() != size)
        return std::nullopt;
    return result.decoded;
}

bool signatureHolds(const QByteArray& body, const QByteArray& signature, const QByteArray& key) {
    // Repeated calls are fine: sodium_init() returns 1 when it has already run, and only a
    // negative value is a failure.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(body.constData()),
                                       static_cast<unsigned long long>(body.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace

Verdict verify(const QByteArray& body, const QByteArray& signatureBase64, const QByteArray& publicKeyBase64,
               const QString& installedVersion) {
    const auto key = decodedBase64(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (!key)
        return Refused{QStringLiteral("the build's public key is not a base64 Ed25519 key")};
    const auto signature = decodedBase64(signatureBase64, crypto_sign_BYTES);
    if (!signature || !signatureHolds(body, *signature, *key))
        return Refused{QStringLiteral("the feed's signature does not match the build's key")};

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Refused{QStringLiteral("the feed is not a JSON object")};
    const QJsonObject feed = document.object();
    const QString version = feed.value(QLatin1String("version")).toString();
    const QUrl url(feed.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    // fromHex() skips characters that are not hex digits, so the length test below does the
    // checking: 64 digits give 32 bytes.
    const QByteArray digest = QByteArray::fromHex(feed.value(QLatin1String("sha256")).toString().toLatin1());
    // A missing or non-integer size becomes -1 and is refused below.
    const qint64 size = feed.value(QLatin1String("size")).toInteger(-1);
    // Null when the text does not start with a number.
    const QVersionNumber offered = QVersionNumber::fromString(version);
    if (offered.isNull() || !url.isValid() || url.scheme() != QLatin1String("https") || digest.size() != 32 ||
        size <= 0)
        return Refused{QStringLiteral("the feed lacks a version, an https address, a SHA-256 or a size")};

    // Compared number by number: 1.10.0 is newer than 1.9.0, though it sorts lower as text.
    const int order = QVersionNumber::compare(offered, QVersionNumber::fromString(installedVersion));
    if (order == 0)
        return UpToDate{};
    if (order < 0)
        return Refused{
            QStringLiteral("the feed offers %1, older than the installed %2").arg(version, installedVersion)};
    return Item{version, url, digest, size};
}

bool matchesDigest(const QString& filePath, const QByteArray& sha256) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file to its end in pieces, so a large download is not held in memory.
    if (!hash.addData(&file))
        return false;
    // Compares raw bytes: a digest passed as hex text would not match.
    return hash.result() == sha256;
}

} // namespace corvane::UpdateFeed
