/*
 * Signs small JSON feeds with key pairs made on the spot and checks what UpdateFeed::verify
 * answers. The verdict is a variant: an Item when there is something to install, Refused when the
 * feed must not be used, and a further alternative for neither. The second test carries on from an
 * accepted Item and compares its digest with a file on disk. Both tests build their feed around
 * the same payload, so its bytes, the digest and the size in the JSON have to agree.
 */
#include "platform/UpdateFeed.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace corvane {
namespace {

struct KeyPair {
    // libsodium writes through raw pointers and resizes nothing, so both arrays get their full
    // length before the key pair is generated.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    KeyPair() {
        // sodium_init returns 1 when the library is already initialised, as for the second pair in
        // a test; only a negative value is a failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // The signature covers the exact bytes of the body, so changing even one character of the JSON
    // afterwards invalidates it.
    QByteArray sign(const QByteArray& body) const {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(body.constData()), body.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64();
    }
};

// 16 bytes long, the same number that feed() writes as "size"; change both together.
const QByteArray payload = "the new AppImage";

QByteArray feed(const char* version) {
    const QByteArray digest = QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
    return QByteArray(R"({"version": ")") + version +
           R"(", "url": "https://updates.example/Corvane-x86_64.AppImage", "sha256": ")" + digest +
           R"(", "size": 16})";
}

TEST(UpdateFeedTest, VerifiesTheSignatureBeforeTrustingTheFeed) {
    const KeyPair key;
    const KeyPair other;
    const QByteArray newer = feed("1.3.0");
    using UpdateFeed::verify;

    const auto good = verify(newer, key.sign(newer), key.publicKey.toBase64(), QStringLiteral("1.2"));
    ASSERT_TRUE(std::holds_alternative<UpdateFeed::Item>(good));
    const auto& item = std::get<UpdateFeed::Item>(good);
    EXPECT_EQ(item.version, QStringLiteral("1.3.0"));
    EXPECT_EQ(item.url, QUrl(QStringLiteral("https://updates.example/Corvane-x86_64.AppImage")));
    EXPECT_EQ(item.size, 16);

    QByteArray tampered = newer;
    tampered.replace("1.3.0", "1.3.1");
    struct Case {
        const char* name;
        UpdateFeed::Verdict verdict;
        bool refused;
    };
    // The downgrade and plain http feeds carry valid signatures from the right key, so only their
    // content can get them refused: 1.1.9 is older than the running 1.2, and the URL is not https.
    // The last case is neither refused nor offered, because 1.3.0 is already running.
    const Case cases[] = {
        {"tampered body", verify(tampered, key.sign(newer), key.publicKey.toBase64(), "1.2"), true},
        {"wrong key", verify(newer, other.sign(newer), key.publicKey.toBase64(), "1.2"), true},
        {"garbage signature", verify(newer, "not base64 at all", key.publicKey.toBase64(), "1.2"), true},
        {"no key in the build", verify(newer, key.sign(newer), "", "1.2"), true},
        {"downgrade", verify(feed("1.1.9"), key.sign(feed("1.1.9")), key.publicKey.toBase64(), "1.2"), true},
        {"plain http",
         verify(QByteArray(newer).replace("https", "http"),
                key.sign(QByteArray(newer).replace("https", "http")), key.publicKey.toBase64(), "1.2"),
         true},
        {"same version", verify(newer, key.sign(newer), key.publicKey.toBase64(), "1.3.0"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::holds_alternative<UpdateFeed::Refused>(c.verdict), c.refused) << c.name;
        EXPECT_FALSE(std::holds_alternative<UpdateFeed::Item>(c.verdict)) << c.name;
    }
}

TEST(UpdateFeedTest, TheDownloadMustMatchTheAnnouncedDigest) {
    const KeyPair key;
    const QByteArray body = feed("2.0");
    const auto item =
        std::get<UpdateFeed::Item>(UpdateFeed::verify(body, key.sign(body), key.publicKey.toBase64(), "1.0"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(payload);
    // Closing flushes the buffered bytes, which matchesDigest needs because it reads the file by
    // its path.
    file.close();
    EXPECT_TRUE(UpdateFeed::matchesDigest(path, item.sha256));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("!");
    file.close();
    EXPECT_FALSE(UpdateFeed::matchesDigest(path, item.sha256));
    // A file that does not exist counts as a mismatch.
    EXPECT_FALSE(UpdateFeed::matchesDigest(dir.filePath(QStringLiteral("missing")), item.sha256));
}

} // namespace
} // namespace corvane
