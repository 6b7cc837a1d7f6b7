#include "shortcuts/ShortcutKeys.h"

#include "shortcuts/KeyCombination.h"
#include "shortcuts/ShortcutName.h"

#include <gtest/gtest.h>

using namespace corvane;
using M = ShortcutModifier;

namespace {
const QString kControl = QStringLiteral("\u2303");
const QString kOption = QStringLiteral("\u2325");
const QString kShift = QStringLiteral("\u21E7");
const QString kCommand = QStringLiteral("\u2318");
const QString kGlobe = QStringLiteral("\U0001F310\uFE0E");

ShortcutKeys keys(QStringList modifiers, const char* key) {
    return {modifiers, QString::fromUtf8(key)};
}
} // namespace

TEST(ShortcutKeys, GlyphsFollowTheFixedOrderAndKeysTheirNames) {
    struct Case {
        KeyCombination combination;
        QStringList modifiers;
        QString key;
    };
    const Case cases[] = {
        {{Qt::Key_R, M::option | M::shift}, {kOption, kShift}, "R"},
        {{Qt::Key_K, M::command | M::option | M::control}, {kControl, kOption, kCommand}, "K"},
        {{Qt::Key_Space, M::option}, {kOption}, "Space"},
        {{Qt::Key_F12, M::command}, {kCommand}, "F12"},
        {{Qt::Key_Return, M::option}, {kOption}, "Return"},
        {{Qt::Key_7, M::function | M::shift}, {kShift, kGlobe}, "7"},
        {{Qt::Key_Eacute, M::option}, {kOption}, QStringLiteral("\u00C9")},
    };
    for (const Case& c : cases) {
        const ShortcutKeys k = ShortcutKeys::from(c.combination);
        EXPECT_EQ(k.modifiers, c.modifiers) << c.combination.storageText().toStdString();
        EXPECT_EQ(k.key, c.key) << c.combination.storageText().toStdString();
    }
}

TEST(ShortcutKeys, LetterKeysFromALowerCaseRecordingShowUpperCase) {
    // A recorder may hand over the character's own code; the display stays upper case.
    EXPECT_EQ(KeyCombination({'r', M::option}).displayText(), kOption + QStringLiteral("R"));
}

TEST(ShortcutKeys, ModifierAddedNamesTheOneExtraGlyph) {
    const ShortcutKeys optionSpace = keys({kOption}, "Space");
    EXPECT_EQ(optionSpace.modifierAdded(keys({kOption, kShift}, "Space")), kShift);
    EXPECT_EQ(optionSpace.modifierAdded(keys({kCommand, kShift}, "Space")), std::nullopt);
    EXPECT_EQ(optionSpace.modifierAdded(keys({kOption, kShift}, "R")), std::nullopt);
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
    const KeyCombination withFunction{Qt::Key_F5, M::function | M::command};
    EXPECT_EQ(KeyCombination::fromStorageText(withFunction.storageText()), withFunction);
    const KeyCombination super{Qt::Key_T, M::control};
    EXPECT_EQ(KeyCombination::fromStorageText(super.storageText()), super);
    for (const char* bad : {"", "Alt+", "Hyper+R", "Ctrl+A, Ctrl+B", "nonsense+key"})
        EXPECT_EQ(KeyCombination::fromStorageText(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(KeyCombination, RecorderModifiersMapCtrlToCommandAndMetaToControl) {
    const auto c =
        KeyCombination::fromQt(Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier);
    EXPECT_EQ(c.modifiers, M::command | M::control);
}
