#include "DesktopSession.h"
#include "LaunchedApp.h"
#include "access/AtspiBus.h"
#include "access/AtspiTextElement.h"
#include "access/KWinWindowOrigin.h"
#include "access/RemoteDesktopKeyboard.h"
#include "access/SystemFocusAccess.h"
#include "access/X11Display.h"
#include "access/X11Windows.h"
#include "access/desktop/DesktopAccessibility.h"
#include "access/desktop/FieldApp.h"
#include "kit/async/AsyncEvent.h"
#include "panel/PanelPlacement.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

// The main job through the launched application on KDE Plasma: Ctrl+Alt+Space typed through the portal's
// RemoteDesktop keyboard reaches Corvane through KDE's shortcut service, the selection of a native GTK 3
// window is captured over the accessibility bus and the panel shown next to it (placed through KWin's report
// of where the window is) while the window keeps the keyboard, and Return writes the result back.
namespace {

constexpr quint32 controlL = 0xffe3, altL = 0xffe9, space = 0x20, returnKey = 0xff0d;

// When the panel's window was first exposed, on the clock the test started.
class ExposureClock : public QObject {
public:
    ExposureClock(QWidget& panel, const QElapsedTimer& clock) : m_panel(panel), m_clock(clock) {
        qApp->installEventFilter(this);
    }
    std::optional<qint64> exposedAt() const { return m_exposedAt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_exposedAt && event->type() == QEvent::Expose && watched == m_panel.windowHandle() &&
            m_panel.windowHandle()->isExposed())
            m_exposedAt = m_clock.elapsed();
        return false;
    }

private:
    QWidget& m_panel;
    const QElapsedTimer& m_clock;
    std::optional<qint64> m_exposedAt;
};

// Where KWin shows the active window's surface, through a window script of the test's own (the launched
// application loads the same script later and replaces it).
std::optional<QPointF> activeSurfaceCorner(qint32 processID) {
    const auto origin = KWinWindowOrigin::start();
    if (!origin || !processUntil([&] { return origin->activeWindowOrigin(processID).has_value(); }))
        return std::nullopt;
    return origin->activeWindowOrigin(processID);
}

