/*
 * Runs the capture and write-back service against real programs on a real display and
 * accessibility bus. A typical test starts a field program, sends it commands to set its text,
 * selection or caret, calls the service, and asks the program for its text again. Before the first
 * capture it waits until the focus is reported, because the program's "done" says only that the
 * command was carried out, not that the news has reached this process. The bus, the clipboard and
 * the input focus are shared between tests.
 */
#include "../ServiceHarness.h"
#include "FieldApp.h"
#include "access/AccessibilityPermission.h"
#include "access/LiveAccess.h"
#include "access/SystemClipboard.h"
#include "access/SystemFocusAccess.h"
#include "access/SystemKeyboard.h"
#include "access/X11Display.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace corvane;
using namespace corvane::testing;
using Kind = CorvaneError::Kind;

namespace {

using test::FieldApp;
using test::processUntil;

using test::Toolkit;

class LiveSelection : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        ASSERT_TRUE(AccessibilityPermission::isGranted()) << "the desktop's accessibility is off";
        app = std::make_unique<FieldApp>(QString::fromUtf8(GetParam().program));
        ASSERT_TRUE(app->isReady());
    }

    // Gives the focus to one of the app's widgets and waits until the accessibility bus reports it.
    void focusOn(const QString& widget) {
        ASSERT_EQ(app->send(QStringLiteral("focus ") + widget), QStringLiteral("done"));
        ASSERT_TRUE(processUntil([&] {
            const auto front = focus->frontmostApp();
            // All three have to hold: another program may still be in front, and the right one may
            // be in front before its focused element is known.
            return front && front->processID == app->pid() && focus->focusedElement(*front);
        })) << "focus never reached "
            << qPrintable(widget);
    }

    std::shared_ptr<AtspiBus> bus = AtspiBus::shared();
    std::shared_ptr<SystemFocusAccess> focus = std::make_shared<SystemFocusAccess>(bus);
    std::shared_ptr<AtspiSelectionService> service = LiveAccess::selectionService();
    std::unique_ptr<FieldApp> app;
};

// Characters of different sizes, to catch offsets counted in the wrong unit: the thumb with its
// skin tone is two code points but four UTF-16 units, so "très noir" starts at 19 in the first and
// 21 in the second.
const QString sentence = QStringLiteral("Voilà un café ☕ 👍🏽 très noir. Deuxième phrase ici.");

} // namespace

TEST_P(LiveSelection, ReadsSelectionsAndTheSentenceUnderTheCaret) {
    focusOn(QStringLiteral("field"));
    app->send(QStringLiteral("text ") + sentence);
    app->send(QStringLiteral("select café ☕ 👍🏽"));
    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("café ☕ 👍🏽"));
    EXPECT_TRUE(selection.isEditable);
    EXPECT_FALSE(selection.isExpandedFromCaret);
    EXPECT_EQ(selection.bundleID.has_value(), true);
    EXPECT_TRUE(selection.anchor.has_value());

    // "phrase" occurs only in the second sentence, so the caret lands there with nothing selected,
    // and the capture widens to that sentence, with its full stop but without the space before it.
    app->send(QStringLiteral("caret phrase"));
    const CapturedSelection expanded = value(outcome(service->capture(true, true)));
    EXPECT_EQ(expanded.text, QStringLiteral("Deuxième phrase ici."));
    EXPECT_TRUE(expanded.isExpandedFromCaret);
}

TEST_P(LiveSelection, RefusesAPasswordField) {
    focusOn(QStringLiteral("password"));
    EXPECT_EQ(errorKind(outcome(service->capture(true, true))), Kind::secureField);
    // Even when secure fields are not ignored, the password is never read, nor copied by a keystroke.
    EXPECT_EQ(errorKind(outcome(service->capture(true, false))), Kind::secureField);
    // The program counts the keys that reach its password field; a copy tried as a fallback would
    // show up here.
    EXPECT_EQ(app->send(QStringLiteral("keys")), QStringLiteral("keys:0"));
}

