/*
 * Checks how key combinations are displayed, stored as text and built from Qt's modifiers. Display
 * goes through ShortcutKeys and displayText(), storage through storageText() and
 * fromStorageText(), and the two spell a combination differently: the default for translate
 * displays as Ctrl+Alt+Maj+Space but is stored as Ctrl+Alt+Shift+Space. The tests share only
 * constants and a small builder, so they do not depend on the order they run in.
 */
#include "shortcuts/ShortcutKeys.h"

#include "shortcuts/KeyCombination.h"
#include "shortcuts/ShortcutName.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace corvane;
using M = ShortcutModifier;

namespace {
// The names of the Super (control), Alt (option), Shift (shift), Ctrl (command) and Fn (function) keys.
const QString kControl = QStringLiteral("Super");
const QString kOption = QStringLiteral("Alt");
const QString kShift = QStringLiteral("Maj");
const QString kCommand = QStringLiteral("Ctrl");
const QString kGlobe = QStringLiteral("Fn");

// Builds the displayed form directly, without a KeyCombination, so that modifierAdded can be given
// chosen modifier lists.
ShortcutKeys keys(QStringList modifiers, const char* key) {
    return {modifiers, QString::fromUtf8(key)};
}
} // namespace

TEST(ShortcutKeys, NamesFollowTheFixedOrderAndKeysTheirNames) {
    struct Case {
        KeyCombination combination;
        QStringList modifiers;
        QString key;
    };
    // Flags joined with | keep no order of their own, so the expected lists pin the display order:
    // the row with function before shift still expects Maj before Fn.
    const Case cases[] = {
        {{Qt::Key_R, M::option | M::shift}, {kOption, kShift}, "R"},
        {{Qt::Key_K, M::command | M::option | M::control}, {kCommand, kOption, kControl}, "K"},
        {{Qt::Key_Space, M::option}, {kOption}, "Space"},
        {{Qt::Key_F12, M::command}, {kCommand}, "F12"},
        {{Qt::Key_Return, M::option}, {kOption}, QStringLiteral("\u21B5")},
        {{Qt::Key_Tab, M::command}, {kCommand}, QStringLiteral("\u21E5")},
        {{Qt::Key_Backspace, M::command}, {kCommand}, QStringLiteral("\u232B")},
        {{Qt::Key_Left, M::command | M::option}, {kCommand, kOption}, QStringLiteral("\u2190")},
        {{Qt::Key_Down, M::command | M::option}, {kCommand, kOption}, QStringLiteral("\u2193")},
        {{Qt::Key_7, M::function | M::shift}, {kShift, kGlobe}, "7"},
        {{Qt::Key_Eacute, M::option}, {kOption}, QStringLiteral("\u00C9")},
    };
    for (const Case& c : cases) {
        const ShortcutKeys k = ShortcutKeys::from(c.combination);
        // The storage text in the failure message tells which row failed.
        EXPECT_EQ(k.modifiers, c.modifiers) << c.combination.storageText().toStdString();
        EXPECT_EQ(k.key, c.key) << c.combination.storageText().toStdString();
    }
}

// Every key name of the interface is the Linux desktop's: no Mac modifier glyph is left in any of them.
TEST(ShortcutKeys, TheKeyNameTableHasNoMacGlyph) {
    // Matches one of the four glyphs anywhere in a text. The Tab sign U+21E5 is not in the set, so
    // it may still appear.
    const QRegularExpression mac(QStringLiteral("[\u2318\u2325\u2303\u21E7]"));
    QStringList shown;
    // The values 0 to 31 cover each subset of the five lowest flag bits, 0 being no modifier.
    for (int bits = 0; bits < 0x20; ++bits)
        shown << modifierNames(ShortcutModifiers::fromInt(bits));
    // The casts give the list a single element type; Qt::Key and char values mixed would not
    // deduce one.
    for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Tab),
                          int(Qt::Key_Backspace), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up),
                          int(Qt::Key_Down), int(Qt::Key_Escape), int(Qt::Key_F1), int(Qt::Key_Delete),
                          int(Qt::Key_Home), int(Qt::Key_PageUp), int('A'), int('7')})
        shown << KeyCombination{key, M::command | M::option | M::shift | M::control}.displayText();
    for (const QString& text : shown)
        EXPECT_FALSE(mac.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(KeyCombination({Qt::Key_K, M::command | M::option | M::shift | M::control | M::function})
                  .displayText(),
              QStringLiteral("Ctrl+Alt+Maj+Super+Fn+K"));
}

