#include "designsystem/ShadowSpill.h"

#include "DesignRender.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/ShapeShadowEffect.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::largestDifference;

const ActionButtonSpec footer{
    QStringLiteral("Remplacer"), QStringLiteral("↵"), 38, 12, 13, QFont::DemiBold, 14, true};

// Transparent boxes one inside the other, each given in its parent's coordinates; returns the innermost.
QWidget* nest(QWidget* host, const QList<QRect>& boxes) {
    QWidget* parent = host;
    for (const QRect& box : boxes) {
        auto* w = new QWidget(parent);
        w->setGeometry(box);
        parent = w;
    }
    return parent;
}

// A primary button whose row ends where the button ends (or whose footer is tighter than the shadow) is
// drawn with the same whole shadow as a button with room all around, at rest and pressed: the spill
// paints on whole pixels exactly what the rows cut away.
TEST(ShadowSpillTest, AShadowCutByItsRowsIsDrawnWhole) {
    const QSize size = PrimaryActionButton(footer).sizeHint();
    const int w = size.width();
    struct Case {
        const char* name;
        QList<QRect> boxes; // the button sits at (0, 0) of the innermost box
    } const cases[] = {
        {"row as large as the button", {QRect(20, 40, w, 38)}},
        {"row going on to the right", {QRect(150, 40, w + 60, 38)}},
        {"row inside a tight footer", {QRect(40, 30, w + 16, 58), QRect(0, 10, w, 38)}},
    };
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
        for (const Case& c : cases)
            for (const bool pressed : {false, true}) {
                auto clock = std::make_shared<ManualAnimationClock>(5);
                ThemeEnvironment environment = test::stillEnvironment(*palette);
                environment.clock = clock;
                QPoint at;
                for (const QRect& box : c.boxes)
                    at += box.topLeft();
                auto place = [&](QWidget& host, const QList<QRect>& boxes, QPoint position) {
                    host.resize(340, 140);
                    auto* button = new PrimaryActionButton(footer, nest(&host, boxes));
                    button->setEnvironment(environment);
                    button->setGeometry(QRect(position, size));
                    if (pressed) {
                        button->setDown(true);
                        emit button->pressed();
                    }
                };
                QWidget roomy, tight;
                place(roomy, {}, at);
                place(tight, c.boxes, {});
                clock->advance(1);

                const QImage whole = test::renderWidget(roomy);
                const QImage cut = test::renderWidget(tight);
                EXPECT_LE(largestDifference(whole, cut), 2)
                    << c.name << (pressed ? " pressed " : " ") << test::paletteName(*palette);
                // the shadow does reach beyond the row, below the button
                const QPointF below(at.x() + 40, at.y() + 38 + 8);
                EXPECT_GT(test::colourAt(cut, below).alpha(), 10) << c.name;
                if (!pressed && palette->isDark && c.boxes.size() == 2)
                    test::keepRender(cut, QStringLiteral("shadow-spill-footer"));
            }
}

// A widget that paints a disc's shadow in its own paint event, under the disc.
class Disc : public QWidget {
public:
    static constexpr ShadowSpec shadow() { return {18, 18, QPointF(0, 8), QColor(0, 0, 0, 120), false}; }
    static constexpr QRectF disc{4, 5, 36, 36};
    explicit Disc(QWidget* parent) : QWidget(parent) {
        spill = new ShadowSpill(this, true);
        spill->setShadow(shadow());
        spill->setShape([] { return disc; });
    }
    QPointer<ShadowSpill> spill;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        GaussianShadow::paint(p, disc, shadow());
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(disc);
    }
};