TEST_P(LiveSelection, ReplacesByAnAccessibilityWriteAndByAPaste) {
    focusOn(QStringLiteral("field"));
    app->send(QStringLiteral("text ") + sentence);

    // The user's clipboard, with two formats, must come back after the paste.
    auto* users = new QMimeData;
    users->setText(QStringLiteral("presse-papiers à moi"));
    users->setHtml(QStringLiteral("<b>presse-papiers à moi</b>"));
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(users);

    app->send(QStringLiteral("select très noir"));
    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    ASSERT_EQ(selection.text, QStringLiteral("très noir"));
    EXPECT_EQ(failure(service->replace(selection, QStringLiteral("bien serré ✓"))), std::nullopt);
    EXPECT_EQ(app->text(),
              QStringLiteral("Voilà un café ☕ 👍🏽 bien serré ✓. Deuxième phrase ici."));

    app->send(QStringLiteral("select Deuxième"));
    // The adopted text need not match the field: "Troisième" is not in it, and the paste replaces
    // what is selected, here "Deuxième".
    const CapturedSelection adopted = service->adopt(QStringLiteral("Troisième"));
    EXPECT_EQ(failure(service->replace(adopted, QStringLiteral("Seconde"))), std::nullopt);
    // The paste key is handled by the other process in its own time, so the new text has to be
    // waited for.
    EXPECT_TRUE(processUntil([&] { return app->text().contains(QStringLiteral("Seconde phrase")); }))
        << qPrintable(app->text());

    const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text(), QStringLiteral("presse-papiers à moi"));
    EXPECT_EQ(restored->html(), QStringLiteral("<b>presse-papiers à moi</b>"));
    EXPECT_FALSE(restored->hasFormat(SystemClipboard::concealedHintFormat()));
}

TEST_P(LiveSelection, ACaptureWithNoFocusedTextFailsWithinItsBounds) {
    focusOn(QStringLiteral("button"));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(errorKind(outcome(service->capture(true, true))), Kind::emptySelection);
    // Two reads of 1.0 s, the second look, and the copy's 15 short waits, with room to spare.
    EXPECT_LT(elapsed.elapsed(), 4000);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, LiveSelection,
                         ::testing::Values(Toolkit{"Qt", CORVANE_QT_FIELD},
                                           Toolkit{"Gtk", CORVANE_GTK_FIELD}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// An application whose accessibility peer answers slowly, or never.
class SlowPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isReady());
        app.send(QStringLiteral("text Hello world"));
        ASSERT_EQ(app.send(QStringLiteral("focus")), QStringLiteral("done"));
        ASSERT_TRUE(processUntil([&] {
            const auto front = focus->frontmostApp();
            const auto focused = bus->focused();
            return front && front->processID == app.pid() && focused && focused->processID == app.pid();
        })) << "the peer never got the focus";
    }

    // Runs the task while a 20 ms timer ticks, and gives the longest time between two ticks.
    template <class T> std::pair<std::variant<T, CorvaneError>, qint64> ticking(QCoro::Task<T>&& task) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        timer.start(20);
        auto result = outcome(std::move(task));
        // Counts the stretch since the last tick as well. A task that blocked the loop for 1000 ms
        // would let no tick through, and without this line the longest gap would come out as 0.
        longest = std::max(longest, sinceTick.elapsed());
        return {std::move(result), longest};
    }

    std::shared_ptr<AtspiBus> bus = AtspiBus::shared();
    std::shared_ptr<SystemFocusAccess> focus = std::make_shared<SystemFocusAccess>(bus);
    std::shared_ptr<AtspiSelectionService> service = LiveAccess::selectionService();
    FieldApp app{QStringLiteral(CORVANE_SLOW_PEER)};
};

} // namespace

TEST_F(SlowPeer, ACaptureNeverHoldsTheInterfaceAndTheNextOneSucceedsAtOnce) {
    app.send(QStringLiteral("select world"));
    // 3000 ms outlasts the 1 s limit of a read, and -1 stands for a peer that never answers; the
    // capture has to give up in the same way for both.
    for (const char* delay : {"3000", "-1"}) {
        app.send(QStringLiteral("delay GetText ") + QLatin1String(delay));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto [result, longestTick] = ticking(service->capture(false, true));
        EXPECT_EQ(errorKind(result), Kind::emptySelection) << delay;
        // One read of 1 s, the copy's short waits, and a margin.
        EXPECT_LT(elapsed.elapsed(), 2500) << delay;
        // A read that waited without running the event loop would leave a gap of about 1000 ms.
        // Ticks are due every 20 ms, so 250 still leaves room for a busy machine.
        EXPECT_LT(longestTick, 250) << delay;

        app.send(QStringLiteral("delay GetText 0"));
        elapsed.restart();
        // In the first round the 3000 ms answer is still on its way when this capture begins, as
        // the failed one took less than 2500. The new read must neither queue behind it nor take
        // it for its own.
        EXPECT_EQ(value(outcome(service->capture(false, true))).text, QStringLiteral("world")) << delay;
        EXPECT_LT(elapsed.elapsed(), 500) << delay;
    }
}

