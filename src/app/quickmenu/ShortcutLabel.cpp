/*
 * Rewrites a shortcut's text into one uniform label. pretty() strips modifier words from the front
 * one at a time, translates them through modifierName(), and treats whatever remains as the key.
 * Modifiers keep the order they came in, so "CTRL+ALT+space" becomes "Ctrl+Alt+Space".
 */
#include "quickmenu/ShortcutLabel.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::ShortcutLabel {

namespace {

// The French desktop name of a modifier word, or none.
QString modifierName(const QString& word) {
    const QString w = word.toLower();
    if (w == u"ctrl" || w == u"control" || w == u"primary")
        return QStringLiteral("Ctrl");
    if (w == u"alt" || w == u"mod1")
        return QStringLiteral("Alt");
    if (w == u"maj" || w == u"shift")
        return QStringLiteral("Maj");
    if (w == u"super" || w == u"meta" || w == u"logo" || w == u"mod4")
        return QStringLiteral("Super");
    if (w == u"fn")
        return QStringLiteral("Fn");
    // An empty result means "not a modifier" and ends the caller's loop.
    return {};
}

bool isSpaceBar(const QString& key) {
    static const QStringList names{QStringLiteral(" "), QStringLiteral("\u2423"), QStringLiteral("\u23B5"),
                                   QStringLiteral("SPACE")};
    // Upper-casing covers every spelling of the word; the space and the two symbols have no case
    // and pass through unchanged.
    return names.contains(key.toUpper());
}

// First letter of each word upper case, the rest lower case.
QString capitalised(const QString& key) {
    // "PAGE DOWN" becomes "Page Down". Only white space starts a word, so a letter after a hyphen
    // or underscore stays lower case.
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

QString pretty(const QString& keys) {
    // "<Control><Alt>r" and "Ctrl+Alt+R" alike: modifier words first, then the key.
    QString rest = keys;
    QStringList modifiers;
    // Matches one word at the start, in angle brackets (group 1) or followed by a plus (group 2).
    // A final key has neither, so it stays in rest.
    static const QRegularExpression leading(QStringLiteral("^(?:<([A-Za-z0-9]+)>|([A-Za-z0-9]+)\\+)"));
    for (;;) {
        const QRegularExpressionMatch m = leading.match(rest);
        if (!m.hasMatch())
            break;
        const QString name = modifierName(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        // An unknown word is left in rest with all that follows: "Ctrl+Foo+R" yields "Ctrl+Foo+r".
        if (name.isEmpty())
            break;
        // A repeated modifier is listed once but still removed from the text:
        // "<Primary><Control>r" gives "Ctrl+R".
        if (!modifiers.contains(name))
            modifiers << name;
        rest = rest.mid(m.capturedLength());
    }
    // "F5" has no modifier and "Ctrl+" has no key. "Ctrl++" passes, since its second plus remains
    // as the key.
    if (modifiers.isEmpty() || rest.isEmpty())
        return keys;
    const QString key = isSpaceBar(rest)   ? QStringLiteral("Space")
                        : rest.size() == 1 ? rest.toUpper()
                                           : capitalised(rest);
    return (modifiers << key).join(QLatin1Char('+'));
}

} // namespace corvane::ShortcutLabel
