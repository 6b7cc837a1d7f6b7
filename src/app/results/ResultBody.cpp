#include "results/ResultBody.h"

namespace corvane {

ResultBody::ResultBody(ThemeEnvironment theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {}

void ResultBody::setTheme(ThemeEnvironment theme) {
    if (theme == theme_)
        return;
    theme_ = std::move(theme);
    themeChanged();
    update();
}

const ThemeEnvironment& ResultBody::themeOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* body = qobject_cast<const ResultBody*>(w))
            return body->theme_;
    static const ThemeEnvironment fallback;
    return fallback;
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
