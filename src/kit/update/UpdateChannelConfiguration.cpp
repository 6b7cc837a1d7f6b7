/*
 * Reduces the build's declarations to one of four kinds and words that kind as a status line. The
 * tests run in the order feed, application form, key, and the first that fails decides the kind.
 */
#include "kit/update/UpdateChannelConfiguration.h"

namespace corvane {

namespace {

// Folds absent and blank into one case: " x " gives "x", while " " gives none.
std::optional<QString> nonBlank(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

UpdateChannelConfiguration UpdateChannelConfiguration::make(bool isAssembledApp,
                                                            const std::optional<QString>& feedURL,
                                                            const std::optional<QString>& publicKey) {
    const std::optional<QString> feed = nonBlank(feedURL);
    if (!feed)
        return notDeclared();
    if (!isAssembledApp)
        return notAnApp(*feed);
    // The key counts only as present or blank; its content is not examined here.
    if (nonBlank(publicKey))
        return ready(*feed);
    return missingKey(*feed);
}

QString UpdateChannelConfiguration::summary() const {
    const QString feedName = QString::fromLatin1(feedKey);
    switch (m_kind) {
    case Kind::notDeclared:
        return QStringLiteral("off (no ") + feedName + QStringLiteral(" in this bundle)");
    case Kind::notAnApp:
        return QStringLiteral("off (not an assembled .app) — feed ") + m_feed;
    case Kind::missingKey:
        return QStringLiteral("BROKEN (") + feedName + QStringLiteral(" without ") +
               QString::fromLatin1(publicKeyKey) + QStringLiteral(": no update could be verified) — feed ") +
               m_feed;
    case Kind::ready:
        return QStringLiteral("feed ") + m_feed;
    }
    // Reached only if m_kind holds no listed value. Without a default case, compilers can warn
    // about a kind left out of the switch.
    return {};
}

} // namespace corvane
