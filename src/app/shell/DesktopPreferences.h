#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace corvane {

// What the desktop says about its colours and its motion, as its settings portal reports them. Each fact
// stays unknown until the portal gave it; a desktop that gives none leaves the decisions to the
// application palette and to animations on. Plain data, filled by the portal adapter.
struct DesktopPreferences {
    struct Key {
        QString group;
        QString key;
    };
    // The settings read at start and followed: one for each fact below.
    static const QList<Key>& keys();

    // org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light (others: no preference).
    std::optional<uint> colorScheme;
    // org.freedesktop.appearance reduced-motion: 0 no preference, 1 reduced.
    std::optional<uint> reducedMotion;
    // org.gnome.desktop.interface enable-animations.
    std::optional<bool> enableAnimations;
    // org.kde.kdeglobals.KDE AnimationDurationFactor: 0 is no animation. KDE's portal gives it as text.
    std::optional<double> animationFactor;

    // Records one setting as the portal gave it, its variants unwrapped; answers whether it was one of
    // keys(). A value that does not read as its fact's type leaves that fact unknown.
    bool take(const QString& group, const QString& key, const QVariant& value);

    // Whether any of the desktop's motion settings asks for no animation.
    bool disablesAnimations() const;

    bool operator==(const DesktopPreferences&) const = default;
};

} // namespace corvane
