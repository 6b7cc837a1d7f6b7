/*
 * Checks how replace() writes a new text over a selection that was captured or adopted. When the
 * element refuses the accessibility write, the service pastes through a borrowed clipboard; a
 * write with another outcome is not followed by a paste. Each test gets its selection from
 * capture() or adopt(), arranges the fakes for one outcome and runs replace() through failure(),
 * which gives nullopt on success. The result is then read from the fakes' records of writes,
 * pastes, activations and pauses. These records grow over a whole test, so counts after a second
 * replace() include the first.
 */
#include "../support/LogCapture.h"
#include "ServiceHarness.h"

using namespace corvane;
using namespace corvane::testing;
using Kind = CorvaneError::Kind;

namespace {
// Contents of a newly built fake, which a harness also starts with: a clipboard equal to this was
// either left alone or given back.
const ClipboardSnapshot usersClipboard = FakeClipboard().contents;

// A selection already captured from an element, ready to be replaced. The member order matters:
// element is initialised from h, so h has to be declared before it.
struct AccessibilityCase {
    ServiceHarness h;
    std::shared_ptr<FakeTextElement> element = h.focusElement();
    CapturedSelection selection;

    AccessibilityCase() {
        element->selected = QStringLiteral("Il fait beau");
        element->text = QStringLiteral("Dehors, Il fait beau.");
        // Offset and length: "Dehors, " takes 8 characters and "Il fait beau" takes 12.
        element->range = TextRange{8, 12};
        selection = value(outcome(h.service.capture(true, true)));
        // Drops what the capture recorded, so that a test sees only the limits used by its own
        // replace().
        h.focus->limits.clear();
    }
};
} // namespace

TEST(Replace, WritesThroughAccessibilityWhenTheSelectionIsUnchanged) {
    // The element reports the captured text, or no selected text at all at write time.
    for (bool stillReported : {true, false}) {
        AccessibilityCase c;
        if (!stillReported)
            c.element->selected.reset();
        EXPECT_EQ(failure(c.h.service.replace(c.selection, QStringLiteral("Il fait très beau"))),
                  std::nullopt);
        EXPECT_EQ(c.element->writes, QStringList{QStringLiteral("Il fait très beau")});
        EXPECT_EQ(c.h.focus->limits, QList<double>{1.0});
        EXPECT_EQ(c.h.keyboard->pastes, 0);
    }
}

TEST(Replace, RefusesWhenTheUserSelectedSomethingElse) {
    AccessibilityCase c;
    // "Dehors" is in the same field but is not the captured "Il fait beau". A reported selection
    // that differs stops the write, whereas one that is not reported at all lets it go on.
    c.element->selected = QStringLiteral("Dehors");
    EXPECT_EQ(failure(c.h.service.replace(c.selection, QStringLiteral("x")))->kind(),
              Kind::replacementFailed);
    EXPECT_TRUE(c.element->writes.isEmpty());
    EXPECT_EQ(c.h.keyboard->pastes, 0);
}