TEST_F(SlowPeer, AWriteWithALateAnswerLandsOnceAndNothingFollowsIt) {
    app.send(QStringLiteral("select world"));
    const CapturedSelection selection = value(outcome(service->capture(false, true)));
    ASSERT_EQ(selection.text, QStringLiteral("world"));
    // The insertion (of the new words after the old ones) is applied at once, but answered only after the
    // write's limit: the old words are not deleted, so the field holds both.
    app.send(QStringLiteral("delay InsertText 1800"));
    // outcome() needs a task with a value, hence the bool. The lambda has a name because a
    // coroutine reads its captures from the lambda object, which must live until the task has
    // ended.
    auto writing = [&]() -> QCoro::Task<bool> {
        co_await service->replace(selection, QStringLiteral("there"));
        co_return true;
    };
    const auto [result, longestTick] = ticking(writing());
    EXPECT_EQ(errorKind(result), Kind::replacementFailed) << "a write with no answer must fail, to be copied";
    EXPECT_LT(longestTick, 250);
    EXPECT_EQ(app.text(), QStringLiteral("Hello worldthere"));

    // The person selects another word; the late answer arrives; nothing else reaches the field.
    app.send(QStringLiteral("select Hello"));
    QElapsedTimer waited;
    waited.start();
    // 2000 ms covers the 1800 ms delay even when counted from here, so the late answer has had
    // time to arrive. Events are processed meanwhile, so anything it wrongly set going would run
    // and show in the text.
    processUntil([&] { return waited.elapsed() > 2000; }, 3000);
    EXPECT_EQ(app.text(), QStringLiteral("Hello worldthere"));
}

// GTK 4 applies a selection set over the accessibility bus but never answers the call.
TEST(Gtk4, TheSentenceUnderTheCaretOfATextViewIsCaptured) {
    FieldApp app(QStringLiteral(CORVANE_GTK4_VIEW));
    ASSERT_TRUE(app.isReady());
    app.send(QStringLiteral("text Première phrase. Deuxième phrase ici.\nAutre ligne."));
    app.send(QStringLiteral("focus"));
    app.send(QStringLiteral("caret ici"));
    SystemFocusAccess access(AtspiBus::shared());
    // The window is focused on the bus before its text view: wait for the element that holds the text.
    ASSERT_TRUE(processUntil([&] {
        const auto front = access.frontmostApp();
        if (!front || front->processID != app.pid())
            return false;
        const auto element = access.focusedElement(*front);
        return element && element->value().has_value();
    })) << "the text view never got the focus";
    QElapsedTimer elapsed;
    elapsed.start();
    const CapturedSelection selection = value(outcome(LiveAccess::selectionService()->capture(true, true)));
    // The sentence ends at its full stop, before the line break: neither "Première phrase." nor
    // "Autre ligne." is taken in.
    EXPECT_EQ(selection.text, QStringLiteral("Deuxième phrase ici."));
    EXPECT_TRUE(selection.isExpandedFromCaret);
    EXPECT_LT(elapsed.elapsed(), 1500);
}

