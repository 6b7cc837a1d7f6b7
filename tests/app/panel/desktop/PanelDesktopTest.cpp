#include "DesktopSession.h"
#include "designsystem/WindowCut.h"
#include "kit/session/ManualSessionTimer.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "panel/RewardToast.h"
#include "platform/Compositor.h"
#include "platform/RawInputMonitor.h"
#include "session/SessionHarness.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>
// After gtest: X11 defines macros (None, Bool) that clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// The window the window manager says is active.
unsigned long activeWindow(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    unsigned long window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return window;
}

// Nobody holds the keyboard or the pointer: another client can grab both.
bool nothingGrabbed(Display* display) {
    const Window root = DefaultRootWindow(display);
    const bool keyboard =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    const bool pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                      None, None, CurrentTime) == GrabSuccess;
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return keyboard && pointer;
}

// An xterm as the host application, active.
struct Host {
    test::ScopedProcess xterm{u"xterm"_s, {u"-geometry"_s, u"60x10+40+40"_s, u"-title"_s, u"corvane-host"_s}};
    test::FakeInput input;
    unsigned long window = 0;

    Host() {
        input.moveTo(640, 400); // away from the host, where the panel will open
        test::waitUntil([&] {
            window = activeWindow(input.display());
            return window != 0;
        });
        test::pump(300);
        window = activeWindow(input.display());
    }
};

struct Panel {
    SessionHarness h;
    std::unique_ptr<PanelController> controller;
    std::shared_ptr<AsyncEvent> gate = std::make_shared<AsyncEvent>();
    std::optional<QCoro::Task<>> running;

    Panel() {
        h.settings.setExplainsCorrections(false);
        PanelController::Platform platform;
        platform.timer = h.timer;
        platform.compositor = systemCompositor();
        platform.playRewardSound = [] {};
        controller = std::make_unique<PanelController>(h.session, h.settings, false, PanelController::Shell{},
                                                       std::move(platform));
    }
    ~Panel() {
        gate->set();
        if (running)
            runTask(std::move(*running));
    }
    // A correction request held while loading (the reply waits at the gate).
    void startLoading() {
        h.select(u"I has a cat."_s);
        gate = std::make_shared<AsyncEvent>();
        h.engine->add(ScriptedReply::gated(gate, correctionReply(u"I have a cat."_s)));
        running = h.session.start(WritingMode::correct);
        test::waitUntil([&] { return controller->panel()->isVisible(); });
    }
    void finish() {
        gate->set();
        runTask(std::move(*running));
        running.reset();
        test::pump(100);
    }
};

// What the X server shows in `area` of the screen, composited or not, as a person would see it.
QImage screenshot(Display* display, const QRect& area) {
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(), unsigned(area.width()),
                             unsigned(area.height()), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            image.setPixel(x, y, 0xff000000u | QRgb(XGetPixel(shot, x, y)));
    XDestroyImage(shot);
    return image;
}

} // namespace

TEST(PanelDesktop, AppearsWithoutFocusTakesItAtTheResultAndEscapeDismisses) {
    Host host;
    ASSERT_NE(host.window, 0u);
    Panel panel;
    panel.startLoading();
    test::pump(300);
    EXPECT_EQ(activeWindow(host.input.display()), host.window) << "typing stays with the host while loading";
    EXPECT_TRUE(panel.controller->monitorsInstalled());

    panel.finish();
    EXPECT_TRUE(test::waitUntil([&] {
        return activeWindow(host.input.display()) == panel.controller->panel()->winId();
    })) << "the panel takes the keyboard at the result";

    host.input.tap(XK_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return panel.h.session.mode() == WritingMode::translate; }))
        << "Tab: next mode";
    host.input.tap(XK_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return panel.h.session.phase().isIdle(); }));
    EXPECT_TRUE(test::waitUntil([&] { return !panel.controller->panel()->isVisible(); }));
    EXPECT_FALSE(panel.controller->monitorsInstalled());
    EXPECT_TRUE(nothingGrabbed(host.input.display()));
}