TEST(Replace, PastesWhenTheAccessibilityWriteIsRefused) {
    struct Case {
        const char* name;
        std::optional<QString> valueAfterPaste; // nullopt: the value cannot be read
        bool succeeds;
        int valueReads;
    };
    const Case cases[] = {
        {"value unreadable", std::nullopt, true, 2},
        {"value changed", QStringLiteral("Dehors, Il fait très beau."), true, 2},
        {"value unchanged, still the old words", QStringLiteral("Dehors, Il fait beau."), false, 6},
    };
    for (const Case& k : cases) {
        AccessibilityCase c;
        c.element->writeOutcome = WriteOutcome::refused;
        if (!k.valueAfterPaste)
            c.element->text.reset();
        c.h.keyboard->onPaste = [&] { c.element->text = k.valueAfterPaste; };

        const auto error = failure(c.h.service.replace(c.selection, QStringLiteral("Il fait très beau")));
        // An unreadable value counts as success, since nothing shows that the paste failed; only a
        // value seen to be unchanged is an error.
        EXPECT_EQ(!error, k.succeeds) << k.name;
        EXPECT_EQ(c.h.keyboard->pastes, 1) << k.name;
        EXPECT_EQ(c.element->valueReads, k.valueReads) << k.name;
        // Two reads come without a 0.1 s pause and each further read has one: 2 reads give 0
        // pauses, while the unchanged value is read 6 times with 4 pauses before the paste is held
        // to have failed.
        EXPECT_EQ(c.h.pausesOf(0.1).size(), k.valueReads - 2) << k.name;
        // The borrowed clipboard came back after a quarter of a second, marked transient meanwhile.
        EXPECT_EQ(c.h.clipboard->transientWrites, QStringList{QStringLiteral("Il fait très beau")}) << k.name;
        EXPECT_EQ(c.h.clipboard->contents, usersClipboard) << k.name;
        EXPECT_EQ(c.h.pausesOf(0.25).size(), 1) << k.name;
        // The application was brought forward first.
        EXPECT_EQ(c.h.focus->activated.size(), 1) << k.name;
    }
}

// No answer (the text may have changed) or a write undone (the text is as it was, and the field has shown
// it cannot take the new one): a paste would write a second time, or fail the same way.
TEST(Replace, AWriteWithNoAnswerOrUndoneIsNeverFollowedByAPaste) {
    for (const WriteOutcome outcome : {WriteOutcome::unknown, WriteOutcome::undone}) {
        AccessibilityCase c;
        c.element->writeOutcome = outcome;
        EXPECT_EQ(failure(c.h.service.replace(c.selection, QStringLiteral("Il fait très beau")))->kind(),
                  Kind::replacementFailed);
        EXPECT_EQ(c.h.keyboard->pastes, 0);
        // Bringing the application forward belongs to the paste, so an empty list shows that the
        // paste was not even begun.
        EXPECT_TRUE(c.h.focus->activated.isEmpty());
        EXPECT_EQ(c.h.clipboard->contents, usersClipboard);
    }
}

// A text the bus or the clipboard would cut at a NUL never reaches the element nor the clipboard.
TEST(Replace, ATextHoldingARejectedCharacterIsNeverWrittenNorPasted) {
    AccessibilityCase c;
    c.element->writeOutcome = WriteOutcome::refused;
    // 13 characters with the NUL at index 7: cut there, the text would arrive as "Il fait" and
    // lose " beau".
    const QString result = QStringLiteral("Il fait") + QChar(u'\0') + QStringLiteral(" beau");
    EXPECT_EQ(failure(c.h.service.replace(c.selection, result))->kind(), Kind::replacementFailed);
    EXPECT_TRUE(c.element->writes.isEmpty());
    EXPECT_EQ(c.h.keyboard->pastes, 0);
    EXPECT_EQ(c.h.clipboard->contents, usersClipboard);
}

TEST(Replace, NothingIsPastedOnceTheCallerGaveUp) {
    // The caller gives up while the paste waits for the application to come forward.
    AccessibilityCase c;
    c.element->writeOutcome = WriteOutcome::refused;
    // The harness's pause does not suspend here, so this hook is the way to act in the middle of
    // replace(). The id is abandoned before the pause returns, and the paste has to notice it
    // afterwards.
    c.h.onPause = [&] { c.h.service.abandonReplace(c.selection.id); };
    EXPECT_EQ(failure(c.h.service.replace(c.selection, QStringLiteral("Il fait très beau")))->kind(),
              Kind::replacementFailed);
    EXPECT_EQ(c.h.keyboard->pastes, 0);
    EXPECT_EQ(c.h.clipboard->contents, usersClipboard);

    // Giving up on a write that has ended leaves the next one alone.
    c.h.onPause = [] {};
    // The same selection, hence the same id, is used again: an abandonment kept after the first
    // replace() ended would stop this one too.
    c.h.keyboard->onPaste = [&] { c.element->text = QStringLiteral("Dehors, Il fait très beau."); };
    EXPECT_EQ(failure(c.h.service.replace(c.selection, QStringLiteral("Il fait très beau"))), std::nullopt);
    EXPECT_EQ(c.h.keyboard->pastes, 1);
}

