#include "results/ResultBody.h"

#include "results/ResultParts.h"

namespace corvane {

ResultBody::ResultBody(const ThemeEnvironment& theme, QWidget* parent) : ThemedWidget(parent) {
    setEnvironment(theme);
    setLayout(vbox(0));
}

void ResultBody::setTheme(const ThemeEnvironment& theme) {
    setThemeEnvironment(this, theme);
}

void ResultBody::environmentChanged(const ThemeEnvironment&) {
    rebuild();
}

QWidget* ResultBody::newContent(QLayout* layout) {
    auto* content = new QWidget(this);
    content->setLayout(layout);
    return content;
}

void ResultBody::showContent(QWidget* content) {
    delete content_;
    content_ = content;
    layout()->addWidget(content_);
    setThemeEnvironment(content_, environment()); // parts built after the theme was handed down
    // A body not shown yet shows its content with itself, once it has its width: showing it now would lay
    // the content out at a size it never gets.
    if (isVisible())
        content_->show();
}

const ThemeEnvironment& ResultBody::themeOf(const QWidget* widget) {
    return nearestEnvironment(widget);
}

namespace {

const RGBA& role(Ink ink, const CorvanePalette& p) {
    switch (ink) {
    case Ink::textPrimary:
        return p.textPrimary;
    case Ink::textStrong:
        return p.textStrong;
    case Ink::textBody:
        return p.textBody;
    case Ink::textLabel:
        return p.textLabel;
    case Ink::deletionText:
        return p.deletionText;
    case Ink::deletionFill:
        return p.deletionFill;
    case Ink::insertionText:
        return p.insertionText;
    case Ink::insertionFill:
        return p.insertionFill;
    case Ink::focusFill:
        return p.focusFill;
    case Ink::accent:
        return p.accent;
    }
    return p.textBody;
}

} // namespace

QColor inkColour(Ink ink, const CorvanePalette& palette) {
    return toQColor(role(ink, palette));
}

QColor fillColour(const RunFill& fill, const CorvanePalette& palette) {
    const RGBA& upper = role(fill.upper, palette);
    return toQColor(fill.under ? upper.over(role(*fill.under, palette)) : upper);
}

} // namespace corvane
