/*
 * Checks the shortcut recorder at three depths: the decisions of ShortcutRecording as plain
 * tables, then the widget over a fake grabber that plays a desktop owning the keys, then the
 * widget with no grabber at all. In the widget tests a GlobalShortcuts object sits between the two
 * sides: the recorder shows the binding it finds there and writes recorded or cleared keys back to
 * it. Each of them declares the shortcut before building its recorder. The French texts are
 * compared whole, so a change of wording has to be made here too.
 */
#include "settings/ShortcutRecorder.h"

#include "SettingsFixture.h"
#include "shortcuts/FakeKeyGrabber.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Outcome = ShortcutRecording::Outcome;

// Shift alone does not count as a modifier: Shift+K keeps the recording open like a bare K, and
// Shift+Escape cancels like a bare Escape, while Ctrl+Escape is a combination like any other. A
// modifier pressed by itself, such as Alt arriving with AltModifier, must keep recording too, or
// the recording would end before the main key comes.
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
    // Only the key code is printed on failure, so the three Escape rows look alike there; the
    // expected outcome helps tell them apart.
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutRecording::outcome(c.key, c.modifiers), c.outcome) << c.key;
}

// Where Corvane owns the keys the recorder records and clears; where the desktop owns them it shows the
// desktop's keys and offers a recording only as the preferred keys of a shortcut the desktop lacks.
TEST(ShortcutRecorderTest, WhatTheFaceShowsAndAClickDoesFollowsWhoOwnsTheKeys) {
    using S = ShortcutBinding::State;
    using R = ShortcutBinding::Reason;
    using O = KeyGrabber::KeysOwner;
    using C = ShortcutRecording::Click;
    // In the texts below, command reads as Ctrl and option as Alt, so these keys become
    // "Ctrl+Alt+Space".
    const KeyCombination keys{Qt::Key_Space, ShortcutModifier::command | ShortcutModifier::option};
    const ShortcutBinding bound{S::bound, keys, R::none, {}};
    // The last member is the desktop's own wording of the keys. When it is filled the face shows
    // it as it stands, "Ctrl + Alt + Espace", in place of the text made from the keys.
    const ShortcutBinding desktopBound{S::bound, keys, R::none, QStringLiteral("Ctrl + Alt + Espace")};
    // A binding that failed still carries its keys, which lets the reason name the combination
    // that could not be had.
    const ShortcutBinding held{S::notBound, keys, R::heldElsewhere, {}};
    const ShortcutBinding refused{S::notBound, keys, R::refused, {}};
    const ShortcutBinding pending{S::pending, keys, R::none, {}};
    const QString heldText =
        QStringLiteral("Non défini : Ctrl+Alt+Space est déjà pris par un autre programme");
    const QString refusedText = QStringLiteral("Non défini : le bureau a refusé Ctrl+Alt+Space");
    const QString note = QStringLiteral("À changer dans les réglages de raccourcis du bureau.");
    struct Case {
        const char* name;
        ShortcutBinding binding;
        O owner;
        // When false, the reason is left out and the held shortcut reads just "Non défini", for a
        // place that shows the reason beside the recorder.
        bool showsReason;
        // The members are, in order, the main text, the note, the link's label, a flag and what a
        // click does. The flag is true only in the rows where Corvane owns the keys and a
        // combination exists, even one that is not bound.
        ShortcutRecording::Face face;
    };
    const Case cases[] = {
        {"ours, bound", bound, O::corvane, true, {"Ctrl+Alt+Space", {}, {}, true, C::record}},
        {"ours, held", held, O::corvane, true, {heldText, {}, {}, true, C::record}},
        {"ours, held, reason beside", held, O::corvane, false, {"Non défini", {}, {}, true, C::record}},
        {"ours, none", {}, O::corvane, true, {"Non défini", {}, {}, false, C::record}},
        {"desktop dialog, bound",
         desktopBound,
         O::desktopDialog,
         true,
         {"Ctrl + Alt + Espace", {}, "Modifier", false, C::openDesktopDialog}},
        {"desktop settings, bound",
         desktopBound,
         O::desktopSettings,
         true,
         {"Ctrl + Alt + Espace", note, {}, false, C::nothing}},
        {"desktop asking",
         pending,
         O::desktopDialog,
         true,
         {"Non défini : Ctrl+Alt+Space attend l'accord du bureau", {}, {}, false, C::nothing}},
        {"desktop refused: offer keys again",
         refused,
         O::desktopSettings,
         true,
         {refusedText, {}, {}, false, C::record}},
        {"desktop, none recorded", {}, O::desktopDialog, true, {"Non défini", {}, {}, false, C::record}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutRecording::face(c.binding, c.owner, c.showsReason), c.face) << c.name;
    // The prompt follows the owner as well: typed keys are recorded as the shortcut in one case
    // and only proposed to the desktop in the other.
    EXPECT_EQ(ShortcutRecording::recordingText(O::corvane), QStringLiteral("Tape un raccourci…"));
    EXPECT_EQ(ShortcutRecording::recordingText(O::desktopDialog),
              QStringLiteral("Tape le raccourci à proposer au bureau…"));
}

// Drawn as a person sees it where the desktop owns the keys: its keys whole, the link or the note whole,
// inside the 200-wide face; "Modifier" asks for the desktop's dialog, nothing else does.
TEST(ShortcutRecorderTest, KeysTheDesktopOwnsAreShownWholeAndModifierAsksForItsDialog) {
    using O = KeyGrabber::KeysOwner;
    // Everything is rebuilt for each owner, so the dialog count starts afresh and no binding
    // carries over.
    for (const O owner : {O::desktopDialog, O::desktopSettings}) {
        test::FakeKeyGrabber grabber;
        grabber.answersLater = true;
        grabber.owner = owner;
        grabber.desktopKeys = QStringLiteral("Ctrl + Alt + Espace");
        GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), &grabber);
        shortcuts.declare(ShortcutName::correct);
        // Registering a handler is what asks for the grab, so it has to come before the fake gives
        // its answer. The recorder is built after both and finds the shortcut already bound.
        shortcuts.onKeyUp(ShortcutName::correct, [] {});
        grabber.answer(ShortcutName::correct, KeyGrabber::Result::grabbed);
        ShortcutRecorder recorder(shortcuts, ShortcutName::correct);
        EXPECT_EQ(recorder.shownText(), QStringLiteral("Ctrl + Alt + Espace"));
        EXPECT_EQ(recorder.width(), 200);
        // Measures what the wrapped, centred text needs. The result can be larger than the
        // rectangle passed in when the text overflows, and the check below relies on that.
        const QRectF text =
            QFontMetricsF(recorder.textFont())
                .boundingRect(recorder.textRect(), Qt::AlignCenter | Qt::TextWordWrap, recorder.shownText());
        EXPECT_TRUE(recorder.textRect().contains(text));
        // An empty rectangle means the part is not shown, which holds for the link or the note in
        // each pass, so empty ones are let through.
        for (const QRectF& part : {recorder.textRect(), recorder.linkRect(), recorder.noteRect()})
            EXPECT_TRUE(part.isEmpty() || QRectF(recorder.rect()).contains(part));
        // Comparing two booleans for inequality means "exactly when": the link has an area if the
        // owner is the desktop dialog and none otherwise. The note works the same way for the
        // desktop settings.
        EXPECT_NE(recorder.linkRect().isEmpty(), owner == O::desktopDialog);
        EXPECT_NE(recorder.noteRect().isEmpty(), owner == O::desktopSettings);
        // The link only has to stay clear of the text, while the note has to lie beneath it;
        // touching edges are allowed.
        if (owner == O::desktopDialog)
            EXPECT_FALSE(recorder.textRect().intersects(recorder.linkRect()));
        else
            EXPECT_LE(recorder.textRect().bottom(), recorder.noteRect().top());
        QTest::mouseClick(&recorder, Qt::LeftButton, {}, recorder.rect().center());
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_EQ(grabber.dialogs, owner == O::desktopDialog ? 1 : 0);
        test::renderAt2x(recorder, owner == O::desktopDialog
                                       ? QStringLiteral("settings-recorder-desktop-dialog")
                                       : QStringLiteral("settings-recorder-desktop-settings"));
    }
}

