/*
 * Checks that a view already built redraws in the new colours when its theme environment changes.
 * expectFollowsThePalette builds the same view twice, once under graphite and then switched to
 * givre, once directly under givre, and compares the two pictures. The tests hand it builders for
 * several kinds of footer and for the failure card.
 */
#include "design/CorvaneMetrics.h"
#include "designsystem/DesignRender.h"
#include "designsystem/ThemedWidget.h"
#include "kit/app/CorvaneError.h"
#include "panel/FailureCard.h"
#include "panel/PanelFooter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

using Build = std::function<QWidget*(QWidget* host)>;

// The view built under `palette`, laid out at its own size and rendered.
struct Built {
    // The builder makes the view a child of this host, which therefore owns it: the view lives as
    // long as the struct.
    std::unique_ptr<ThemedWidget> host = std::make_unique<ThemedWidget>();
    QWidget* view = nullptr;
};
QImage renderBuilt(const Build& build, const CorvanePalette& palette, Built& built) {
    // The environment comes before the build so that a view reading its colours in its constructor
    // already finds this palette.
    setThemeEnvironment(built.host.get(), test::stillEnvironment(palette));
    built.view = build(built.host.get());
    setThemeEnvironment(built.host.get(), test::stillEnvironment(palette)); // as the panel's root does
    built.view->adjustSize();
    return test::renderWidget(*built.view);
}

// Built under graphite then switched to givre, the view draws as one built under givre; and back.
void expectFollowsThePalette(const char* name, const Build& build) {
    Built switched, fresh;
    const QImage dark = renderBuilt(build, CorvanePalette::graphite(), switched);
    // Only the environment changes here. The view is not rebuilt, so a colour it kept from its
    // construction would show in the next render.
    setThemeEnvironment(switched.host.get(), test::stillEnvironment(CorvanePalette::givre()));
    const QImage light = test::renderWidget(*switched.view);
    const QImage built = renderBuilt(build, CorvanePalette::givre(), fresh);
    test::keepRender(light, u"live-palette-%1-switched-givre"_s.arg(QLatin1String(name)));
    test::keepRender(built, u"live-palette-%1-givre"_s.arg(QLatin1String(name)));
    test::keepRender(dark, u"live-palette-%1-graphite"_s.arg(QLatin1String(name)));
    // A mismatch ends this helper only: the caller's loop goes on to its next case.
    ASSERT_EQ(light.size(), built.size()) << name;
    EXPECT_LE(test::largestDifference(light, built), 1) << name << ": a colour stayed graphite";
    // The check above tolerates a difference of 1 between the two givre pictures. This one
    // requires more than 40 from graphite, without which a view that drew nothing in either
    // palette would pass.
    EXPECT_GT(test::largestDifference(light, dark), 40) << name << ": nothing changed";
}

PanelFooter::Model footerModel(PanelFooterKind kind, std::optional<qint64> xp = {},
                               std::optional<QString> notice = {}) {
    return PanelFooter::Model{std::move(kind), std::nullopt, xp, false, std::move(notice)};
}

} // namespace

TEST(LivePalette, EveryFooterFollowsAChangeOfPalette) {
    using K = PanelFooterKind;
    const struct {
        const char* name;
        PanelFooter::Model model;
        double cardWidth;
    } cases[] = {
        {"result-xp", footerModel(K{K::Result{true}}, 12, u"Ta progression n'a pas pu être enregistrée."_s),
         CorvaneMetrics::panelWidth},
        {"writing-hints", footerModel(K{K::WritingLongText{3, true}}), CorvaneMetrics::panelWidthLong},
        {"challenge-hint", footerModel(K{K::Challenge{}}), CorvaneMetrics::panelWidth},
        {"wide-review", footerModel(K{K::Review{u"2 sur 3 changements acceptés"_s, false, true, 0.66}}, 8),
         CorvaneMetrics::panelWidthLong},
    };
    // The builder holds the case by reference, which is enough because both of its calls happen
    // before the iteration ends.
    for (const auto& c : cases)
        expectFollowsThePalette(c.name, [&](QWidget* host) {
            auto* view = new PanelFooter(c.model, PanelActions{}, host);
            view->setFixedWidth(int(c.cardWidth) - 32); // the card's insets
            return view;
        });
}

TEST(LivePalette, TheFailureCardFollowsAChangeOfPalette) {
    // The error is made anew on each of the two calls, so both cards start from equal content and
    // differ only by palette.
    expectFollowsThePalette("failure", [](QWidget* host) {
        return new FailureCard(CorvaneError::generationFailed(u"r"_s), PanelActions{}, host);
    });
}
