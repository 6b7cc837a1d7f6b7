/*
 * Converts key combinations to the text forms of sway, GNOME and the shortcuts portal, and brings
 * such texts to one form for comparison. The writing side goes through spelled(), which puts
 * modifier names from one table before the key name from xkbKeyName(). The canonical functions
 * work on text alone: they split off the modifiers, merge synonyms, sort them and put the key
 * last.
 */
#include "platform/XkbKeyNames.h"

#include <QStringList>
#include <array>
#include <xkbcommon/xkbcommon.h>

namespace corvane {

namespace {

// One modifier with its spelling in each of the three forms; spelled() picks the column.
struct ModifierName {
    ShortcutModifier modifier;
    const char* sway;
    const char* portal;
    const char* gnome;
};

// Option is Alt, Command is Ctrl and Control is the Super key on this desktop.
constexpr std::array<ModifierName, 4> modifierNames{{
    {ShortcutModifier::control, "Mod4", "LOGO", "<Super>"},
    {ShortcutModifier::command, "Ctrl", "CTRL", "<Control>"},
    {ShortcutModifier::option, "Mod1", "ALT", "<Alt>"},
    {ShortcutModifier::shift, "Shift", "SHIFT", "<Shift>"},
}};

enum class Spelling { sway, portal, gnome };

// Modifiers come out in the order of modifierNames, so equal combinations give equal text.
// Command, option and Space become "Ctrl+Mod1+space" for sway, "CTRL+ALT+space" for the portal and
// "<Control><Alt>space" for GNOME. There is no partial result: a function modifier or a key
// without a name gives none.
std::optional<QString> spelled(const KeyCombination& combination, Spelling spelling) {
    if (combination.modifiers.testFlag(ShortcutModifier::function))
        return std::nullopt;
    const auto key = xkbKeyName(combination.key);
    if (!key)
        return std::nullopt;
    QStringList parts;
    for (const auto& name : modifierNames)
        if (combination.modifiers.testFlag(name.modifier))
            parts << QLatin1String(spelling == Spelling::sway     ? name.sway
                                   : spelling == Spelling::portal ? name.portal
                                                                  : name.gnome);
    parts << *key;
    // GNOME's angle brackets already separate the parts, so only the other two forms need a plus
    // sign.
    return parts.join(spelling == Spelling::gnome ? QString() : QStringLiteral("+"));
}

} // namespace

// Works in two steps: the Qt key is mapped to a keysym, then libxkbcommon names that keysym. Keys
// that are not characters need the explicit cases, since Qt's numbers for them differ from XKB's.
std::optional<QString> xkbKeyName(int qtKey) {
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) {
        // Both sides number the function keys in sequence: F12 is XKB_KEY_F1 + 11.
        keysym = XKB_KEY_F1 + (qtKey - Qt::Key_F1);
    } else {
        switch (qtKey) {
        case Qt::Key_Space:
            keysym = XKB_KEY_space;
            break;
        case Qt::Key_Escape:
            keysym = XKB_KEY_Escape;
            break;
        case Qt::Key_Tab:
            keysym = XKB_KEY_Tab;
            break;
        case Qt::Key_Backspace:
            keysym = XKB_KEY_BackSpace;
            break;
        case Qt::Key_Return:
            keysym = XKB_KEY_Return;
            break;
        case Qt::Key_Enter:
            keysym = XKB_KEY_KP_Enter;
            break;
        case Qt::Key_Insert:
            keysym = XKB_KEY_Insert;
            break;
        case Qt::Key_Delete:
            keysym = XKB_KEY_Delete;
            break;
        case Qt::Key_Pause:
            keysym = XKB_KEY_Pause;
            break;
        case Qt::Key_Print:
            keysym = XKB_KEY_Print;
            break;
        case Qt::Key_Home:
            keysym = XKB_KEY_Home;
            break;
        case Qt::Key_End:
            keysym = XKB_KEY_End;
            break;
        case Qt::Key_Left:
            keysym = XKB_KEY_Left;
            break;
        case Qt::Key_Up:
            keysym = XKB_KEY_Up;
            break;
        case Qt::Key_Right:
            keysym = XKB_KEY_Right;
            break;
        case Qt::Key_Down:
            keysym = XKB_KEY_Down;
            break;
        case Qt::Key_PageUp:
            keysym = XKB_KEY_Prior;
            break;
        case Qt::Key_PageDown:
            keysym = XKB_KEY_Next;
            break;
        // Qt's codes for keys that are not characters start at 0x01000000, so the upper bound
        // keeps them out of the Unicode conversion and they end as NoSymbol. Qt::Key_A, 0x41, is
        // lowered to 0x61 and named "a".
        default:
            // Printable keys: Qt's code is the character's, letters in upper case, while the keysym of the
            // unshifted key is the lower-case one.
            if (qtKey > 0x20 && qtKey < 0x01000000)
                keysym = xkb_utf32_to_keysym(QChar::toLower(char32_t(qtKey)));
        }
    }
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    char name[64];
    // The call returns the length of the name, or a negative value for an invalid keysym.
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return std::nullopt;
    return QString::fromLatin1(name);
}

