/*
 * Turns a caller's label widget into a button that opens a menu. The label becomes a child
 * stretched over the whole widget and lets mouse events through, so presses land on the widget
 * itself. A left press and three keys lead to popup(), which first asks opens(); input that opens
 * nothing goes on to the base class. The menu's colours are computed from the theme palette at
 * construction and again when that palette changes.
 */
#include "designsystem/CorvaneMenu.h"

#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/GlassSurface.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace corvane {

CorvaneMenu::CorvaneMenu(QWidget* label, QWidget* parent) : ThemedWidget(parent), m_label(label) {
    m_label->setParent(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->move(0, 0);
    m_menu = new QMenu(this);
    m_menu->setFont(CorvaneType::font(13));
    m_menu->setPalette(menuPalette(environment().palette));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // The name is copied once, so the label needs its accessible name before it is passed in.
    setAccessibleName(label->accessibleName());
    markMenuButton(this);
}

QPalette CorvaneMenu::menuPalette(const CorvanePalette& palette) {
    // The menu is drawn on a flat opaque colour, so the glass fill is flattened here first and the
    // other colours are then blended onto the result.
    const RGBA base = palette.glassFill.over(GlassSurface::staticBase(palette)).opacity(1);
    const auto on = [&base](const RGBA& colour) { return toQColor(colour.composited(base)); };
    const RGBA highlight = palette.accent.composited(base);
    QPalette colours;
    // Each group is filled in, because a role left unset would keep the application's own colour.
    // Only the text roles differ when disabled: they use the muted colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        colours.setColor(group, QPalette::Window, toQColor(base));
        colours.setColor(group, QPalette::Base, toQColor(base));
        colours.setColor(group, QPalette::AlternateBase, on(palette.hoverFill));
        colours.setColor(group, QPalette::Button, on(palette.controlFill));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(group, role, on(disabled ? palette.textMuted : palette.textPrimary));
        colours.setColor(group, QPalette::Highlight, toQColor(highlight));
        // This text sits on the highlight, not on the base, so it is blended with the highlight
        // first.
        colours.setColor(group, QPalette::HighlightedText, on(palette.primaryButtonText.over(highlight)));
        colours.setColor(group, QPalette::Light, on(palette.glassStrokeBright));
        colours.setColor(group, QPalette::Mid, on(palette.separator));
        colours.setColor(group, QPalette::Dark, on(palette.controlStroke));
        colours.setColor(group, QPalette::Shadow, on(palette.glassShadow));
    }
    return colours;
}

void CorvaneMenu::environmentChanged(const ThemeEnvironment& previous) {
    if (environment().palette != previous.palette)
        m_menu->setPalette(menuPalette(environment().palette));
    if (!opens())
        m_menu->hide(); // a still picture has no open menu
}

bool CorvaneMenu::opens() const {
    return !environment().usesStaticBackdrop;
}

bool CorvaneMenu::popup() {
    if (!opens())
        return false;
    // The menu's top left corner goes to the widget's bottom left: for a widget 24 high, the local
    // point (0, 24). QMenu::popup() does not wait for a choice, so true is returned while the menu
    // is still open.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    return true;
}

QSize CorvaneMenu::sizeHint() const {
    return m_label->sizeHint();
}

void CorvaneMenu::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    // The label is in no layout, so its size has to be carried over by hand at each resize.
    m_label->resize(size());
}

void CorvaneMenu::mousePressEvent(QMouseEvent* event) {
    // The button is tested before popup() is called, so a right or middle press cannot open the
    // menu.
    if (event->button() == Qt::LeftButton && popup())
        return;
    ThemedWidget::mousePressEvent(event);
}

void CorvaneMenu::keyPressEvent(QKeyEvent* event) {
    // The parentheses matter: popup() has an effect and may run only once one of these keys has
    // matched.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Down) &&
        popup())
        return;
    ThemedWidget::keyPressEvent(event);
}

} // namespace corvane
