#pragma once

#include <QString>
#include <functional>

class QHBoxLayout;
class QWidget;

namespace corvane {

// A button of a panel card's footer: the primary gradient or the secondary look, an optional key cap after
// the title, dimmed and inert when disabled.
struct PanelButton {
    QString title;
    QString key; // empty: no key cap
    bool isPrimary = false;
    bool isEnabled = true;
    std::function<void()> call; // none: nothing happens on a click
};

// Appends the buttons to the row, in order, each reporting its click to its call.
void addPanelButtons(QHBoxLayout* row, const QList<PanelButton>& buttons, QWidget* parent);

} // namespace corvane
