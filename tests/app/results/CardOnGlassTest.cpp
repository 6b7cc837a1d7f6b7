#include "design/CorvanePalette.h"
#include "designsystem/DesignRender.h"
#include "designsystem/GlassSurface.h"
#include "results/ResultParts.h"

#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A pane that paints nothing: what the glass leaves to it shows.
class SilentCard final : public Card {
public:
    using Card::Card;

protected:
    void paintEvent(QPaintEvent*) override {}
};

struct GlassWithCards {
    GlassCard glass{GlassStyle{26, 30, 18, std::nullopt}};
    Card* card = nullptr;
    QScrollArea* scroll = nullptr;

    // `scrolled`: the card lies in a scroll area that shows only part of it; `nested`: a second card
    // inside the first.
    GlassWithCards(const CorvanePalette& palette, bool scrolled, bool nested, bool silent = false) {
        glass.setEnvironment(test::stillEnvironment(palette));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(19, 123, 17, 21); // room above a scrolled card: the glass's middle
        card = silent ? new SilentCard(Card::result(), 8) : new Card(Card::result(), 8);
        card->setMinimumSize(331, 247);
        if (nested) {
            auto* inner = new Card(Card::soft(), 0);
            inner->setMinimumHeight(150);
            card->stack()->addWidget(inner);
        }
        if (scrolled) {
            auto* page = new QWidget;
            auto* stack = new QVBoxLayout(page);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->addWidget(card);
            stack->addSpacing(200);
            scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setWidget(page);
            page->setAutoFillBackground(false); // as the panel's scroll areas: the glass shows through
            scroll->setFixedHeight(201);
            column->addWidget(scroll);
        } else {
            column->addWidget(card);
        }
        glass.setContent(content);
        glass.setAttribute(Qt::WA_DontShowOnScreen);
        glass.show();
        glass.adjustSize();
        if (scroll)
            scroll->verticalScrollBar()->setValue(97);
    }

    QImage render(qreal dpr) {
        QImage out((glass.size() + QSize(26, 14)) * dpr, QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        glass.render(&out, QPoint(13, 7), {}, QWidget::DrawChildren);
        return out;
    }
};

// A card on the panel's glass writes the inside of its middle once, its colour blended over the glass's,
// and the glass leaves those pixels to it: the picture is the one of the glass painted whole with the card
// blended over it, to the last bit, at every pixel ratio, cut by a scroll area or holding a card of its own.
TEST(CardOnGlass, PaintsThePixelsOfACardBlendedOverTheWholeGlass) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
        for (qreal dpr : {1.0, 1.5, 2.0})
            for (bool scrolled : {false, true})
                for (bool nested : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << test::paletteName(*palette) << " ratio " << dpr
                                 << (scrolled ? " scrolled" : "") << (nested ? " nested" : ""));
                    GlassWithCards scene(*palette, scrolled, nested);
                    const QImage left = scene.render(dpr);
                    scene.glass.setLeavesPanes(false);
                    const QImage whole = scene.render(dpr);
                    EXPECT_TRUE(left == whole)
                        << "largest difference " << test::largestDifference(left, whole);
                }
}

// The glass leaves a card's middle to it only where nothing comes between them.
TEST(CardOnGlass, TheGlassLeavesTheMiddleOnlyToACardRightOnIt) {
    const CorvanePalette& palette = CorvanePalette::graphite();
    auto leftUnpainted = [](GlassWithCards& scene) {
        const QImage image = scene.render(2);
        const QPointF middle =
            scene.card->mapTo(&scene.glass, QPointF(scene.card->rect().center())) + QPointF(13, 7);
        return qAlpha(image.pixel((middle * 2).toPoint())) == 0;
    };
    GlassWithCards plain(palette, false, false, true);
    EXPECT_TRUE(leftUnpainted(plain));
    plain.glass.setLeavesPanes(false);
    EXPECT_FALSE(leftUnpainted(plain)) << "switched off";

    GlassWithCards scrolled(palette, true, false, true);
    EXPECT_TRUE(leftUnpainted(scrolled)) << "in a scroll area";

    GlassWithCards faded(palette, false, false, true);
    faded.card->setGraphicsEffect(new QGraphicsOpacityEffect);
    EXPECT_FALSE(leftUnpainted(faded)) << "drawn through an effect";

    GlassWithCards filled(palette, false, false, true);
    filled.card->parentWidget()->setAutoFillBackground(true);
    EXPECT_FALSE(leftUnpainted(filled)) << "a background between them";
}

} // namespace
} // namespace corvane
