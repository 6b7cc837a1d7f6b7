#include "designsystem/WindowCut.h"

#include "design/ContinuousCorners.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/PopIn.h"
#include "platform/Compositor.h"

#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The cut keeps the pixels the shape covers whole, whatever the corners, the fractions of the card's edges
// or how many cards, and none that the edge crosses (a partly covered pixel shows darker without a
// compositor) or that lies outside (it would show black).
TEST(WindowCutTest, KeepsThePixelsTheShapeCoversWholeAndNoneOnItsEdgeOrOutside) {
    QPainterPath two = continuousRoundedRect(QRectF(4, 4, 120, 40), 14);
    two.addPath(continuousRoundedRect(QRectF(30, 60, 60, 60), 30));
    struct Case {
        const char* name;
        QPainterPath shape;
    } const cases[] = {
        {"panel card", continuousRoundedRect(QRectF(36, 36, 380, 220), 26)},
        {"between pixels", continuousRoundedRect(QRectF(10.4, 7.6, 101.3, 50.5), 14)},
        {"capsule", continuousRoundedRect(QRectF(0, 0, 160, 36), 18)},
        {"two cards", two},
    };
    for (const Case& c : cases) {
        const QRegion cut = WindowCut::region(c.shape);
        const QRect bounds = c.shape.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
        int lost = 0, kept = 0, inside = 0;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const QRectF pixel(x, y, 1, 1);
                const bool inCut = cut.contains(QPoint(x, y));
                // An edge along the pixel's side does not cross it.
                if (c.shape.contains(pixel.adjusted(0.01, 0.01, -0.01, -0.01))) {
                    ++inside;
                    lost += !inCut;
                } else if (!c.shape.contains(pixel.adjusted(0.2, 0.2, -0.2, -0.2)))
                    kept += inCut;
            }
        EXPECT_EQ(kept, 0) << c.name;
        // Along a curve the flattened outline may leave a covered pixel a step short.
        EXPECT_LE(lost, inside / 500) << c.name;
    }
    EXPECT_TRUE(WindowCut::region(QPainterPath()).isEmpty());
}

// A window's shape is its outermost shown cards, at their card rectangles (the shadow's room left out).
TEST(WindowCutTest, TheGlassCardsShapeIsTheOutermostShownCards) {
    QWidget window;
    window.resize(400, 300);
    auto* outer = new GlassCard(GlassStyle{20, 16, 8, std::nullopt}, &window);
    outer->setGeometry(30, 20, 200, 150);
    auto* inner = new GlassCard(GlassStyle{6, 0, 0, std::nullopt}, outer);
    inner->setGeometry(0, 0, 300, 300); // beyond its parent: still adds nothing
    auto* hidden = new GlassCard(GlassStyle{6, 0, 0, std::nullopt}, &window);
    hidden->setGeometry(250, 200, 100, 80);
    hidden->hide();

    const QPainterPath shape = WindowCut::glassCards(&window);
    const QRectF card = outer->cardRect().translated(outer->pos());
    EXPECT_LT(card.width(), 200) << "the shadow's room is not card";
    EXPECT_EQ(shape.boundingRect(), continuousRoundedRect(card, 20).boundingRect());
    EXPECT_FALSE(shape.contains(card.topLeft() + QPointF(1, 1))) << "corner";
    EXPECT_TRUE(shape.contains(card.center()));
}

// Cut while no compositor runs, whole while one does, following it both ways; the window hears first.
TEST(WindowCutTest, FollowsTheCompositorStartingAndStopping) {
    auto compositor = std::make_shared<FixedCompositor>(false);
    QWidget window;
    window.resize(200, 120);
    int told = 0;
    auto* cut = new WindowCut(
        &window, compositor, [] { return continuousRoundedRect(QRectF(20, 20, 160, 80), 14); },
        [&] {
            ++told;
            EXPECT_EQ(window.mask().isEmpty(), !compositor->isRunning()) << "before the cut changes";
        });
    const QRegion card = WindowCut::region(continuousRoundedRect(QRectF(20, 20, 160, 80), 14));
    EXPECT_EQ(window.mask(), card);
    EXPECT_FALSE(cut->compositorRunning());

    compositor->setRunning(true);
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_TRUE(cut->compositorRunning());
    compositor->setRunning(false);
    EXPECT_EQ(window.mask(), card);
    EXPECT_EQ(told, 2);

    // No compositor at all counts as none running; an empty shape hides the whole window.
    QWidget bare;
    bare.resize(50, 50);
    new WindowCut(&bare, nullptr, [] { return QPainterPath(); });
    EXPECT_FALSE(bare.mask().isEmpty());
    EXPECT_FALSE(bare.mask().intersects(bare.rect()));
}

// The cut follows the window's size: a card that grows with its window is cut again.
TEST(WindowCutTest, FollowsTheWindowsSize) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new GlassCard(GlassStyle{10, 12, 6, std::nullopt});
    layout->addWidget(card);
    window.resize(200, 100);
    new WindowCut(&window, std::make_shared<FixedCompositor>(false));
    window.show();
    const QRect before = window.mask().boundingRect();
    window.resize(300, 160);
    const QRect after = window.mask().boundingRect();
    EXPECT_EQ(after.size() - before.size(), QSize(100, 60));
}

// A cut window shows no alpha: its outer card would fade in from black, so it makes no entrance; a card
// inside it still does, and so does the outer card once a compositor runs.
TEST(WindowCutTest, AnOuterCardOfACutWindowMakesNoEntrance) {
    auto compositor = std::make_shared<FixedCompositor>(false);
    QWidget window;
    new WindowCut(&window, compositor);
    const auto entrance = [&](QWidget* parent) {
        auto* card = new GlassCard(GlassStyle{10, 0, 0, std::nullopt}, parent);
        popIn(card, 0);
        return qobject_cast<PopInEffect*>(card->graphicsEffect()) != nullptr;
    };
    auto* outer = new GlassCard(GlassStyle{10, 0, 0, std::nullopt}, &window);
    EXPECT_FALSE(entrance(&window)) << "outer, cut";
    EXPECT_TRUE(entrance(outer)) << "inner, cut";
    compositor->setRunning(true);
    EXPECT_TRUE(entrance(&window)) << "outer, whole";
}

} // namespace
} // namespace corvane
