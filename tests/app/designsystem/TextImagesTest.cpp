#include "designsystem/TextImages.h"

#include "DesignRender.h"
#include "design/CorvaneType.h"
#include "designsystem/ShapeImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A label drawn from its image looks as drawn in place: at every pixel ratio, wherever it falls between
// device pixels, over a picture or nothing, in a translucent colour, aligned either way, and cut to its rect
// where it does not fit there, as drawText cuts it.
TEST(TextImagesTest, LabelsLookAsDrawnInPlace) {
    struct Case {
        QRectF rect;
        int flags;
        QString text;
    };
    const QList<Case> cases{
        {{10, 8, 120, 30}, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Accepter")},
        {{10.5, 8.25, 90, 14}, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DANS L'ORDRE DU TEXTE")},
        {{4, 40, 40, 12}, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Reformuler jgpq")},
        {{60, 44, 24, 24}, Qt::AlignCenter, QStringLiteral("⌘")},
    };
    const QFont font = CorvaneType::font(13, QFont::DemiBold);
    for (const Case& c : cases)
        for (qreal dpr : {1.0, 1.5, 2.0})
            for (QPointF shift : {QPointF(0, 0), QPointF(0.5, 0.25)})
                for (bool overPicture : {false, true}) {
                    auto render = [&](bool kept) {
                        QImage out = test::canvas({160, 80}, dpr, overPicture);
                        QPainter p(&out);
                        p.translate(shift);
                        p.setFont(font);
                        p.setPen(QColor(30, 40, 200, 200));
                        if (kept)
                            TextImages::draw(p, c.rect, c.flags, c.text);
                        else
                            p.drawText(c.rect, c.flags, c.text);
                        return out;
                    };
                    // Blending a kept image rounds once more than drawing in place.
                    EXPECT_LE(test::largestDifference(render(false), render(true)), 2)
                        << c.text.toStdString() << " ratio " << dpr << " shift " << shift.x() << ","
                        << shift.y() << (overPicture ? " over a picture" : "");
                }
}

// The same label in the same colour is drawn from one image; another colour makes another. Its advance is
// the font's.
TEST(TextImagesTest, KeepsOneImagePerLabelAndColourAndMeasuresAsTheFont) {
    ShapeImages::clearCache();
    QImage out(QSize(300, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(2);
    QPainter p(&out);
    p.setFont(CorvaneType::font(12, QFont::Normal));
    p.setPen(Qt::black);
    TextImages::draw(p, {10, 10, 80, 20}, Qt::AlignCenter, QStringLiteral("Ignorer"));
    TextImages::draw(p, {110, 60, 80, 20}, Qt::AlignCenter, QStringLiteral("Ignorer"));
    EXPECT_EQ(ShapeImages::cachedCount(), 1);
    p.setPen(Qt::white);
    TextImages::draw(p, {10, 10, 80, 20}, Qt::AlignCenter, QStringLiteral("Ignorer"));
    EXPECT_EQ(ShapeImages::cachedCount(), 2);

    const QFont font = CorvaneType::font(14, QFont::DemiBold);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(TextImages::advance(font, QStringLiteral("Corriger")),
                  QFontMetricsF(font).horizontalAdvance(QStringLiteral("Corriger")));
}

} // namespace
} // namespace corvane
