#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace corvane {

// The facts this build was made with: its version, the update channel it declares and its analytics
// pair. Compiled in from the CMake options CORVANE_UPDATE_FEED_URL and CORVANE_UPDATE_PUBLIC_KEY
// (empty by default) and the telemetry options.
struct BundleInfo {
    QString version;
    std::optional<QString> feedURL;
    std::optional<QString> publicKey; // base64 of the 32-byte Ed25519 key
    // The AppImage this process runs from ($APPIMAGE), when it runs from one.
    std::optional<QString> appImage;
    // The analytics pair, keyed as the telemetry configuration reads it.
    QVariantMap analytics;

    bool isAssembledApp() const { return appImage.has_value(); }

    // This build's facts, with the AppImage read from the environment.
    static BundleInfo main();
};

} // namespace corvane
