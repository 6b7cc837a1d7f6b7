#include "settings/ShortcutRecorder.h"

#include "SettingsFixture.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Outcome = ShortcutRecording::Outcome;

TEST(ShortcutRecorderTest, KeysNeedAModifierAndEscapeCancels) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Outcome outcome;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, Outcome::cancel},
        {Qt::Key_Escape, Qt::ShiftModifier, Outcome::cancel},
        {Qt::Key_Escape, Qt::ControlModifier, Outcome::record},
        {Qt::Key_K, Qt::NoModifier, Outcome::keepRecording},
        {Qt::Key_K, Qt::ShiftModifier, Outcome::keepRecording},
        {Qt::Key_Alt, Qt::AltModifier, Outcome::keepRecording},
        {Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier, Outcome::keepRecording},
        {Qt::Key_Space, Qt::AltModifier, Outcome::record},
        {Qt::Key_R, Qt::MetaModifier | Qt::ShiftModifier, Outcome::record},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutRecording::outcome(c.key, c.modifiers), c.outcome) << c.key;
}

TEST(ShortcutRecorderTest, RecordsClearsAndShowsAFailedGrabAsNotSet) {
    GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), nullptr);
    shortcuts.declare(ShortcutName::rephrase);
    ShortcutRecorder recorder(shortcuts, ShortcutName::rephrase);
    EXPECT_EQ(recorder.width(), 200);
    EXPECT_EQ(recorder.shownText(), QStringLiteral("Ctrl+Alt+R"));

    recorder.startRecording();
    EXPECT_EQ(recorder.shownText(), QStringLiteral("Tape un raccourci…"));
    test::renderAt2x(recorder, QStringLiteral("settings-recorder-recording"));
    QTest::keyClick(&recorder, Qt::Key_K);
    EXPECT_TRUE(recorder.isRecording()) << "a key without modifier waits";
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(shortcuts.combination(ShortcutName::rephrase)->storageText(), QStringLiteral("Ctrl+Alt+K"));

    recorder.startRecording();
    QTest::keyClick(&recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(shortcuts.combination(ShortcutName::rephrase)->storageText(), QStringLiteral("Ctrl+Alt+K"));

    // Without an X server nothing can be grabbed once a handler asks for it: shown as not set, with why.
    shortcuts.onKeyUp(ShortcutName::rephrase, [] {});
    EXPECT_EQ(recorder.shownText(),
              QStringLiteral("Non défini : ce bureau ne permet pas de raccourci global"));
    test::renderAt2x(recorder, QStringLiteral("settings-recorder-unavailable"));

    // The reason shows whole, a long combination's too: the recorder keeps its width and grows taller.
    recorder.startRecording();
    QTest::keyClick(&recorder, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(recorder.shownText().startsWith(u"Non défini : ")) << recorder.shownText().toStdString();
    const QRectF room = recorder.textRect();
    const QRectF needed = QFontMetricsF(recorder.textFont())
                              .boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, recorder.shownText());
    EXPECT_TRUE(room.contains(needed))
        << recorder.shownText().toStdString() << " needs " << needed.width() << "×" << needed.height()
        << " of " << room.width() << "×" << room.height();
    EXPECT_TRUE(QRectF(recorder.rect()).contains(room));
    EXPECT_EQ(recorder.width(), 200);
    EXPECT_TRUE(QRectF(recorder.rect()).contains(recorder.clearRect()));
    test::renderAt2x(recorder, QStringLiteral("settings-recorder-unavailable-long"));

    QTest::mouseClick(&recorder, Qt::LeftButton, {}, recorder.clearRect().center().toPoint());
    EXPECT_FALSE(shortcuts.combination(ShortcutName::rephrase));
    EXPECT_EQ(recorder.shownText(), QStringLiteral("Non défini"));
}

} // namespace
} // namespace corvane
