#include "DesktopSession.h"
#include "ExecutableHome.h"
#include "SettingsPortal.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>
// After gtest: X11 defines macros (None, Bool) that clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The frame of the managed utility window (the panel, a Qt::Tool window) of a process; empty when none.
QRect utilityWindowOf(qint64 pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const auto property = [d](Window w, const char* name, Atom type, unsigned long length) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QList<unsigned long> values;
        if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, long(length), False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data)
            for (unsigned long i = 0; i < count; ++i)
                values << reinterpret_cast<unsigned long*>(data)[i];
        if (data)
            XFree(data);
        return values;
    };
    const unsigned long utility = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    QRect found;
    for (const unsigned long w : property(DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW, 1024)) {
        if (property(w, "_NET_WM_PID", XA_CARDINAL, 1).value(0) != static_cast<unsigned long>(pid) ||
            !property(w, "_NET_WM_WINDOW_TYPE", XA_ATOM, 8).contains(utility))
            continue;
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        XGetWindowAttributes(d, w, &attributes);
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        if (attributes.map_state == IsViewable)
            found = QRect(x, y, attributes.width, attributes.height);
    }
    XCloseDisplay(d);
    return found;
}

// The mean lightness of the middle of a rectangle of the screen, as the X server shows it.
double lightnessOf(const QRect& rect) {
    const QRect middle(rect.center() - QPoint(rect.width() / 5, rect.height() / 5),
                       QSize(2 * (rect.width() / 5), 2 * (rect.height() / 5)));
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, middle.x(), middle.y(), middle.width(), middle.height())
                             .toImage();
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++count;
        }
    return count ? sum / count : -1;
}

} // namespace

// The real executable, launched as the desktop launches it, with the desktop's settings portal on the
// bus: its panel opens in the desktop's light scheme and turns dark, then light again, while it shows,
// as the person switches their desktop's scheme. (Launching is where the portal's changes were lost.)
TEST(LaunchAppearance, TheRealExecutablesPanelSwitchesWithTheDesktopsScheme) {
    SettingsPortal portal(2, {QStringLiteral("org.freedesktop.appearance/color-scheme=uint32 2")});
    const ExecutableHome home;
    ASSERT_TRUE(home.seed(R"({"hasSeenWelcome": true, "panelTheme": "system"})"));

    QProcess app;
    QProcessEnvironment environment = home.environment();
    environment.remove(QStringLiteral("CORVANE_REDUCE_MOTION"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(CORVANE_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted());
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(
        waitUntil([&] { return bus->isServiceRegistered(QStringLiteral("org.corvane.Corvane")); }, 30000));

    // The desktop file's "correct" action on words selected elsewhere: no model is installed, so the
    // panel shows its failure card, on glass of the panel's palette.
    QGuiApplication::clipboard()->setText(QStringLiteral("I has a cat."), QClipboard::Selection);
    QDBusMessage action = QDBusMessage::createMethodCall(
        QStringLiteral("org.corvane.Corvane"), QStringLiteral("/org/corvane/Corvane"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    action << QStringLiteral("correct") << QVariant::fromValue(QVariantList{}) << QVariantMap{};
    QDBusConnection::sessionBus().asyncCall(action);
    double shown = -1;
    const auto panelLightness = [&] {
        const QRect panel = utilityWindowOf(app.processId());
        shown = panel.isEmpty() ? -1 : lightnessOf(panel);
        return shown;
    };
    ASSERT_TRUE(waitUntil([&] { return panelLightness() > 0.7; }, 30000)) << "no light panel: " << shown;

    portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    EXPECT_TRUE(waitUntil([&] { return panelLightness() >= 0 && shown < 0.3; })) << "stayed light: " << shown;
    portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
    EXPECT_TRUE(waitUntil([&] { return panelLightness() > 0.7; })) << "stayed dark: " << shown;

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(30000));
}
