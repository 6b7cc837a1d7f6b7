#include "panel/PanelCard.h"

#include "designsystem/DesignRender.h"
#include "designsystem/SegmentedTrack.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

// A body or footer of a given height.
QWidget* block(int height) {
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

ThemeEnvironment live(double maxGlassHeight, const CorvanePalette& palette = CorvanePalette::graphite()) {
    ThemeEnvironment environment;
    environment.palette = palette;
    environment.maxGlassHeight = maxGlassHeight;
    environment.reducesMotion = true;
    return environment;
}

// The header row and the footer's frame as laid out, insets included.
int headerHeight(const PanelCard& card) {
    for (QAbstractButton* button : card.findChildren<QAbstractButton*>())
        if (button->accessibleName() == u"Fermer (Échap)"_s)
            return button->parentWidget()->sizeHint().height();
    return -1;
}
int footerHeight(const PanelCard& card) {
    return card.footerWidget()->parentWidget()->sizeHint().height();
}

} // namespace

TEST(PanelCardLayout, TheLimitIsTheGlassLessHeaderAndFooterNeverBelow80) {
    struct Case {
        double maxGlass;
        std::optional<double> header, footer;
        double limit;
    } cases[] = {
        {720, std::nullopt, std::nullopt, 574}, // the allowance before anything is measured
        {720, 50, std::nullopt, 574},
        {720, 50, 78, 592},
        {720, 400, 300, 80},
        {720, std::nan(""), 78, 80},
        {200, std::nullopt, std::nullopt, 54}, // the allowance has no floor
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PanelCardLayout::contentLimit(c.maxGlass, c.header, c.footer), c.limit)
            << c.maxGlass << " " << c.header.value_or(-1) << " " << c.footer.value_or(-1);
}

// The card's body takes its own height up to the glass less the header and the footer it measured, and
// scrolls only beyond it; a body exactly as high as the limit does not scroll.
TEST(PanelCardLayout, TheBodyScrollsOnlyBeyondWhatTheHeaderAndFooterLeave) {
    PanelCard card(PanelActions{});
    card.setMode(WritingMode::correct);
    card.setFooter(block(40));
    setThemeEnvironment(&card, live(500));
    const int header = headerHeight(card), footer = footerHeight(card);
    ASSERT_GT(header, 30);
    ASSERT_EQ(footer, 40 + 20 + 16);
    const double limit = 500 - header - footer;
    EXPECT_DOUBLE_EQ(card.contentLimit(), limit);

    struct Case {
        int body; // the body's height; its frame adds 16 above
        bool scrolls;
        double scrollHeight;
    } cases[] = {{100, false, 116}, {int(limit) - 16, false, limit}, {900, true, limit}};
    for (const Case& c : cases) {
        card.setBody(block(c.body));
        EXPECT_EQ(card.scrolls(), c.scrolls) << c.body;
        EXPECT_DOUBLE_EQ(card.scrollHeight(), c.scrollHeight) << c.body;
        EXPECT_EQ(card.findChild<QScrollArea*>()->verticalScrollBarPolicy(),
                  c.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff)
            << "the indicator shows only when the body scrolls: " << c.body;
    }

    ThemeEnvironment still = live(500);
    still.usesStaticBackdrop = true;
    setThemeEnvironment(&card, still);
    EXPECT_FALSE(card.scrolls()) << "a still picture shows the whole body";
    EXPECT_DOUBLE_EQ(card.scrollHeight(), 916);
}
// The header's mode picker is the segmented track: three buttons named after the modes, the current one
// selected, each pick reported (the current one too).
TEST(PanelCardHeader, TheModePickerIsATrackOfAccessibleSegments) {
    int picks = 0;
    std::optional<WritingMode> picked;
    PanelActions actions;
    actions.switchMode = [&](WritingMode mode) {
        ++picks;
        picked = mode;
    };
    PanelCard card(actions);
    card.setMode(WritingMode::translate);
    setThemeEnvironment(&card, live(700));
    auto* picker = card.findChild<SegmentedTrack*>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->spec().height, 26);
    EXPECT_EQ(picker->spec().inset, 2);
    EXPECT_EQ(picker->sizeHint().height(), 30);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::plateRadius(picker->spec()), 7.8);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::trackRadius(picker->spec()), 9.8);
    EXPECT_EQ(picker->spec().unselectedText, &CorvanePalette::textMuted);

    QAccessibleInterface* track = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->text(QAccessible::Name), u"Mode"_s);
    ASSERT_EQ(track->childCount(), 3);
    const QStringList titles{u"Corriger"_s, u"Traduire"_s, u"Reformuler"_s};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = track->child(i);
        EXPECT_EQ(segment->role(), QAccessible::Button) << i;
        EXPECT_EQ(segment->text(QAccessible::Name), titles[i]);
        EXPECT_EQ(bool(segment->state().selected), i == 1) << i;
    }

    const QList<QAbstractButton*> segments = picker->findChildren<QAbstractButton*>();
    ASSERT_EQ(segments.size(), 3);
    segments[2]->click();
    segments[1]->click();
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(picked, WritingMode::translate);

    card.setMode(WritingMode::rephrase);
    auto* after = card.findChild<SegmentedTrack*>();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isSelected(2));
    EXPECT_FALSE(after->isSelected(1));
}
