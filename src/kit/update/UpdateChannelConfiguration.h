#pragma once

#include <QString>
#include <optional>

namespace corvane {

// Whether this build has a usable update channel, from three facts of the build: whether it runs as an
// assembled application (an AppImage), the declared feed address and the declared public signing key.
// The key itself is never kept. A plain value.
class UpdateChannelConfiguration {
public:
    enum class Kind { notDeclared, notAnApp, missingKey, ready };

    // The names under which the build declares the feed address and the public signing key.
    static constexpr const char* feedKey = "CorvaneUpdateFeedURL";
    static constexpr const char* publicKeyKey = "CorvaneUpdatePublicEDKey";

    // Feed and key are trimmed of white space at both ends; a blank value counts as none. A feed of a
    // program that is not an assembled application gives notAnApp whatever the key.
    static UpdateChannelConfiguration make(bool isAssembledApp, const std::optional<QString>& feedURL,
                                           const std::optional<QString>& publicKey);

    static UpdateChannelConfiguration notDeclared() { return {Kind::notDeclared, {}}; }
    static UpdateChannelConfiguration notAnApp(const QString& feed) { return {Kind::notAnApp, feed}; }
    static UpdateChannelConfiguration missingKey(const QString& feed) { return {Kind::missingKey, feed}; }
    static UpdateChannelConfiguration ready(const QString& feed) { return {Kind::ready, feed}; }

    Kind kind() const { return m_kind; }
    // The trimmed feed address; empty for notDeclared.
    const QString& feed() const { return m_feed; }
    bool isReady() const { return m_kind == Kind::ready; }
    bool isBroken() const { return m_kind == Kind::missingKey; }

    // One English line for the self-test and the log.
    QString summary() const;

    bool operator==(const UpdateChannelConfiguration&) const = default;

private:
    UpdateChannelConfiguration(Kind kind, QString feed) : m_kind(kind), m_feed(std::move(feed)) {}

    Kind m_kind;
    QString m_feed;
};

} // namespace corvane
