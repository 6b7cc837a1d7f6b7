/*
 * Keeps the latest desktop preferences and combines them with the user's own settings to answer
 * two questions for the views: dark or light, and full or reduced motion.
 */
#include "shell/DesktopAppearance.h"

#include "design/ThemeEnvironment.h"
#include "kit/settings/AppSettings.h"
#include "shell/PanelPalette.h"

#include <QGuiApplication>

namespace corvane {

DesktopAppearance::DesktopAppearance(QObject* parent) : QObject(parent) {}

void DesktopAppearance::take(const QString& group, const QString& key, const QVariant& value) {
    // The value goes into a copy first, so the result can be compared with the current state: a
    // repeated value or an unknown key leaves m_preferences alone and emits nothing.
    DesktopPreferences next = m_preferences;
    if (!next.take(group, key, value) || next == m_preferences)
        return;
    m_preferences = next;
    Q_EMIT changed();
}

bool DesktopAppearance::isDark() const {
    return desktopIsDark(m_preferences.colorScheme, QGuiApplication::palette());
}

bool reducesMotion(const AppSettings& settings, const DesktopAppearance* desktop) {
    return resolveReducesMotion(desktop && desktop->disablesAnimations(),
                                settings.animationLevel() == AnimationLevel::reduced);
}

const CorvanePalette& surfacePalette(const AppSettings& settings, const DesktopAppearance* desktop) {
    const bool dark = desktop ? desktop->isDark() : desktopIsDark(std::nullopt, QGuiApplication::palette());
    return panelPalette(settings.panelTheme(), dark);
}

} // namespace corvane
