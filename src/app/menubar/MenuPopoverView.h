#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/learning/ProgressSnapshot.h"
#include "menubar/MenuActions.h"

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane {

class AppSettings;
class FlameIcon;
class ProgressRing;

// The popover's content, 340 pt wide, height by content:
//
//   ┌──────────────── 8 ────────────────┐
//   │ [flame N jours de série] [ring n/g]│  header: streak tile | goal tile
//   │ [Révision du jour …   (Commencer)] │  review banner (button only with due cards)
//   │ [Mise à jour disponible (Installer…)] update banner, only with a pending reminder
//   │ ─────────────────────────────────  │  divider
//   │ Langue cible             Anglais ⇕ │  language row
//   │ Progression                Ctrl+P  │  command rows
//   │ Réglages…                  Ctrl+,  │
//   │ Quitter Corvane            Ctrl+Q  │
//   └────────────────────────────────────┘
//
// It shows what it is given (the progress snapshot, the pending update) and reports choices through
// MenuActions; its one write is the target language into AppSettings. Always drawn with the light
// palette. Threads: GUI thread.
class MenuPopoverView : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 340;
    static constexpr double cornerRadius = 14;

    MenuPopoverView(AppSettings& settings, MenuActions actions, QWidget* parent = nullptr);

    void setSnapshot(const ProgressSnapshot& snapshot);
    // The version of a pending update reminder, or none.
    void setUpdateReminder(const std::optional<QString>& version);
    void setEnvironment(const ThemeEnvironment& environment);
    const ThemeEnvironment& environment() const { return m_environment; }
    // Whether the view paints the popover's surface (its window's own); off where a surface already lies
    // under it, as in a still picture of the popover on the desktop's.
    void setPaintsSurface(bool paints);

    // What a test or the status item may look at.
    bool showsStartButton() const;
    bool showsUpdateBanner() const;
    QString streakText() const;
    QString goalAccessibleName() const;
    double ringFraction() const;

    // Exactly fixedWidth wide, as high as the content laid out at that width (wrapped lines included), so
    // a window sized and placed by its hint fits the popover.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void refresh();

    AppSettings& m_settings;
    MenuActions m_actions;
    ThemeEnvironment m_environment;
    ProgressSnapshot m_snapshot;
    std::optional<QString> m_updateVersion;
    bool m_paintsSurface = true;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace corvane