TEST(Replace, FailuresAreLoggedAsErrors) {
    struct Case {
        const char* name;
        std::function<void(AccessibilityCase&)> arrange;
        QString line;
    };
    const Case cases[] = {
        {"selection moved", [](AccessibilityCase& c) { c.element->selected = QStringLiteral("Dehors"); },
         QStringLiteral("access/critical: The selection moved since it was read: nothing written")},
        {"application stays behind",
         [](AccessibilityCase& c) {
             c.element->writeOutcome = WriteOutcome::refused;
             // An activation that does nothing leaves process 7 in front, while the selection came
             // from process 42.
             c.h.focus->onActivate = [](const FrontmostApp&) {};
             c.h.focus->front = FrontmostApp{QStringLiteral("Other"), QStringLiteral("other"), 7, 9};
         },
         QStringLiteral("access/critical: The app the text came from did not come forward: nothing pasted")},
        {"paste changed nothing",
         [](AccessibilityCase& c) { c.element->writeOutcome = WriteOutcome::refused; },
         QStringLiteral("access/critical: Neither the Accessibility write nor the paste changed the text")},
    };
    for (const Case& k : cases) {
        AccessibilityCase c;
        k.arrange(c);
        LogCapture log;
        EXPECT_TRUE(failure(c.h.service.replace(c.selection, QStringLiteral("x")))) << k.name;
        EXPECT_TRUE(log.lines().contains(k.line)) << k.name << ": " << log.lines().join(u'|').toStdString();
    }
}