// 'r' is 0x72 while Qt::Key_R is 0x52, so the two arrive as different key codes and must still
// display alike.
TEST(ShortcutKeys, LetterKeysFromALowerCaseRecordingShowUpperCase) {
    // A recorder may hand over the character's own code; the display stays upper case.
    EXPECT_EQ(KeyCombination({'r', M::option}).displayText(), QStringLiteral("Alt+R"));
    EXPECT_EQ(defaultCombination(ShortcutName::translate).displayText(),
              QStringLiteral("Ctrl+Alt+Maj+Space"));
}

TEST(ShortcutKeys, ModifierAddedNamesTheOneExtraGlyph) {
    const ShortcutKeys optionSpace = keys({kOption}, "Space");
    EXPECT_EQ(optionSpace.modifierAdded(keys({kOption, kShift}, "Space")), kShift);
    // Alt is missing from the other side, so this is a different combination and not one modifier
    // more.
    EXPECT_EQ(optionSpace.modifierAdded(keys({kCommand, kShift}, "Space")), std::nullopt);
    EXPECT_EQ(optionSpace.modifierAdded(keys({kOption, kShift}, "R")), std::nullopt);
    // The comparison has a direction: going from Alt+Maj to Alt removes a modifier and gives
    // nothing.
    EXPECT_EQ(keys({kOption, kShift}, "Space").modifierAdded(optionSpace), std::nullopt);
    EXPECT_EQ(optionSpace.modifierAdded(keys({kOption, kShift, kCommand}, "Space")), std::nullopt);
    EXPECT_EQ(optionSpace.modifierAdded(optionSpace), std::nullopt);
}

TEST(KeyCombination, StoredTextRoundTripsAndRejectsWhatItCannotRead) {
    for (const ShortcutName name : allCases<ShortcutName>()) {
        const KeyCombination c = defaultCombination(name);
        EXPECT_EQ(KeyCombination::fromStorageText(c.storageText()), c) << c.storageText().toStdString();
    }
    EXPECT_EQ(defaultCombination(ShortcutName::translate).storageText(),
              QStringLiteral("Ctrl+Alt+Shift+Space"));
    // Qt has no keyboard modifier for Fn, so the stored text has to carry it in addition to what
    // Qt's own modifiers express.
    const KeyCombination withFunction{Qt::Key_F5, M::function | M::command};
    EXPECT_EQ(KeyCombination::fromStorageText(withFunction.storageText()), withFunction);
    const KeyCombination super{Qt::Key_T, M::control};
    EXPECT_EQ(KeyCombination::fromStorageText(super.storageText()), super);
    // In turn: no text, a modifier without a key, an unknown modifier, two combinations in one
    // text, and unknown words. Each must give nullopt, not a partly read combination.
    for (const char* bad : {"", "Alt+", "Hyper+R", "Ctrl+A, Ctrl+B", "nonsense+key"})
        EXPECT_EQ(KeyCombination::fromStorageText(QString::fromUtf8(bad)), std::nullopt) << bad;
}

// The keypad flag only tells where a key sits, so it must leave no trace in the result.
TEST(KeyCombination, RecorderModifiersMapCtrlToCommandAndMetaToControl) {
    const auto c =
        KeyCombination::fromQt(Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier);
    EXPECT_EQ(c.modifiers, M::command | M::control);
}
