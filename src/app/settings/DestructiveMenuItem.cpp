/*
 * Tags an action with a dynamic property and paints tagged entries through a style set on their
 * menu. The style looks the tag up at each paint, so the property is all that links the two.
 */
#include "settings/DestructiveMenuItem.h"

#include "design/CorvanePalette.h"

#include <QAction>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace corvane {

namespace {

constexpr char destructiveMark[] = "corvaneDestructive";

// The application's style, with the marked entries of its menu in the danger colour.
class DestructiveItemStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        // The style option does not carry the action, so the entry is found from the centre of its
        // rectangle.
        if (element == CE_MenuItem && item && menu && !(item->state & State_Selected) &&
            isDestructive(menu->actionAt(item->rect.center()))) {
            // The option is const, so a copy carries the colour, set for each of the three roles
            // the base style may read for text.
            QStyleOptionMenuItem danger(*item);
            const QColor colour = toQColor(CorvanePalette::givre().danger);
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                danger.palette.setColor(role, colour);
            QProxyStyle::drawControl(element, &danger, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void markDestructive(QMenu& menu, QAction* action) {
    action->setProperty(destructiveMark, true);
    // One style serves all the marked entries of a menu, so a second call finds it and keeps it.
    if (!dynamic_cast<DestructiveItemStyle*>(menu.style())) {
        auto* style = new DestructiveItemStyle;
        style->setParent(&menu); // a widget does not own the style it is given
        menu.setStyle(style);
    }
}

bool isDestructive(const QAction* action) {
    // Without the mark the property is an invalid variant, which reads as false.
    return action && action->property(destructiveMark).toBool();
}

} // namespace corvane
