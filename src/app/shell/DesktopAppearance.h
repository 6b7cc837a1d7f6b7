#pragma once

#include "design/CorvanePalette.h"
#include "shell/DesktopPreferences.h"

#include <QObject>

namespace corvane {

class AppSettings;

// The desktop's colour scheme and motion preference: one source for every window of the application.
// It holds what the settings portal said (PortalSettings feeds it, at start and at each change); without
// a portal the application palette's lightness tells dark from light, and the desktop asks for no
// reduced motion. Cheap enough to read at every showing or repaint of a surface.
// Threads: GUI thread.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    explicit DesktopAppearance(QObject* parent = nullptr);

    const DesktopPreferences& preferences() const { return m_preferences; }
    // Records one portal setting; changed() follows when it altered a fact.
    void take(const QString& group, const QString& key, const QVariant& value);

    bool isDark() const;
    bool disablesAnimations() const { return m_preferences.disablesAnimations(); }

Q_SIGNALS:
    void changed();

private:
    DesktopPreferences m_preferences;
};

// Whether the views reduce motion: CORVANE_REDUCE_MOTION=1, the app's own animation level, or the
// desktop's setting (none without `desktop`).
bool reducesMotion(const AppSettings& settings, const DesktopAppearance* desktop);

// The palette of the surfaces drawn over other applications (the panel, the quick menu, the reward
// toast): the user's panel theme, "system" following the desktop (without `desktop`, the application
// palette's lightness).
const CorvanePalette& surfacePalette(const AppSettings& settings, const DesktopAppearance* desktop);

} // namespace corvane