// In a terminal, the person's selection is the primary selection: read with no key sent and the clipboard
// left alone.
TEST(Terminal, ACaptureReadsThePrimarySelectionTheTerminalHolds) {
    QTemporaryDir dir;
    const QString windowFile = dir.filePath(QStringLiteral("window")),
                  typed = dir.filePath(QStringLiteral("typed"));
    QProcess xterm;
    // Raw mode: any key that reached the terminal, Ctrl+C included, ends up in the file.
    xterm.start(QStringLiteral("xterm"),
                {QStringLiteral("-geometry"), QStringLiteral("40x4+0+0"), QStringLiteral("-fn"),
                 QStringLiteral("fixed"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("echo bonjour; stty raw -echo; echo $WINDOWID > %1; exec cat > %2")
                     .arg(windowFile, typed)});
    // The shell writes this file after it has printed the word and switched to raw mode, so a
    // non-empty file means both are done.
    ASSERT_TRUE(processUntil([&] { return QFileInfo(windowFile).size() > 0; })) << "xterm did not start";
    QFile idFile(windowFile);
    ASSERT_TRUE(idFile.open(QIODevice::ReadOnly));
    const Window terminal = idFile.readAll().trimmed().toULong();
    Display* display = x11Display();
    XSetInputFocus(display, terminal, RevertToParent, CurrentTime);
    // A double click on the word of the first line selects it.
    int x = 0, y = 0;
    Window child;
    // XTest moves the pointer in root window coordinates, so the terminal's corner is translated
    // first.
    XTranslateCoordinates(display, terminal, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // 17 pixels right of the corner and 8 down: past a 2-pixel border and two 6-pixel letters,
    // then half a letter, the pointer is on the third letter of "bonjour", well inside the word.
    XTestFakeMotionEvent(display, -1, x + 2 + 6 * 2 + 3, y + 2 + 6, CurrentTime);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    // Xlib holds requests back in a buffer; the flush sends the clicks before the wait below.
    XFlush(display);
    SystemFocusAccess access(AtspiBus::shared());
    ASSERT_TRUE(processUntil([&] {
        const auto front = access.frontmostApp();
        return front && access.ownsPrimarySelection(*front);
    })) << "the selection in xterm was not made";

    QGuiApplication::clipboard()->setText(QStringLiteral("à moi"));
    SystemClipboard clipboard(QGuiApplication::clipboard());
    const qint64 count = clipboard.changeCount();
    const CapturedSelection selection = value(outcome(LiveAccess::selectionService()->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("bonjour"));
    EXPECT_EQ(selection.bundleID, QStringLiteral("XTerm"));
    EXPECT_FALSE(selection.isEditable);

    // Lets waiting clipboard notices be handled, so that a change made during the capture would
    // show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("à moi"));
    EXPECT_EQ(clipboard.changeCount(), count);
    EXPECT_EQ(xterm.state(), QProcess::Running);
    EXPECT_EQ(QFileInfo(typed).size(), 0);
    // Gives the focus back to whatever is under the pointer, so that the next test does not start
    // with it tied to a terminal about to be killed.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(display);
    xterm.kill();
    xterm.waitForFinished(3000);
}

TEST(SystemKeyboard, FindsCopyAndPasteKeysInTheCurrentLayout) {
    // Xvfb's default layout is US: C and V on their evdev key codes.
    EXPECT_EQ(SystemKeyboard::keyCode(XK_c), 54u);
    EXPECT_EQ(SystemKeyboard::keyCode(XK_v), 55u);
    EXPECT_FALSE(SystemKeyboard().modifiersHeld());
}

TEST(SystemClipboard, SavesAndGivesBackEveryFormat) {
    SystemClipboard clipboard(QGuiApplication::clipboard());
    const qint64 start = clipboard.changeCount();

    clipboard.setTransientString(QStringLiteral("emprunté"));
    EXPECT_EQ(clipboard.string(), QStringLiteral("emprunté"));
    const ClipboardSnapshot transient = clipboard.snapshot();
    ASSERT_EQ(transient.items.size(), 1);
    EXPECT_EQ(transient.items[0].value(SystemClipboard::concealedHintFormat()), QByteArray("secret"));

    // The hint must go with the transient text: left on an ordinary write, it would mark kept text
    // as concealed.
    clipboard.setString(QStringLiteral("gardé"));
    EXPECT_FALSE(clipboard.snapshot().items.value(0).contains(SystemClipboard::concealedHintFormat()));

    const ClipboardSnapshot rich{{{{QStringLiteral("text/plain"), QByteArray("mot")},
                                   {QStringLiteral("text/html"), QByteArray("<i>mot</i>")}}}};
    clipboard.restore(rich);
    EXPECT_EQ(clipboard.snapshot().items.value(0).value(QStringLiteral("text/html")),
              QByteArray("<i>mot</i>"));
    EXPECT_EQ(clipboard.string(), QStringLiteral("mot"));

    const qint64 beforeEmpty = clipboard.changeCount();
    // An empty snapshot is a valid state to go back to: it clears the clipboard, and the count
    // still moves.
    clipboard.restore(ClipboardSnapshot{});
    EXPECT_NE(clipboard.changeCount(), beforeEmpty);
    EXPECT_TRUE(clipboard.snapshot().items.isEmpty());
    EXPECT_NE(clipboard.changeCount(), start);
}