std::optional<QString> swayKeys(const KeyCombination& combination) {
    return spelled(combination, Spelling::sway);
}

std::optional<QString> portalTrigger(const KeyCombination& combination) {
    return spelled(combination, Spelling::portal);
}

std::optional<QString> gnomeAccelerator(const KeyCombination& combination) {
    return spelled(combination, Spelling::gnome);
}

// "<Primary><Alt>Space" is read as control and alt, sorted, and returned as "<alt><control>space".
// A bare "F5" gives "<>f5": the result is meant for comparing with other results of this function,
// not as an accelerator.
QString canonicalGnomeAccelerator(const QString& accelerator) {
    QStringList modifiers;
    qsizetype at = 0;
    while (at < accelerator.size() && accelerator[at] == QLatin1Char('<')) {
        // An opening bracket that is never closed ends the loop, and the text from there on counts
        // as the key.
        const qsizetype close = accelerator.indexOf(QLatin1Char('>'), at);
        if (close < 0)
            break;
        const QString lower = accelerator.mid(at + 1, close - at - 1).toLower();
        // GTK's synonyms: Primary, Ctrl and Control; Mod1 and Alt; Mod4 and Super.
        if (lower == QLatin1String("primary") || lower == QLatin1String("ctrl") ||
            lower == QLatin1String("control"))
            modifiers << QStringLiteral("control");
        else if (lower == QLatin1String("mod1"))
            modifiers << QStringLiteral("alt");
        else if (lower == QLatin1String("mod4"))
            modifiers << QStringLiteral("super");
        else
            modifiers << lower;
        at = close + 1;
    }
    // Sorting removes the order in which the modifiers were written. Duplicates are dropped after
    // the synonyms are merged, so "<Ctrl><Primary>a" keeps a single control.
    modifiers.sort();
    modifiers.removeDuplicates();
    const QString key = accelerator.mid(at).toLower();
    if (key.isEmpty())
        return {};
    return QLatin1Char('<') + modifiers.join(QStringLiteral("><")) + QStringLiteral(">") + key;
}

// The last part is taken as the key, whatever it is, so a lone "Ctrl" is a key here.
// "mod1+ctrl+Space" becomes "ctrl+mod1+space". Empty parts are skipped, and a text with nothing
// else in it gives an empty result.
QString canonicalSwayKeys(const QString& keys) {
    QStringList parts = keys.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString key = parts.takeLast();
    QStringList modifiers;
    for (const QString& part : parts) {
        const QString lower = part.toLower();
        // sway's own synonyms: Control and Ctrl, Alt and Mod1, Super/Logo and Mod4.
        if (lower == QLatin1String("control") || lower == QLatin1String("ctrl"))
            modifiers << QStringLiteral("ctrl");
        else if (lower == QLatin1String("alt") || lower == QLatin1String("mod1"))
            modifiers << QStringLiteral("mod1");
        else if (lower == QLatin1String("super") || lower == QLatin1String("logo") ||
                 lower == QLatin1String("mod4"))
            modifiers << QStringLiteral("mod4");
        else
            modifiers << lower;
    }
    // Only the modifiers are sorted; the key is appended afterwards so that it stays last.
    modifiers.sort();
    modifiers.removeDuplicates();
    // sway looks keysym names up without regard to case ("Space", "r" for "R").
    modifiers << key.toLower();
    return modifiers.join(QLatin1Char('+'));
}

} // namespace corvane