// Checks the rule for a paste that had no effect. True needs both values readable, equal to each
// other, containing the captured words and not containing the pasted ones. Anything less is no
// proof of failure and gives false. Differences in spacing are ignored, and canonically equal
// spellings count as the same.
TEST(Replace, PasteTest) {
    struct Case {
        const char* name;
        std::optional<QString> before, after;
        QString selected, pasted;
        bool changedNothing;
    };
    // The double space and the line break matter: "fait beau" is found only when a run of white
    // space counts as one space. In the same way "beau.  Oui" is found, so the new text was
    // already there and an unchanged value proves nothing.
    const QString v = QStringLiteral("Il  fait\nbeau. Oui");
    const Case cases[] = {
        {"unchanged, old words only", v, v, QStringLiteral("fait beau"), QStringLiteral("fait chaud"), true},
        {"spacing differs from the capture", v, v, QStringLiteral("Il fait\n  beau."), QStringLiteral("x"),
         true},
        {"already holds the new text", v, v, QStringLiteral("fait beau"), QStringLiteral("beau.  Oui"),
         false},
        {"value changed", v, v + u'!', QStringLiteral("fait beau"), QStringLiteral("x"), false},
        {"before unreadable", std::nullopt, v, QStringLiteral("fait beau"), QStringLiteral("x"), false},
        {"after unreadable", v, std::nullopt, QStringLiteral("fait beau"), QStringLiteral("x"), false},
        {"whitespace-only capture", v, v, QStringLiteral(" \n "), QStringLiteral("x"), false},
        {"canonically equal values", QStringLiteral("cafe\u0301 noir"), QStringLiteral("café noir"),
         QStringLiteral("café"), QStringLiteral("thé"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtspiSelectionService::pasteChangedNothing(c.before, c.after, c.selected, c.pasted),
                  c.changedNothing)
            << c.name;
}

TEST(Paste, ClipboardCapturesAndAdoptedTextsArePasted) {
    ServiceHarness h;
    h.focusElement();
    h.keyboard->onCopy = [&] { h.clipboard->put(QStringLiteral("copié")); };
    const CapturedSelection copied = value(outcome(h.service.capture(true, true)));
    h.focus->front = FrontmostApp{QStringLiteral("Other"), QStringLiteral("other"), 7, 9};

    EXPECT_EQ(failure(h.service.replace(copied, QStringLiteral("nouveau"))), std::nullopt);
    EXPECT_EQ(h.focus->activated.size(), 1);
    EXPECT_EQ(h.focus->activated[0].processID, 42);
    EXPECT_EQ(h.keyboard->pastes, 1);
    // The copy and the paste both borrowed the clipboard, and both gave it back.
    EXPECT_EQ(h.clipboard->contents, usersClipboard);

    // Adopted with no application in front: pasted into whatever is in front, with no activation.
    h.focus->front.reset();
    const CapturedSelection adopted = h.service.adopt(QStringLiteral("  "));
    EXPECT_EQ(adopted.appName, std::nullopt);
    EXPECT_EQ(adopted.bundleID, std::nullopt);
    EXPECT_TRUE(adopted.isEditable);
    EXPECT_EQ(failure(h.service.replace(adopted, QStringLiteral("texte"))), std::nullopt);
    EXPECT_EQ(h.focus->activated.size(), 1);
    EXPECT_EQ(h.keyboard->pastes, 2);
}

TEST(Paste, NothingIsPastedWhereItWouldBeUnsafeOrLost) {
    struct Case {
        const char* name;
        std::function<void(ServiceHarness&)> arrange;
    };
    const Case cases[] = {
        {"application stays behind",
         [](ServiceHarness& h) { h.focus->onActivate = [](const FrontmostApp&) {}; }},
        {"terminal emulator", [](ServiceHarness& h) { h.focus->front->bundleID = QStringLiteral("kitty"); }},
        {"modifiers never released", [](ServiceHarness& h) { h.keyboard->heldFor = 1000; }},
    };
    for (const Case& c : cases) {
        ServiceHarness h;
        // Comes before adopt(), which notes the application in front: the terminal's identifier
        // has to be in place by then to belong to the selection.
        c.arrange(h);
        const CapturedSelection adopted = h.service.adopt(QStringLiteral("texte"));
        h.focus->front = FrontmostApp{QStringLiteral("Other"), QStringLiteral("other"), 7, 9};
        EXPECT_EQ(failure(h.service.replace(adopted, QStringLiteral("nouveau")))->kind(),
                  Kind::replacementFailed)
            << c.name;
        EXPECT_EQ(h.keyboard->pastes, 0) << c.name;
        // No transient write means that the refusal came before the clipboard was borrowed, which
        // says more than finding its contents unchanged.
        EXPECT_TRUE(h.clipboard->transientWrites.isEmpty()) << c.name;
        EXPECT_EQ(h.clipboard->contents, usersClipboard) << c.name;
    }
}

TEST(Paste, AClipboardChangedByAnotherProgramIsLeftAlone) {
    ServiceHarness h;
    const CapturedSelection adopted = h.service.adopt(QStringLiteral("texte"));
    h.onPause = [&] {
        // True only in a pause between the paste and the giving back of the clipboard, which is
        // when another program's write has to win.
        if (h.keyboard->pastes == 1 && h.clipboard->transientWrites.size() == 1 && !h.clipboard->restores)
            h.clipboard->put(QStringLiteral("gestionnaire"));
    };
    EXPECT_EQ(failure(h.service.replace(adopted, QStringLiteral("nouveau"))), std::nullopt);
    EXPECT_EQ(h.clipboard->string(), QStringLiteral("gestionnaire"));
    EXPECT_EQ(h.clipboard->restores, 0);
}

TEST(Copy, LeavesTheTextOnTheClipboard) {
    ServiceHarness h;
    h.service.copy(QStringLiteral("à garder"));
    EXPECT_EQ(h.clipboard->string(), QStringLiteral("à garder"));
    // A plain write, unlike the transient one of a paste: this text is meant to stay.
    EXPECT_EQ(h.clipboard->plainWrites, QStringList{QStringLiteral("à garder")});
    EXPECT_TRUE(h.clipboard->transientWrites.isEmpty());
}