TEST(PanelDesktop, EscapeInTheHostAndAClickOutsideDismiss) {
    Host host;
    Panel panel;
    panel.startLoading();
    test::pump(200);
    host.input.tap(XK_Escape); // typed into the host: seen through the raw monitor
    EXPECT_TRUE(test::waitUntil([&] { return panel.h.session.phase().isIdle(); })) << "global Escape";
    panel.finish();

    panel.startLoading();
    test::pump(200);
    const QRect frame = panel.controller->panel()->geometry();
    host.input.moveTo(frame.center().x(), frame.center().y());
    host.input.click(1);
    test::pump(300);
    EXPECT_TRUE(panel.h.session.phase().isLoading()) << "a click on the panel is not outside";
    host.input.moveTo(60, 60); // inside the host's window
    host.input.click(1);
    EXPECT_TRUE(test::waitUntil([&] { return panel.h.session.phase().isIdle(); })) << "click outside";
    EXPECT_TRUE(test::waitUntil([&] { return !panel.controller->monitorsInstalled(); }));
    EXPECT_TRUE(nothingGrabbed(host.input.display()));
}

// A press on the glass where no control is moves the panel with the pointer; the panel then stays where
// it was put when its content changes size.
TEST(PanelDesktop, DraggingTheGlassMovesThePanelAndItStaysThere) {
    Host host;
    Panel panel;
    panel.startLoading();
    panel.finish();
    QWidget* window = panel.controller->panel();
    ASSERT_TRUE(test::waitUntil([&] { return activeWindow(host.input.display()) == window->winId(); }));
    QAbstractButton* close = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->accessibleName() == u"Fermer (Échap)"_s)
            close = button;
    ASSERT_TRUE(close);
    // The header's free space, left of the close button.
    const QPoint grip = close->mapToGlobal(QPoint(-60, close->height() / 2));
    ASSERT_EQ(window->childAt(window->mapFromGlobal(grip)) == close, false);
    const QPoint before = window->frameGeometry().topLeft();

    host.input.moveTo(grip.x(), grip.y());
    test::pump(100);
    host.input.button(1, true);
    test::pump(100);
    // Past the drag distance: the window manager takes the move from here on.
    const QPoint start = grip + QPoint(-30, 0);
    host.input.moveTo(start.x(), start.y());
    test::pump(100);
    for (int step = 1; step <= 10; ++step) {
        host.input.moveTo(start.x() - 12 * step, start.y() - 8 * step);
        test::pump(20);
    }
    host.input.button(1, false);
    const QPoint moved = before + QPoint(-120, -80);
    EXPECT_TRUE(test::waitUntil([&] {
        return (window->frameGeometry().topLeft() - moved).manhattanLength() <= 4;
    })) << "the panel is at "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << ", expected near "
        << moved.x() << "," << moved.y();
    EXPECT_FALSE(panel.h.session.phase().isIdle()) << "a drag is no click outside";

    const QSize size = window->size();
    panel.h.reply(translationReply(u"J'ai un chat, un grand chat noir qui dort."_s));
    host.input.tap(XK_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return panel.h.session.mode() == WritingMode::translate; }));
    panel.h.drain();
    test::pump(200);
    EXPECT_NE(window->size(), size);
    EXPECT_LE((window->frameGeometry().topLeft() - moved).manhattanLength(), 4)
        << "the panel went back to the selection: " << window->frameGeometry().x() << ","
        << window->frameGeometry().y() << " " << window->width() << "x" << window->height() << " from "
        << moved.x() << "," << moved.y() << " " << size.width() << "x" << size.height();
}

// A white window over the screen, and what shows of a translucent window over it.
struct WhiteDesk {
    test::FakeInput input;
    QWidget white{nullptr, Qt::Window | Qt::FramelessWindowHint};
    QRect screen = QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -1);

    WhiteDesk() {
        white.setPalette(QPalette(Qt::white));
        white.setAutoFillBackground(true);
        // A row short of the screen: the window manager would take a window of its size as full-screen,
        // and keep it above the windows that never take the focus.
        white.setGeometry(screen);
        white.show();
    }
    bool isShown() { return pixel(screen.center()) == 0xffffffffu; }
    QRgb pixel(QPoint at) { return screenshot(input.display(), QRect(at, QSize(1, 1))).pixel(0, 0); }
    // The window's cards, in screen coordinates.
    static QRegion cards(const QWidget* window) {
        return WindowCut::region(WindowCut::glassCards(window)).translated(window->pos());
    }
    // Whether the window's cards are on screen: the middle of their bounds is no longer white.
    bool cardsShown(const QWidget* window) {
        return pixel(cards(window).boundingRect().center()) != 0xffffffffu;
    }
    // The pixels of the window's area outside its cards that are not the white window's; `black` counts
    // the black ones among them.
    int strays(const QWidget* window, int* black) {
        const QRect area = window->geometry().intersected(screen);
        const QImage shot = screenshot(input.display(), area);
        const QRegion inside = cards(window);
        int count = 0;
        *black = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb at = shot.pixel(x, y);
                if (at == 0xffffffffu || inside.contains(area.topLeft() + QPoint(x, y)))
                    continue;
                ++count;
                *black += qGray(at) < 16;
            }
        return count;
    }
};

