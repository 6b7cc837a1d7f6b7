/*
 * Decides whether there is a usable telemetry destination and which source supplies it. resolve
 * reads a token and host pair from the environment, then from the build's values, and passes each
 * pair to make, which checks and trims it. An empty result means neither pair passed.
 */
#include "kit/telemetry/TelemetryConfiguration.h"

#include "kit/text/TextRules.h"

namespace corvane {

std::optional<TelemetryConfiguration> TelemetryConfiguration::make(const std::optional<QString>& token,
                                                                   const std::optional<QString>& host) {
    if (!token)
        return std::nullopt;
    const QString trimmedToken = text::trimmed(*token);
    if (trimmedToken.isEmpty() || !host)
        return std::nullopt;
    const QString trimmedHost = text::trimmed(*host);
    // Strict parsing rejects malformed input that QUrl's default tolerant mode would try to
    // repair.
    const QUrl url(trimmedHost, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // The scheme exactly as written: QUrl would lower-case it.
    const qsizetype colon = trimmedHost.indexOf(QLatin1Char(':'));
    if (colon < 0 || QStringView(trimmedHost).left(colon) != u"https")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return TelemetryConfiguration{trimmedToken, url};
}

std::optional<TelemetryConfiguration> TelemetryConfiguration::resolve(const QProcessEnvironment& environment,
                                                                      const QVariantMap& info) {
    const auto fromEnvironment = [&](const char* key) -> std::optional<QString> {
        const QString name = QString::fromLatin1(key);
        if (!environment.contains(name))
            return std::nullopt;
        return environment.value(name);
    };
    // A pair with one half missing or invalid fails as a whole, and both values then come from the
    // build.
    if (auto configuration = make(fromEnvironment(tokenKey), fromEnvironment(hostKey)))
        return configuration;

    const auto fromInfo = [&](const char* key) -> std::optional<QString> {
        const QVariant value = info.value(QString::fromLatin1(key));
        // Checked before toString, which would otherwise turn a number into a text and let it
        // pass.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    return make(fromInfo(tokenInfoKey), fromInfo(hostInfoKey));
}

} // namespace corvane
