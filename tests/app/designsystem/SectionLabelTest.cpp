/*
 * Checks the section label's text, size and ink in both palettes. The label is rendered over an
 * opaque backdrop, and the colour is judged from the pixel farthest from that backdrop in
 * lightness, so the test needs no knowledge of where a letter falls.
 */
#include "designsystem/SectionLabel.h"

#include "design/CorvaneType.h"
#include "designsystem/DesignRender.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SectionLabelTest, UpperCasedInTheLabelColour) {
    for (const CorvanePalette* palette : {&CorvanePalette::givre(), &CorvanePalette::graphite()}) {
        SectionLabel label(QStringLiteral("Révision espacée"));
        label.setEnvironment(test::stillEnvironment(*palette));
        EXPECT_EQ(label.shownText(), QStringLiteral("RÉVISION ESPACÉE"));
        // Assistive technology gets the same capitals as the eye, accents included.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name),
                  QStringLiteral("RÉVISION ESPACÉE"));
        label.resize(label.sizeHint());
        EXPECT_GT(label.width(), 60);
        EXPECT_LE(label.height(), 18); // 11-point type
        const QImage image = test::renderWidget(label, 2, test::opaque(palette->referenceBackdrop()));
        test::keepRender(image,
                         QStringLiteral("section-label-") + QLatin1String(test::paletteName(*palette)));
        // The darkest (light palette) or lightest (dark palette) ink is the label colour itself.
        QColor extreme = test::opaque(palette->referenceBackdrop());
        // Antialiased edges mix ink with backdrop, so only a fully covered pixel reaches the true
        // colour. The search starts from the backdrop: a label that drew nothing would leave it
        // there and fail below.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (palette->isDark ? c.lightness() > extreme.lightness()
                                    : c.lightness() < extreme.lightness())
                    extreme = c;
            }
        EXPECT_TRUE(test::near(extreme, test::opaque(palette->textLabel), 6)) << extreme.name().toStdString();
    }
    // The weight belongs to the label itself and holds even with no text.
    EXPECT_EQ(SectionLabel(QString()).font().weight(), QFont::DemiBold);
}

} // namespace
} // namespace corvane