// Without a compositor a translucent window's transparent pixels are drawn black: the panel is cut to its
// card. A compositor starting shows its shadow again, and the cut comes back when it stops.
TEST(PanelDesktop, OverAWhiteWindowNothingButTheCardShowsWithoutACompositorAndTheShadowWithOne) {
    WhiteDesk desk;
    ASSERT_TRUE(test::waitUntil([&] { return desk.isShown(); })) << "the white window is on screen";
    Panel panel;
    ASSERT_FALSE(systemCompositor()->isRunning()) << "the test desktop starts without a compositor";
    panel.startLoading();
    panel.finish();
    QWidget* window = panel.controller->panel();
    ASSERT_EQ(panel.controller->rootView()->content(), PanelRootView::Content::result);
    ASSERT_TRUE(test::waitUntil([&] { return desk.cardsShown(window); })) << "the card is on screen";
    int black = 0;
    EXPECT_EQ(desk.strays(window, &black), 0) << black << " of them black";

    // Just below the card, where its shadow falls.
    const auto belowCard = [&] {
        const QRect bounds = WhiteDesk::cards(window).boundingRect();
        return qGray(desk.pixel(QPoint(bounds.center().x(), bounds.bottom() + 6)));
    };
    {
        test::ScopedProcess compositor(u"xcompmgr"_s, {});
        ASSERT_TRUE(test::waitUntil([] { return systemCompositor()->isRunning(); }, 10000));
        EXPECT_TRUE(test::waitUntil([&] { return window->mask().isEmpty(); })) << "the cut follows";
        EXPECT_TRUE(test::waitUntil([&] {
            const int shade = belowCard();
            return shade < 250 && shade > 60;
        })) << "a shadow, neither white nor black, below the card: "
            << belowCard();
    }
    ASSERT_TRUE(test::waitUntil([] { return !systemCompositor()->isRunning(); }));
    EXPECT_TRUE(test::waitUntil([&] { return !window->mask().isEmpty(); })) << "the cut is back";
    EXPECT_TRUE(test::waitUntil([&] { return desk.cardsShown(window) && desk.strays(window, &black) == 0; }))
        << desk.strays(window, &black) << " pixels outside the card after the compositor stopped, " << black
        << " black";
}

TEST(PanelDesktop, OverAWhiteWindowTheRewardToastShowsOnlyItsCardWithoutACompositor) {
    WhiteDesk desk;
    ASSERT_TRUE(test::waitUntil([&] { return desk.isShown(); })) << "the white window is on screen";
    ToastController toasts(std::make_shared<ManualSessionTimer>(), systemCompositor());
    Reward reward;
    reward.xp = 12;
    reward.todayCount = 1;
    reward.dailyGoal = 5;
    toasts.present(reward, QRect(500, 300, 300, 200), ThemeEnvironment{});
    QWidget* window = toasts.window();
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && desk.cardsShown(window); }))
        << "the toast is on screen";
    int black = 0;
    EXPECT_EQ(desk.strays(window, &black), 0) << black << " of them black";
}

// Last: run before the panel tests, its session leaves the next panel without keys (to be understood).
TEST(RawInputMonitorDesktop, ReportsEscapeKeysAndButtonsOnlyWhileStartedAndNeverGrabs) {
    test::FakeInput input;
    RawInputMonitor monitor;
    QSignalSpy escapes(&monitor, &RawInputMonitor::escapePressed);
    QSignalSpy keys(&monitor, &RawInputMonitor::keyPressed);
    QSignalSpy buttons(&monitor, &RawInputMonitor::buttonPressed);
    ASSERT_TRUE(monitor.start());
    EXPECT_TRUE(nothingGrabbed(input.display()));

    input.tap(XK_a);
    input.tap(XK_Escape);
    input.moveTo(300, 200);
    input.click(2); // on the root window: the middle button opens no window-manager menu
    EXPECT_TRUE(
        test::waitUntil([&] { return escapes.size() == 1 && keys.size() == 2 && buttons.size() == 1; }));
    EXPECT_EQ(buttons.front().at(0).toInt(), 2);
    EXPECT_EQ(buttons.front().at(1).toPoint(), QPoint(300, 200));

    monitor.stop();
    input.tap(XK_Escape);
    test::pump(200);
    EXPECT_EQ(escapes.size(), 1) << "nothing after stop";
}
