#include "DesktopSession.h"
#include "SettingsPortal.h"
#include "designsystem/ThemedWidget.h"
#include "kit/settings/AppSettings.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "panel/RewardToast.h"
#include "platform/Compositor.h"
#include "platform/PortalSettings.h"
#include "session/SessionHarness.h"
#include "shell/DesktopAppearance.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

// The desktop's colour scheme and motion setting, as a settings portal on the session bus gives them,
// followed by a panel on screen without a restart.
namespace {

const QString appearance = u"org.freedesktop.appearance"_s;
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;
using test::SettingsPortal;

struct Panel {
    SessionHarness h;
    DesktopAppearance desktop;
    std::unique_ptr<PortalSettings> portal;
    std::unique_ptr<PanelController> controller;

    Panel() {
        h.settings.setExplainsCorrections(false);
        h.settings.setPanelTheme(PanelTheme::system);
        portal = std::make_unique<PortalSettings>(desktop);
        PanelController::Platform platform;
        platform.timer = h.timer;
        platform.compositor = systemCompositor();
        platform.playRewardSound = [] {};
        platform.appearance = &desktop;
        controller = std::make_unique<PanelController>(h.session, h.settings, false, PanelController::Shell{},
                                                       std::move(platform));
    }
    void showResult() {
        h.select(u"I has a cat."_s);
        h.reply(correctionReply(u"I have a cat."_s));
        runTask(h.session.start(WritingMode::correct));
        ASSERT_TRUE(test::waitUntil([&] { return controller->panel()->isVisible(); }));
    }
    const ThemeEnvironment& shown() const {
        return nearestEnvironment(controller->rootView()->contentWidget());
    }
    // The mean lightness of the glass as the panel paints it now.
    double glassLightness() const {
        const QImage image = controller->rootView()->grab().toImage();
        const QRect glass = controller->rootView()->glassRect().toRect().adjusted(16, 16, -16, -16);
        double sum = 0;
        int count = 0;
        for (int y = glass.top(); y <= glass.bottom(); y += 3)
            for (int x = glass.left(); x <= glass.right(); x += 3) {
                sum += QColor(image.pixel(x, y)).lightnessF();
                ++count;
            }
        return count ? sum / count : -1;
    }
};

bool isGraphite(const ThemeEnvironment& environment) {
    return environment.palette == CorvanePalette::graphite();
}

} // namespace

TEST(AppearanceDesktop, TheSystemThemeAndReduceMotionFollowThePortalWhileThePanelShows) {
    qunsetenv("CORVANE_REDUCE_MOTION");
    SettingsPortal portal(2, {u"org.freedesktop.appearance/color-scheme=uint32 2"_s,
                              u"org.gnome.desktop.interface/enable-animations=true"_s});
    Panel panel;
    ASSERT_TRUE(test::waitUntil([&] { return panel.desktop.preferences().colorScheme == 2u; }))
        << "read at start through ReadOne";
    panel.showResult();
    EXPECT_FALSE(isGraphite(panel.shown()));
    EXPECT_FALSE(panel.shown().reducesMotion);
    const double light = panel.glassLightness();

    // A toast on screen switches with the panel.
    panel.controller->toast()->present(
        Reward{.completionID = QUuid::createUuid(), .xp = 15, .todayCount = 1, .dailyGoal = 5},
        panel.controller->panel()->geometry(), panel.shown());
    ASSERT_TRUE(panel.controller->toast()->view());

    portal.set(appearance, u"color-scheme"_s, 1u);
    ASSERT_TRUE(test::waitUntil([&] { return isGraphite(panel.shown()); })) << "dark, without a restart";
    EXPECT_TRUE(isGraphite(panel.controller->toast()->view()->environment()));
    EXPECT_LT(panel.glassLightness(), light - 0.3) << "the glass is painted dark now";

    // Each of the desktop's motion settings turns reduce motion on and off again, live.
    struct Case {
        QString group;
        QString key;
        QVariant off;
        QVariant on;
    };
    const Case cases[] = {
        {gnome, u"enable-animations"_s, false, true},
        {kde, u"AnimationDurationFactor"_s, u"0"_s, u"0.5"_s}, // KDE's portal gives the factor as text
        {appearance, u"reduced-motion"_s, 1u, 0u},
    };
    for (const Case& c : cases) {
        portal.set(c.group, c.key, c.off);
        EXPECT_TRUE(test::waitUntil([&] { return panel.shown().reducesMotion; })) << c.key.toStdString();
        EXPECT_TRUE(panel.controller->toast()->view() == nullptr ||
                    panel.controller->toast()->view()->environment().reducesMotion);
        portal.set(c.group, c.key, c.on);
        EXPECT_TRUE(test::waitUntil([&] { return !panel.shown().reducesMotion; })) << c.key.toStdString();
    }

    // The user's own level still reduces motion whatever the desktop says.
    panel.h.settings.setAnimationLevel(AnimationLevel::reduced);
    EXPECT_TRUE(test::waitUntil([&] { return panel.shown().reducesMotion; }));

    // The user's fixed theme wins over the desktop's scheme.
    panel.h.settings.setPanelTheme(PanelTheme::givre);
    EXPECT_TRUE(test::waitUntil([&] { return !isGraphite(panel.shown()); }));
    portal.set(appearance, u"color-scheme"_s, 1u);
    test::pump(100);
    EXPECT_FALSE(isGraphite(panel.shown()));
}

// A portal before version 2 has no ReadOne: its Read answers, one variant deeper, and the panel opens in
// the desktop's scheme and motion from the first showing.
TEST(AppearanceDesktop, AnOlderPortalIsReadThroughRead) {
    qunsetenv("CORVANE_REDUCE_MOTION");
    SettingsPortal portal(1, {u"org.freedesktop.appearance/color-scheme=uint32 1"_s,
                              u"org.kde.kdeglobals.KDE/AnimationDurationFactor='0'"_s});
    Panel panel;
    ASSERT_TRUE(test::waitUntil(
        [&] { return panel.desktop.preferences().colorScheme == 1u && panel.desktop.disablesAnimations(); }));
    panel.showResult();
    EXPECT_TRUE(isGraphite(panel.shown()));
    EXPECT_TRUE(panel.shown().reducesMotion);

    portal.set(appearance, u"color-scheme"_s, 2u);
    EXPECT_TRUE(test::waitUntil([&] { return !isGraphite(panel.shown()); }));
}