// A shadow painted by the widget itself and cut by the widget's own rectangle is completed from the
// nearest ancestor with room, and follows the widget as it moves, hides and goes away.
TEST(ShadowSpillTest, APaintedShadowIsCompletedFromTheNearestAncestorWithRoom) {
    QWidget window;
    window.resize(300, 200);
    auto* card = new QWidget(&window); // room enough for the shadow
    card->setGeometry(20, 20, 240, 150);
    auto* content = new QWidget(card); // as tight as a pill's content
    content->setGeometry(50, 40, 140, 46);
    auto* disc = new Disc(content);
    disc->setGeometry(0, 0, 140, 46);
    window.show();
    ASSERT_TRUE(disc->spill);
    EXPECT_EQ(disc->spill->host(), card);
    EXPECT_FALSE(disc->spill->spilledRegion().isEmpty());

    auto reference = [&](QPoint discAt) {
        QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = Disc::disc.translated(discAt);
        GaussianShadow::paint(p, shape, Disc::shadow());
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(shape);
        return image;
    };
    EXPECT_LE(largestDifference(test::renderWidget(window), reference({70, 60})), 2);
    test::keepRender(test::renderWidget(window), QStringLiteral("shadow-spill-disc"));

    content->move(60, 70);
    EXPECT_LE(largestDifference(test::renderWidget(window), reference({80, 90})), 2);

    disc->hide();
    EXPECT_FALSE(disc->spill->isVisibleTo(&window));
    disc->show();
    EXPECT_TRUE(disc->spill->isVisibleTo(&window));

    // The search stops at an ancestor with a graphics effect, even one without room: nothing can spill.
    content->setGraphicsEffect(new QGraphicsOpacityEffect);
    content->move(61, 70);
    EXPECT_TRUE(disc->spill->spilledRegion().isEmpty());
    EXPECT_FALSE(disc->spill->isVisibleTo(&window));

    const QPointer<ShadowSpill> spill = disc->spill;
    delete disc;
    EXPECT_TRUE(spill.isNull());
}

// A card built and laid out only by the render itself (as the still pictures are made: never shown, its
// layouts run while Qt holds updates off) still draws the whole shadow of its content's disc.
TEST(ShadowSpillTest, ACardLaidOutOnlyByTheRenderDrawsTheWholeShadow) {
    ThemedWidget host;
    host.setEnvironment(test::stillEnvironment(CorvanePalette::givre()));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    GlassStyle style{23, 22, 12, RGBA::white};
    auto* card = new GlassCard(style, &host);
    auto* disc = new Disc(nullptr);
    disc->setFixedSize(140, 46);
    card->setContent(disc);
    layout->addWidget(card);
    host.ensurePolished();

    // The render lays the card out; the disc's shadow below the card's edge must be there.
    QImage image(host.sizeHint() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    host.render(&painter, {}, {}, QWidget::DrawChildren);
    painter.end();
    const QRectF cardRect = card->cardRect().translated(card->pos());
    const QPointF belowDisc(cardRect.left() + Disc::disc.center().x(), cardRect.bottom() + 4);
    QImage bare(image.size(), QImage::Format_ARGB32_Premultiplied); // the card's own shadow alone
    bare.setDevicePixelRatio(2);
    bare.fill(Qt::transparent);
    QPainter p(&bare);
    GlassSurface::paintBackground(p, cardRect, style, CorvanePalette::givre(), GlassSurface::Backdrop::flat);
    p.end();
    EXPECT_GT(test::colourAt(image, belowDisc).alpha(), test::colourAt(bare, belowDisc).alpha() + 20);
}

// With room in the parent, nothing is cut and no layer is shown; the effect's own spill goes with it.
TEST(ShadowSpillTest, NothingSpillsWhereTheParentHasRoom) {
    QWidget host;
    host.resize(300, 140);
    auto* button = new PrimaryActionButton(footer, &host);
    button->setEnvironment(test::stillEnvironment(CorvanePalette::givre()));
    button->setGeometry(QRect(QPoint(40, 30), button->sizeHint()));
    auto* effect = qobject_cast<ShapeShadowEffect*>(button->graphicsEffect());
    ASSERT_TRUE(effect && effect->spill());
    const QPointer<ShadowSpill> spill = effect->spill();
    EXPECT_TRUE(spill->spilledRegion().isEmpty());
    EXPECT_FALSE(spill->isVisibleTo(&host));

    ActionButtonSpec flat = footer;
    flat.hasShadow = false;
    button->setSpec(flat);
    EXPECT_TRUE(spill.isNull());
}

} // namespace
} // namespace corvane
