#pragma once

#include "designsystem/ThemedWidget.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/SettingsRoute.h"
#include "kit/telemetry/TelemetryJournal.h"
#include "kit/update/UpdateStatus.h"
#include "settings/ModelPane.h"
#include "settings/SettingsActions.h"

#include <QAbstractButton>
#include <QPointer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class DesktopAppearance;
class GlobalShortcuts;

// A sidebar button: the section's tinted symbol tile and title; filled while selected, lighter under
// the pointer. Accessible as a button, "sélectionné" while selected.
class NavButton : public QAbstractButton {
    Q_OBJECT

public:
    NavButton(SettingsSection section, QWidget* parent = nullptr);
    SettingsSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsSection m_section;
    bool m_selected = false;
    bool m_hovered = false;
};

// The settings window's content, 920 × 620, always in the light palette: a sidebar with the search field,
// one button per visible section, the no-match note and the version footer, and the selected section's
// pane, rebuilt on each change of the route. The route outlives the view; the query lives with it.
// A still render (usesStaticBackdrop) shows the search as a static text and the pane without scrolling.
// Threads: GUI thread; everything here belongs to it.
class SettingsView : public ThemedWidget {
    Q_OBJECT

public:
    struct Inputs {
        AppSettings& settings;
        SettingsRoute& route;
        ModelCatalogModel& catalog;
        UpdateStatus& updates;
        TelemetryJournal& journal;
        SettingsActions actions;
        QString version;
        GlobalShortcuts* shortcuts = nullptr; // none: the recorders show their default keys
        RemovalConfirmation confirmRemoval;
        // The desktop's motion setting, followed live; none: never reduced by the desktop.
        const DesktopAppearance* appearance = nullptr;
        // The session lets Corvane see right clicks in other applications (not Wayland): the quick menu works.
        bool seesRightClicks = true;
    };

    static constexpr QSize size{920, 620};

    SettingsView(Inputs inputs, bool usesStaticBackdrop = false, QWidget* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QList<NavButton*> visibleButtons() const;
    QLabel* noMatchNote() const { return m_noMatch; }
    QWidget* pane() const { return m_pane; }
    QLabel* paneTitle() const { return m_paneTitle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildSidebar();
    void refreshSidebar();
    void showSection();
    QWidget* makePane(SettingsSection section);

    Inputs m_inputs;
    bool m_static;
    QString m_query;
    QWidget* m_sidebar = nullptr;
    QLineEdit* m_search = nullptr;
    QList<NavButton*> m_buttons;
    QLabel* m_noMatch = nullptr;
    QWidget* m_paneHolder = nullptr;
    QVBoxLayout* m_paneLayout = nullptr;
    QPointer<QWidget> m_stack; // the section's title over its pane
    QLabel* m_paneTitle = nullptr;
    QWidget* m_pane = nullptr;
};

} // namespace corvane
