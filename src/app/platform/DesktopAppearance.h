#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace corvane {

// The desktop's light or dark preference: org.freedesktop.appearance color-scheme from the settings
// portal, read once at creation (without blocking) and followed through the portal's SettingChanged
// signal; without a portal, the application palette's lightness. isDark() is cheap enough to call at
// every showing of a surface.
// Threads: GUI thread.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    bool isDark() const;
    // The portal's answer: 0 no preference, 1 dark, 2 light; none before it answered or without a portal.
    std::optional<uint> colorScheme() const { return m_colorScheme; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<uint> m_colorScheme;
};

} // namespace corvane
