/*
 * Runs the capture service against scripted focus, clipboard and keyboard ports and checks which
 * route yields the text: the accessibility selection, the sentence around the caret, a synthetic
 * copy, or a terminal's primary selection. A test sets the fakes' answers first, waits for the
 * capture through outcome(), then reads the fakes' call logs, so a route that should stay unused
 * shows up as a count of zero. A captured selection is later handed back to frames() or replace(),
 * which depend on what the service remembered about it. Pauses and time limits are logged by the
 * harness, and the tests compare them with exact values.
 */
#include "ServiceHarness.h"

using namespace corvane;
using namespace corvane::testing;
using Kind = CorvaneError::Kind;

namespace {
// A fresh fake's contents, in plain text and HTML. Equality with it shows that a capture gave back
// both formats, since a copy made through put() leaves plain text alone.
const ClipboardSnapshot usersClipboard = FakeClipboard().contents;
}

// The checks run in a fixed order: trust, then the front application, then the focused element.
// The two zero counts show that a failed check stops the capture before the next port is asked.
TEST(Capture, UntrustedOrNoFrontApplicationFailsBeforeReading) {
    ServiceHarness h;
    h.focus->trusted = false;
    EXPECT_EQ(errorKind(outcome(h.service.capture(true, true))), Kind::accessibilityDenied);
    EXPECT_EQ(h.focus->frontmostCalls, 0);

    h.focus->trusted = true;
    h.focus->front.reset();
    // A missing front application is reported like an empty selection, not as a permission
    // problem, because trust was granted here.
    EXPECT_EQ(errorKind(outcome(h.service.capture(true, true))), Kind::emptySelection);
    EXPECT_EQ(h.focus->focusedCalls, 0);
}

TEST(Capture, ReadsTheSelectionThroughAccessibility) {
    ServiceHarness h;
    auto element = h.focusElement();
    element->selected = QStringLiteral("Ça marche très bien 👍🏽");
    element->range = TextRange{4, 22};
    element->selectionRect = QRectF(10, 20, 0, 16); // a caret-wide rectangle is kept
    element->readOnly = true;

    const CapturedSelection selection = value(outcome(h.service.capture(true, true)));
    EXPECT_EQ(selection.text, element->selected);
    EXPECT_EQ(selection.appName, QStringLiteral("Editor"));
    EXPECT_EQ(selection.bundleID, QStringLiteral("editor"));
    EXPECT_EQ(selection.anchor, QRectF(10, 20, 0, 16));
    // Follows from readOnly above. The text can still be captured, but it is marked as not to be
    // written back.
    EXPECT_FALSE(selection.isEditable);
    EXPECT_FALSE(selection.isExpandedFromCaret);
    // One entry means that all the reads shared a single limit of one second.
    EXPECT_EQ(h.focus->limits, QList<double>{1.0});
    EXPECT_EQ(h.keyboard->copies, 0);
    // The selection has text, so no expansion takes place and the user's selection in the element
    // stays as it was, although expansion was allowed.
    EXPECT_TRUE(element->selectCalls.isEmpty());
}

TEST(Capture, SecureFieldsAreRefusedOnlyWhenAsked) {
    ServiceHarness h;
    auto element = h.focusElement();
    element->secure = true;
    element->selected = QStringLiteral("hunter2");
    EXPECT_EQ(errorKind(outcome(h.service.capture(true, true))), Kind::secureField);
    // The second argument decides here: with false, the text that a secure field does expose is
    // returned like any other.
    EXPECT_EQ(value(outcome(h.service.capture(true, false))).text, QStringLiteral("hunter2"));

    // A password field that keeps its text to itself is never copied from, whatever the setting.
    element->selected.reset();
    // An absent selection would normally lead to the copy route, as in
    // FallsBackToACopyAndGivesTheClipboardBack. The secure flag has to stop that for both values
    // of the setting.
    for (bool ignoring : {true, false}) {
        EXPECT_EQ(errorKind(outcome(h.service.capture(true, ignoring))), Kind::secureField) << ignoring;
        EXPECT_EQ(h.keyboard->copies, 0) << ignoring;
    }
}

