/*
 * Builds one button widget per description, primary or secondary, and appends it to the row.
 */
#include "panel/PanelButtons.h"

#include "designsystem/ActionButtons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace corvane {

namespace {
constexpr double dimmedOpacity = 0.42;
} // namespace

void addPanelButtons(QHBoxLayout* row, const QList<PanelButton>& buttons, QWidget* parent) {
    for (const PanelButton& button : buttons) {
        ActionButtonSpec spec;
        spec.title = button.title;
        if (!button.key.isEmpty())
            spec.keyHint = button.key;
        // The primary look gets 2 more on each side than the secondary one.
        spec.horizontalPadding = button.isPrimary ? 14 : 12;
        PressableButton* widget = button.isPrimary
                                      ? static_cast<PressableButton*>(new PrimaryActionButton(spec, parent))
                                      : new SecondaryActionButton(spec, parent);
        widget->setEnabled(button.isEnabled);
        if (!button.isEnabled) {
            auto* dim = new QGraphicsOpacityEffect(widget);
            // The opacity applies to the whole widget, key cap included.
            dim->setOpacity(dimmedOpacity);
            widget->setGraphicsEffect(dim);
        }
        // An empty call is not connected, since invoking it would throw. The connection keeps its
        // own copy, so the list may go once the row is built.
        if (button.call)
            QObject::connect(widget, &QAbstractButton::clicked, widget, [call = button.call] { call(); });
        row->addWidget(widget);
    }
}

} // namespace corvane
