#pragma once

#include "kit/models/QuickCommand.h"
#include "quickmenu/QuickMenuLayout.h"

#include <QHash>
#include <QObject>
#include <optional>
#include <vector>

namespace corvane {

// What the quick menu shows. Refilled by the controller at every showing; the view only reads it.
// Each setter signals only a real change, except the language list's toggle and the showing serial,
// which always signal. Threads: GUI thread.
class QuickMenuModel : public QObject {
    Q_OBJECT

public:
    using Target = QuickMenuLayout::Target;

    using QObject::QObject;

    const std::vector<QuickMenu::Row>& rows() const { return m_rows; }
    Language target() const { return m_target; }
    bool isLanguageListOpen() const { return m_isLanguageListOpen; }
    const std::optional<Target>& hovered() const { return m_hovered; }
    const QHash<QuickCommand, QString>& shortcuts() const { return m_shortcuts; }
    int showSerial() const { return m_showSerial; }

    void setRows(const std::vector<QuickMenu::Row>& rows);
    void setTarget(Language target);
    void setLanguageListOpen(bool open);
    void toggleLanguageList();
    void setHovered(const std::optional<Target>& hovered);
    void setShortcuts(const QHash<QuickCommand, QString>& shortcuts);
    void nextShowing();

    QuickMenuLayout layout() const { return QuickMenuLayout(m_rows, m_isLanguageListOpen); }

Q_SIGNALS:
    void changed();
    void hoveredChanged();
    void showSerialChanged();

private:
    std::vector<QuickMenu::Row> m_rows;
    Language m_target = Language::english;
    bool m_isLanguageListOpen = false;
    std::optional<Target> m_hovered;
    QHash<QuickCommand, QString> m_shortcuts;
    int m_showSerial = 0;
};

} // namespace corvane