TEST(KdeLaunch, TheShortcutShowsThePanelNextToTheNativeSelectionWithoutFocusAndReturnWritesBack) {
    ASSERT_TRUE(turnDesktopAccessibilityOn());
    const DesktopBackends backends =
        chooseBackends(DesktopFacts::gather(QProcessEnvironment::systemEnvironment()));
    ASSERT_EQ(backends.shortcuts, ShortcutBackend::kglobalaccel) << describe(backends).toStdString();
    ASSERT_EQ(backends.geometry, GeometryBackend::kwinScript) << describe(backends).toStdString();

    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Bonjour. I has a cat. Merci."));
    ASSERT_EQ(field.send(QStringLiteral("focus field")), QStringLiteral("done"));
    field.send(QStringLiteral("select I has a cat."));
    auto bus = AtspiBus::shared();
    SystemFocusAccess focus(bus, true);
    ASSERT_TRUE(processUntil([&] {
        const auto app = focus.frontmostApp();
        return app && app->processID == field.pid() && focus.focusedElement(*app);
    }));
    // The selection's rectangle as GTK gives it (relative to its surface), moved to where KWin shows it.
    const auto object = bus->focused();
    ASSERT_TRUE(object);
    const auto relative = AtspiTextElement(bus, *object, true).selectionBounds();
    ASSERT_TRUE(relative && relative->width() > 0);
    const auto corner = activeSurfaceCorner(field.pid());
    ASSERT_TRUE(corner);
    const QRectF onScreen = relative->translated(*corner);

    // Plasma's panel hosts Corvane's tray icon (without one, the settings window would open in its place).
    const ScopedTray tray;
    ASSERT_TRUE(tray.isAvailable());
    LaunchedApp app(false, true, backends);
    ASSERT_EQ(app.windows().shortcuts().binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
    auto gate = std::make_shared<AsyncEvent>();
    app.services.scripted->add(
        ScriptedReply::gated(gate, QStringLiteral(R"({"corrected": "I have a cat."})")));
    RemoteDesktopKeyboard keys;
    ASSERT_TRUE(QCoro::waitFor(keys.start()));

    QElapsedTimer clock;
    ExposureClock exposure(app.panel(), clock);
    clock.start();
    ASSERT_TRUE(keys.sendChord({controlL, altL, space}));
    ASSERT_TRUE(processUntil([&] { return exposure.exposedAt().has_value(); })) << "no panel";
    std::printf("key to panel shown: %lld ms\n", static_cast<long long>(*exposure.exposedAt()));
    ASSERT_TRUE(app.session().phase().isLoading());

    // The native window keeps the keyboard while the request runs.
    EXPECT_FALSE(app.panel().isActiveWindow());
    const auto front = focus.frontmostApp();
    EXPECT_TRUE(front && front->processID == field.pid());

    // Placed next to the selection where KWin shows it: below it, the glass's edge 14 under the words.
    ASSERT_TRUE(app.session().selection());
    EXPECT_EQ(app.session().selection()->anchor, onScreen);
    const QRectF glass = QRectF(app.panel().geometry())
                             .adjusted(PanelPlacement::glassMargin, PanelPlacement::glassMargin,
                                       -PanelPlacement::glassMargin, -PanelPlacement::glassMargin);
    EXPECT_NEAR(glass.top(), onScreen.bottom() + 14, 1)
        << "glass " << glass.y() << ", words " << onScreen.y();
    EXPECT_NEAR(glass.left(), onScreen.left() - 10, 1) << "glass " << glass.x() << ", words " << onScreen.x();

    // The result takes the keyboard; Return writes it into the native field.
    gate->set();
    ASSERT_TRUE(processUntil([&] { return app.session().phase().isResult() && app.panelHasKeyboard(); }));
    ASSERT_TRUE(keys.sendChord({returnKey}));
    EXPECT_TRUE(processUntil([&] { return field.text() == QStringLiteral("Bonjour. I have a cat. Merci."); }))
        << qPrintable(field.text());
    EXPECT_TRUE(processUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
}

// Keys that reach one window.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWindow* window) { window->installEventFilter(this); }
    int presses() const { return m_presses; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++m_presses;
        return false;
    }

private:
    int m_presses = 0;
};

// A window the person asked for (here the settings, as the failure card's "Voir le modèle" opens them)
// comes in front of the native window that has the keyboard, and takes it: KWin makes it its active window
// and the next key typed reaches it, not the native field.
TEST(KdeLaunch, TheSettingsWindowAskedForComesInFrontOfANativeWindowWithTheKeyboard) {
    const DesktopBackends backends =
        chooseBackends(DesktopFacts::gather(QProcessEnvironment::systemEnvironment()));
    ASSERT_EQ(backends.desktop, DesktopKind::plasma) << describe(backends).toStdString();
    const auto origin = KWinWindowOrigin::start();
    ASSERT_TRUE(origin);
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Bonjour"));
    ASSERT_EQ(field.send(QStringLiteral("focus field")), QStringLiteral("done"));
    const auto isActive = [&](qint64 processID) {
        const auto report = origin->lastReport();
        return report && report->processID == processID;
    };
    ASSERT_TRUE(processUntil([&] { return isActive(field.pid()); }));

    const ScopedTray tray; // else the settings window opens at launch
    ASSERT_TRUE(tray.isAvailable());
    LaunchedApp app(false, false, backends);
    RemoteDesktopKeyboard keys;
    ASSERT_TRUE(QCoro::waitFor(keys.start()));
    // Shown the first time, and again after the person closed it and went back to typing in the native
    // window.
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(processUntil([&] { return isActive(field.pid()); }));
        ASSERT_TRUE(keys.sendChord({'a'}));
        ASSERT_TRUE(processUntil([&] { return field.text().count('a') == round; }))
            << qPrintable(field.text());
        const QString typed = field.text();

        app.windows().showSettings();
        QWidget* settings = app.windows().coordinator()->settingsWindow();
        ASSERT_TRUE(settings && settings->windowHandle());
        const KeyCounter counter(settings->windowHandle());
        // KWin's active X11 window, as XWayland's root window reports it.
        const auto xActive = [] { return X11Windows::activeWindow(x11Display()).value_or(0); };
        EXPECT_TRUE(processUntil([&] {
            return xActive() == settings->winId() && settings->isActiveWindow();
        })) << "active window "
            << xActive() << ", settings " << settings->winId();
        ASSERT_TRUE(keys.sendChord({'x'}));
        EXPECT_TRUE(processUntil([&] { return counter.presses() > 0; })) << "the key went elsewhere";
        EXPECT_EQ(field.text(), typed);
        settings->close();
    }
}

} // namespace