// One recorder goes through all the steps, and each step starts from the state the one before
// left, so their order matters.
TEST(ShortcutRecorderTest, RecordsClearsAndShowsAFailedGrabAsNotSet) {
    // The store is empty, so the first text is the default, Ctrl+Alt+R. With no grabber the keys
    // are still shown as set, because no handler has asked for a grab yet.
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
    // The recorder was built long before the handler was registered, so it has to follow a change
    // of binding by itself.
    EXPECT_EQ(recorder.shownText(),
              QStringLiteral("Non défini : ce bureau ne permet pas de raccourci global"));
    test::renderAt2x(recorder, QStringLiteral("settings-recorder-unavailable"));

    // The reason shows whole, a long combination's too: the recorder keeps its width and grows taller.
    recorder.startRecording();
    // Recording works even though the grab is bound to fail: the new keys are kept and named in
    // the reason, which makes the text longer.
    QTest::keyClick(&recorder, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Stops here if the reason is absent, since a bare "Non défini" would fit easily and the
    // measurements below would prove nothing.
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

    // The rectangle is read only now because the recorder may have grown since it was built.
    // Clearing removes the keys and the reason with them, so the text ends without the colon.
    QTest::mouseClick(&recorder, Qt::LeftButton, {}, recorder.clearRect().center().toPoint());
    EXPECT_FALSE(shortcuts.combination(ShortcutName::rephrase));
    EXPECT_EQ(recorder.shownText(), QStringLiteral("Non défini"));
}

} // namespace
} // namespace corvane