TEST(Capture, ExpandsABlankSelectionToTheSentenceUnderTheCaret) {
    ServiceHarness h;
    auto element = h.focusElement();
    // Present but blank, which differs from an absent value: blank means the element did answer
    // and nothing is selected, so the service may expand from the caret. An absent value leads to
    // a copy instead.
    element->selected = QString();
    element->text = QStringLiteral("Je suis là. Il fait beau aujourd'hui.");
    // A caret is a range of length 0. "Je suis là." takes offsets 0 to 10 and the space is at 11,
    // so offset 12 is the first letter of the second sentence.
    element->range = TextRange{12, 0};
    element->boundsOf = [](TextRange r) { return QRectF(r.location, 0, r.length, 10); };

    const CapturedSelection selection = value(outcome(h.service.capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("Il fait beau aujourd'hui."));
    EXPECT_TRUE(selection.isExpandedFromCaret);
    EXPECT_TRUE(selection.isEditable);
    // The sentence starts at 12 and has 25 characters. It is also selected in the element itself,
    // so that the application's selection matches the captured text.
    EXPECT_EQ(element->selectCalls, QList<TextRange>{TextRange(12, 25)});
    // The remembered location is the sentence's start: ranges of the captured text are shifted by it.
    const auto rects = h.service.frames({TextRange{3, 4}}, selection);
    ASSERT_TRUE(rects);
    // The asked range starts 3 characters into the captured text, so the element is asked for 12 +
    // 3 = 15. The length of 4 is unchanged.
    EXPECT_EQ(element->boundsCalls, QList<TextRange>{TextRange(15, 4)});
}

// A blank answer is taken as final: when expansion is impossible the capture fails, and no copy is
// sent to look for text the element has said is not there.
TEST(Capture, ABlankSelectionThatIsNotExpandedFailsWithoutCopying) {
    struct Case {
        const char* name;
        bool expanding;
        bool acceptsSelect;
        std::optional<QString> value;
    };
    // Each row breaks one condition of the expansion and leaves the others met: it is asked for,
    // the element accepts the new selection, it has a value, and that value holds a sentence.
    const Case cases[] = {
        {"expansion not asked", false, true, QStringLiteral("Une phrase.")},
        {"element refuses the new selection", true, false, QStringLiteral("Une phrase.")},
        {"element has no value", true, true, std::nullopt},
        {"value is blank", true, true, QStringLiteral("   ")},
    };
    for (const Case& c : cases) {
        ServiceHarness h;
        auto element = h.focusElement();
        element->selected = QStringLiteral(" ");
        element->text = c.value;
        element->range = TextRange{2, 0};
        element->acceptsSelect = c.acceptsSelect;
        EXPECT_EQ(errorKind(outcome(h.service.capture(c.expanding, true))), Kind::emptySelection) << c.name;
        EXPECT_EQ(h.keyboard->copies, 0) << c.name;
    }
}

TEST(Capture, LooksASecondTimeWhenNoElementHasFocusYet) {
    ServiceHarness h;
    auto element = std::make_shared<FakeTextElement>();
    element->selected = QStringLiteral("trouvé");
    // The fake gives one answer per call, so the first look finds nothing and the second finds the
    // element.
    h.focus->elements = {nullptr, element};

    EXPECT_EQ(value(outcome(h.service.capture(true, true))).text, QStringLiteral("trouvé"));
    EXPECT_EQ(h.pauses, QList<double>{0.25});
    // Each look gets its own limit of one second, and the pause of 0.25 s falls between them.
    EXPECT_EQ(h.focus->limits, (QList<double>{1.0, 1.0}));
}

TEST(Capture, FallsBackToACopyAndGivesTheClipboardBack) {
    // Element without any selected text, and no focused element on both looks.
    for (bool withElement : {true, false}) {
        ServiceHarness h;
        if (withElement)
            h.focusElement();
        else
            h.focus->elements = {nullptr};
        // put() replaces the contents and raises the change count, as an application answering
        // Ctrl+C would. It runs inside the key press, so the copy has landed before the first
        // wait.
        h.keyboard->onCopy = [&] { h.clipboard->put(QStringLiteral("copié ✓")); };

        const CapturedSelection selection = value(outcome(h.service.capture(true, true)));
        EXPECT_EQ(selection.text, QStringLiteral("copié ✓"));
        // The clipboard carries text but no position, so there is no rectangle to place anything
        // by.
        EXPECT_EQ(selection.anchor, std::nullopt);
        // Without any word from an element, the text is assumed to be editable. Compare the
        // terminal selections below, which are not.
        EXPECT_TRUE(selection.isEditable);
        EXPECT_FALSE(selection.isExpandedFromCaret);
        EXPECT_EQ(h.keyboard->copies, 1);
        EXPECT_EQ(h.clipboard->contents, usersClipboard);
        // A selection read through the clipboard cannot be located.
        EXPECT_EQ(h.service.frames({TextRange{0, 2}}, selection), std::nullopt);
    }
}

TEST(Capture, ACopyThatYieldsNothingUsableFails) {
    // Blank copied text: the clipboard is given back first.
    ServiceHarness blank;
    blank.focusElement();
    blank.keyboard->onCopy = [&] { blank.clipboard->put(QStringLiteral("  \n")); };
    EXPECT_EQ(errorKind(outcome(blank.service.capture(true, true))), Kind::emptySelection);
    EXPECT_EQ(blank.clipboard->contents, usersClipboard);

    // The copy never lands: 15 waits, and the clipboard is never touched.
    ServiceHarness silent;
    silent.focusElement();
    EXPECT_EQ(errorKind(outcome(silent.service.capture(true, true))), Kind::emptySelection);
    // 15 waits of 0.02 s bound the wait for a copy to 0.3 s.
    EXPECT_EQ(silent.pausesOf(0.02).size(), 15);
    // Giving the clipboard back is itself a write that raises the change count, so it is left out
    // when no copy changed anything.
    EXPECT_EQ(silent.clipboard->restores, 0);

    // A terminal emulator never gets a synthetic Ctrl+C.
    ServiceHarness terminal;
    terminal.focusElement();
    // The application's identifier is what marks it as a terminal. Nobody owns the primary
    // selection by default, so that route gives nothing either and the capture fails.
    terminal.focus->front->bundleID = QStringLiteral("XTerm");
    EXPECT_EQ(errorKind(outcome(terminal.service.capture(true, true))), Kind::emptySelection);
    EXPECT_EQ(terminal.keyboard->copies, 0);
    EXPECT_EQ(terminal.clipboard->restores, 0);
}

// Text selected in a terminal is read from the primary selection, provided the terminal's own
// window holds it. The clipboard and the keyboard take no part.
TEST(Capture, ATerminalsSelectionIsItsPrimarySelection) {
    struct Case {
        const char* name;
        quint64 owner;
        std::optional<QString> primary;
        std::optional<QString> captured;
    };
    // The fake front application has window 7. Owner 8 is some other window, whose text must not
    // pass for the terminal's, and owner 0 means that nobody holds the selection.
    const Case cases[] = {
        {"held by the terminal", 7, QStringLiteral("ls -la"), QStringLiteral("ls -la")},
        {"held by another window", 8, QStringLiteral("ailleurs"), std::nullopt},
        {"blank", 7, QStringLiteral(" \n"), std::nullopt},
        {"nothing selected", 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ServiceHarness h;
        h.focusElement();
        h.focus->front->bundleID = QStringLiteral("XTerm");
        h.focus->primaryOwner = c.owner;
        h.clipboard->primary = c.primary;
        const auto result = outcome(h.service.capture(true, true));
        if (c.captured) {
            const CapturedSelection selection = value(result);
            EXPECT_EQ(selection.text, *c.captured) << c.name;
            EXPECT_FALSE(selection.isEditable) << c.name;
            // Written back nowhere: the terminal gets no paste either.
            EXPECT_EQ(failure(h.service.replace(selection, QStringLiteral("ls"))),
                      CorvaneError::replacementFailed());
            EXPECT_EQ(h.keyboard->pastes, 0) << c.name;
        } else {
            EXPECT_EQ(errorKind(result), Kind::emptySelection) << c.name;
        }
        EXPECT_EQ(h.keyboard->copies, 0) << c.name;
        EXPECT_EQ(h.clipboard->contents, usersClipboard) << c.name;
        // 100 is the fake's starting count. Equal contents alone would also fit a write followed
        // by a restore; the unchanged count rules that out.
        EXPECT_EQ(h.clipboard->count, 100) << c.name;
    }
}

TEST(Capture, WaitsForTheShortcutsModifiersBeforeCopying) {
    ServiceHarness released;
    released.focusElement();
    // Three answers say "held" and the fourth says "released", which makes three waits before the
    // copy.
    released.keyboard->heldFor = 3;
    released.keyboard->onCopy = [&] {
        // Checked at the moment of the key press: a modifier still down would combine with Ctrl+C
        // into another shortcut.
        EXPECT_EQ(released.keyboard->heldFor, 0);
        released.clipboard->put(QStringLiteral("ok"));
    };
    EXPECT_EQ(value(outcome(released.service.capture(true, true))).text, QStringLiteral("ok"));
    EXPECT_EQ(released.pausesOf(0.02).size(), 3);

    ServiceHarness held;
    held.focusElement();
    // Far more than the service is ready to wait for, so it gives up without sending the copy.
    held.keyboard->heldFor = 1000;
    EXPECT_EQ(errorKind(outcome(held.service.capture(true, true))), Kind::emptySelection);
    EXPECT_EQ(held.keyboard->copies, 0);
    EXPECT_EQ(held.clipboard->restores, 0);
    // The failed capture released the clipboard for the next one.
    held.keyboard->heldFor = 0;
    held.keyboard->onCopy = [&] { held.clipboard->put(QStringLiteral("après")); };
    EXPECT_EQ(value(outcome(held.service.capture(true, true))).text, QStringLiteral("après"));
}

TEST(Capture, ASecondClipboardCaptureWaitsForTheFirst) {
    ServiceHarness h;
    h.focusElement();
    // Makes the harness's pauses suspend the coroutine, without which the first capture would
    // finish before the second begins.
    h.yields = true;
    // Each copy lands on the clipboard at the next pause, so the first capture is suspended meanwhile.
    std::optional<QString> landing;
    // The fake raises its count before this callback runs, so the first copy is "copie 1".
    h.keyboard->onCopy = [&] { landing = QStringLiteral("copie %1").arg(h.keyboard->copies); };
    // std::exchange empties the pending text as it is put, so a later pause cannot write the same
    // copy again over a restored clipboard.
    h.onPause = [&] {
        if (landing)
            h.clipboard->put(*std::exchange(landing, std::nullopt));
    };

    auto first = h.service.capture(true, true);
    auto second = h.service.capture(true, true);
    // Both captures have started, yet one copy was sent: the second is waiting for its turn.
    EXPECT_EQ(h.keyboard->copies, 1);
    EXPECT_EQ(value(outcome(std::move(first))).text, QStringLiteral("copie 1"));
    EXPECT_EQ(value(outcome(std::move(second))).text, QStringLiteral("copie 2"));
    // If the two overlapped, the second could take "copie 1" for the user's contents and give that
    // back at the end.
    EXPECT_EQ(h.clipboard->contents, usersClipboard);
}

TEST(Capture, OnlyTheFourLatestSelectionsKeepTheirRoute) {
    ServiceHarness h;
    auto element = h.focusElement();
    element->range = TextRange{0, 3};
    element->boundsOf = [](TextRange r) { return QRectF(r.location, 0, r.length, 10); };
    QList<CapturedSelection> selections;
    // Five captures with room for four: the last one pushes out selections[0]. They share one
    // element, so what is lost is the remembered route, not the element.
    for (int i = 0; i < 5; ++i) {
        element->selected = QStringLiteral("mot%1").arg(i);
        selections.append(value(outcome(h.service.capture(true, true))));
    }
    EXPECT_EQ(h.service.frames({TextRange{0, 1}}, selections[0]), std::nullopt);
    EXPECT_EQ(failure(h.service.replace(selections[0], QStringLiteral("x")))->kind(),
              Kind::replacementFailed);
    // A forgotten selection must not be written through whatever element is focused now, even
    // though here it is the same one.
    EXPECT_TRUE(element->writes.isEmpty());
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(h.service.frames({TextRange{0, 1}}, selections[i])) << i;
}

TEST(Frames, EmptyRangesAndTheSpentBudgetGiveNoRectangle) {
    ServiceHarness h;
    auto element = h.focusElement();
    element->selected = QStringLiteral("un deux trois");
    element->range = TextRange{10, 13};
    element->boundsOf = [&](TextRange r) {
        h.clock += 0.1; // each message takes a tenth of a second
        return QRectF(r.location, 0, r.length, 10);
    };
    const CapturedSelection selection = value(outcome(h.service.capture(true, true)));
    // Ranges are shifted by the selection's start, 10. The first, third and fourth cost 0.1 s
    // each, so 0.3 s is spent when the fifth comes up and it gets nothing. The empty second range
    // sends no message; if it did, the budget would be gone before the fourth. The result keeps
    // one entry per range, in order.
    const auto rects = h.service.frames({{0, 2}, {3, 0}, {3, 4}, {8, 5}, {0, 1}}, selection);
    ASSERT_TRUE(rects);
    const QList<std::optional<QRectF>> expected = {QRectF(10, 0, 2, 10), std::nullopt, QRectF(13, 0, 4, 10),
                                                   QRectF(18, 0, 5, 10), std::nullopt};
    EXPECT_EQ(*rects, expected);
    EXPECT_EQ(h.focus->limits.last(), 0.15);
}

TEST(Peek, AnswersOnlyOverAFocusedElementWithASelection) {
    struct Case {
        const char* name;
        QPointF point;
        QString selected;
        bool secure;
        bool answers;
    };
    // The frame covers 0 up to but not including 100 across. QRectF::contains() would accept the
    // far edge, so the row at x = 100 tells the two tests apart.
    const Case cases[] = {
        {"inside", QPointF(10, 10), QStringLiteral("mot"), false, true},
        {"on the near edge", QPointF(0, 0), QStringLiteral("mot"), false, true},
        {"on the far edge", QPointF(100, 10), QStringLiteral("mot"), false, false},
        {"blank selection", QPointF(10, 10), QStringLiteral(" "), false, false},
        {"secure field", QPointF(10, 10), QStringLiteral("mot"), true, false},
    };
    for (const Case& c : cases) {
        ServiceHarness h;
        auto element = h.focusElement();
        element->frameRect = QRectF(0, 0, 100, 50);
        element->selected = c.selected;
        element->secure = c.secure;
        const auto peek = h.service.peek(c.point, true);
        EXPECT_EQ(peek.has_value(), c.answers) << c.name;
        if (peek)
            EXPECT_EQ(*peek, (SelectionPeek{QStringLiteral("Editor"), QStringLiteral("editor")}));
        // A peek gets a quarter of a second, against one second for a capture's look, and logs the
        // limit even when it answers nothing.
        EXPECT_EQ(h.focus->limits, QList<double>{0.25}) << c.name;
        EXPECT_EQ(h.keyboard->copies, 0);
    }
}

TEST(Peek, LooksAtTheElementTheHostsOwnMenuJustTookTheFocusFrom) {
    ServiceHarness h;
    auto menu = h.focusElement();
    // The menu holds the focus but offers no text selection at all, which sends the peek on to the
    // previously focused element.
    menu->selected = std::nullopt;
    auto field = std::make_shared<FakeTextElement>();
    field->frameRect = QRectF(0, 0, 100, 50);
    field->selected = QStringLiteral("mot");
    h.focus->previous = field;
    EXPECT_TRUE(h.service.peek(QPointF(10, 10), true).has_value());
    // The former element counts if it lost the focus within the last half second.
    EXPECT_EQ(h.focus->previousWithin, QList<double>{0.5});
    EXPECT_EQ(h.focus->limits, QList<double>{0.25}); // both looks inside the one limit

    // Outside the former element's frame, or with its selection gone, nothing.
    EXPECT_FALSE(h.service.peek(QPointF(100, 10), true).has_value());
    field->selected = QStringLiteral(" ");
    EXPECT_FALSE(h.service.peek(QPointF(10, 10), true).has_value());
}
