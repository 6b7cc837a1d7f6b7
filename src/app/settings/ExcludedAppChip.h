#pragma once

#include "kit/settings/ExcludedApp.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace corvane {

// An excluded application: its name on a capsule, a remove mark while the pointer is over it, and the
// same removal from its context menu and as a named accessibility action ("Ne plus exclure " and the
// name), the ways without a pointer. Assistive technologies see one element, the name, without children.
// Threads: GUI thread.
class ExcludedAppChip : public QWidget {
    Q_OBJECT

public:
    ExcludedAppChip(const ExcludedApp& app, std::function<void()> onRemove, QWidget* parent = nullptr);

    // "Ne plus exclure " followed by the name: the remove button's label, the menu item and the action.
    const QString& removeTitle() const { return m_removeTitle; }
    QPushButton* removeButton() const { return m_remove; }
    void remove() { m_onRemove(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onRemove;
    QString m_removeTitle;
    QPushButton* m_remove;
};

} // namespace corvane
