#include "quickmenu/ShortcutLabel.h"

#include "kit/text/TextRules.h"

#include <QStringList>

namespace corvane::ShortcutLabel {

namespace {

bool isModifier(QStringView grapheme) {
    // Emoji and text presentation of the same glyph are one modifier.
    if (grapheme.endsWith(u'\uFE0E') || grapheme.endsWith(u'\uFE0F'))
        grapheme.chop(1);
    static const QStringList modifiers{QStringLiteral("\u2303"), QStringLiteral("\u2325"),
                                       QStringLiteral("\u21E7"), QStringLiteral("\u2318"),
                                       QStringLiteral("\U0001F310")};
    return modifiers.contains(grapheme);
}

bool isSpaceBar(const QString& key) {
    static const QStringList names{QStringLiteral(" "), QStringLiteral("\u2423"), QStringLiteral("\u23B5"),
                                   QStringLiteral("SPACE")};
    return names.contains(key.toUpper());
}

// First letter of each word upper case, the rest lower case.
QString capitalised(const QString& key) {
    QString out = key.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            out[i] = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

} // namespace

QString pretty(const QString& displayText) {
    const auto boundaries = text::graphemeBoundaries(displayText);
    qsizetype split = 0;
    qsizetype index = 0;
    while (
        index + 1 < boundaries.size() &&
        isModifier(
            QStringView(displayText).sliced(boundaries[index], boundaries[index + 1] - boundaries[index]))) {
        ++index;
        split = boundaries[index];
    }
    const QString modifiers = displayText.left(split);
    const QString key = displayText.mid(split);
    if (modifiers.isEmpty() || key.isEmpty())
        return displayText;
    if (isSpaceBar(key))
        return modifiers + QStringLiteral(" Space");
    const bool single = boundaries.size() - 1 - index == 1;
    return modifiers + QLatin1Char(' ') + (single ? key : capitalised(key));
}

} // namespace corvane::ShortcutLabel
