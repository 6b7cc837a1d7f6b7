/*
 * Turns loosely typed portal values into four optional facts and derives from them whether the
 * desktop wants no animation. keys() names the settings to read, and take() routes a value to its
 * fact through a converter that yields nothing when the type does not fit.
 */
#include "shell/DesktopPreferences.h"

#include <cmath>

namespace corvane {

namespace {
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString animationsKey = QStringLiteral("enable-animations");
const QString factorKey = QStringLiteral("AnimationDurationFactor");

// Integer types only. QVariant would also convert booleans and text such as "1" to a number, and
// this test keeps them out of the enumerated settings.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

std::optional<uint> enumValue(const QVariant& value) {
    if (!isNumber(value))
        return std::nullopt;
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<bool> flag(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<double> factor(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0 || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    return number;
}
} // namespace

const QList<DesktopPreferences::Key>& DesktopPreferences::keys() {
    // A key added here also needs its branch in take(), which otherwise answers false for it.
    static const QList<Key> all{{appearance, colorSchemeKey},
                                {appearance, reducedMotionKey},
                                {gnome, animationsKey},
                                {kde, factorKey}};
    return all;
}

// The result speaks of the key, not of the value: a known key with an unreadable value clears the
// earlier fact and still returns true.
bool DesktopPreferences::take(const QString& group, const QString& key, const QVariant& value) {
    if (group == appearance && key == colorSchemeKey)
        colorScheme = enumValue(value);
    else if (group == appearance && key == reducedMotionKey)
        reducedMotion = enumValue(value);
    else if (group == gnome && key == animationsKey)
        enableAnimations = flag(value);
    else if (group == kde && key == factorKey)
        animationFactor = factor(value);
    else
        return false;
    return true;
}

bool DesktopPreferences::disablesAnimations() const {
    // An empty optional equals no value, so unknown facts leave animations on. A factor of 0.5
    // does too; exactly 0 turns them off.
    return reducedMotion == 1u || enableAnimations == false || animationFactor == 0.0;
}

} // namespace corvane
