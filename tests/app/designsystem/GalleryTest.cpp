/*
 * Builds a themed panel that puts the design system's small components on one glass card with a
 * halo behind it, and renders it once with each of the two palettes. The constructor assembles the
 * widget tree and hands it the environment; showing the panel then runs the resize handler, which
 * places the halo from the card's laid-out geometry. The test reads accessible names from the live
 * panel before it is destroyed, then joins the two renders into one picture.
 */
#include "DesignRender.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/Chip.h"
#include "designsystem/CorvaneMenu.h"
#include "designsystem/EmphasizedText.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/GlowHalo.h"
#include "designsystem/KeyCap.h"
#include "designsystem/LogoTileView.h"
#include "designsystem/RevealingText.h"
#include "designsystem/SegmentedTrack.h"
#include "designsystem/XPChip.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// One panel of every component, as the floating panel would combine them: a halo behind a glass card.
class GalleryPanel : public ThemedWidget {
public:
    explicit GalleryPanel(const ThemeEnvironment& environment) {
        setEnvironment(environment);
        const qreal margin = CorvaneMetrics::panelGlowMargin;
        // The halo shares the card's radius but is left out of the layout below; its geometry
        // comes from resizeEvent, because it must reach beyond the card.
        halo = new GlowHaloView(
            {CorvaneMetrics::panelRadius, CorvaneMetrics::panelGlowBlur, std::nullopt, std::nullopt}, this);
        card = new GlassCard({CorvaneMetrics::panelRadius, 30, 18, std::nullopt}, this);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(int(margin), int(margin), int(margin), int(margin));
        outer->addWidget(card);

        // The widgets from here on are created without a parent: Qt's layouts give them one when
        // the row layouts join the column, which is installed on this widget.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(18, 16, 18, 18);
        column->setSpacing(12);

        auto* header = new QHBoxLayout;
        header->addWidget(new LogoTileView(CorvaneMetrics::logoTile));
        SegmentedTrackSpec modes;
        modes.label = QStringLiteral("Mode");
        modes.segments = {{0, QStringLiteral("Corriger")},
                          {1, QStringLiteral("Traduire")},
                          {2, QStringLiteral("Reformuler")}};
        modes.height = CorvaneMetrics::headerSegmentHeight;
        modes.fontSize = CorvaneType::headerSegment;
        modes.inset = CorvaneMetrics::headerTrackInset;
        modes.segmentPadding = CorvaneMetrics::headerSegmentPadding;
        auto* track = new SegmentedTrack(modes);
        track->setSelection(1);
        header->addWidget(track);
        header->addStretch();
        header->addWidget(new IconButton({QStringLiteral("arrow.left.arrow.right"),
                                          QStringLiteral("Inverser"), 28, std::nullopt, 10, std::nullopt}));
        header->addWidget(new IconButton(
            {QStringLiteral("xmark"), QStringLiteral("Fermer"), 28, std::nullopt, 11, std::nullopt}));
        column->addLayout(header);

        auto* chips = new QHBoxLayout;
        chips->addWidget(
            new ChipView({QStringLiteral("Accord"), std::nullopt, std::nullopt, 11, QFont::DemiBold}));
        chips->addWidget(new ChipView({QStringLiteral("B1"), environment.palette.accentTintText,
                                       environment.palette.accentTintFill, 11, QFont::Bold}));
        chips->addWidget(new KeyCapView({QStringLiteral("esc"), false, 20, 20, 11}));
        chips->addWidget(new KeyCapView({QStringLiteral("⌘C"), false, 20, 20, 11}));
        chips->addStretch();
        // These arguments must agree with the name the test looks up, 12 points d'expérience,
        // doublés.
        chips->addWidget(new XPChipView(12, true));
        column->addLayout(chips);

        column->addWidget(new RevealingText(
            QStringLiteral("Il fait beau aujourd'hui, allons nous promener au bord du lac."),
            CorvaneType::font(environment.palette.isDark ? CorvaneType::resultGraphite : CorvaneType::result,
                              QFont::Medium),
            environment.palette.textStrong, true));
        column->addWidget(
            new EmphasizedText(QStringLiteral("Avec **avoir**, le participe passé s'accorde avec le "
                                              "**complément d'objet direct** placé avant.")));
        // A plain QLabel is styled by hand here, once, from the constructor's environment; name()
        // gives #rrggbb, so the colour's alpha is not carried over.
        auto* menuLabel = new QLabel(QStringLiteral("Niveau de détail : complet ⌄"));
        menuLabel->setStyleSheet(
            QStringLiteral("color: %1").arg(toQColor(environment.palette.textBody).name()));
        menuLabel->setFont(CorvaneType::font(12, QFont::Medium));
        column->addWidget(new CorvaneMenu(menuLabel));

        auto* footer = new QHBoxLayout;
        footer->addWidget(new SecondaryActionButton(
            {QStringLiteral("Copier"), QStringLiteral("⌘C"), 38, 12, 13, QFont::DemiBold, 12, false}));
        footer->addStretch();
        footer->addWidget(new PrimaryActionButton(
            {QStringLiteral("Remplacer"), QStringLiteral("↵"), 38, 12, 13, QFont::DemiBold, 14, true}));
        column->addLayout(footer);
        card->setContent(content);
        // Runs last so that the tree it starts from already holds the card and its content.
        setThemeEnvironment(this, environment);
    }

    void resizeEvent(QResizeEvent* event) override {
        ThemedWidget::resizeEvent(event);
        // Applies pending layout changes first, since the halo is computed from the card's
        // geometry.
        layout()->activate();
        const QRectF glass = card->geometry().marginsRemoved(card->contentsMargins());
        // Each side moves outwards by spread minus inset: with a spread of 40 and an inset of 10,
        // say, the halo would reach 30 further than the glass on each side.
        const qreal inset = CorvaneMetrics::panelGlowInset, spread = GlowHalo::spread(halo->style());
        halo->setGeometry(
            glass.adjusted(inset - spread, inset - spread, spread - inset, spread - inset).toRect());
        // Keeps the halo at the bottom of the sibling stack, so the card is painted over it.
        halo->lower();
    }

    GlowHaloView* halo;
    GlassCard* card;
};

TEST(GalleryTest, EveryComponentInBothPalettesUnderReduceMotion) {
    QImage gallery;
    QList<QImage> panels;
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ThemeEnvironment environment;
        environment.palette = *palette;
        environment.reducesMotion = true;
        environment.clock = std::make_shared<ManualAnimationClock>(787'000'000);
        GalleryPanel panel(environment);
        // expandedTo takes the larger value per dimension, so the height of 0 leaves the hint's
        // height as it is.
        panel.resize(panel.sizeHint().expandedTo(QSize(CorvaneMetrics::panelWidth + 72, 0)));
        // Must come before the accessibility check: Qt reports a widget that is not shown as
        // invisible, and the loop below would skip it.
        panel.show();
        const QImage image = test::renderWidget(panel, 2, toQColor(palette->referenceBackdrop()));
        panels << image;

        // Accessibility of the whole panel: the decorations are hidden, the buttons named.
        QStringList names;
        for (QWidget* w : panel.findChildren<QWidget*>()) {
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
            if (a11y && !a11y->state().invisible && !a11y->text(QAccessible::Name).isEmpty())
                names << a11y->text(QAccessible::Name);
        }
        for (const char* expected :
             {"Mode", "Fermer", "Inverser", "Copier", "Remplacer", "12 points d'expérience, doublés"})
            EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_FALSE(names.contains(QStringLiteral("esc")));
    }
    // Sizes are in device pixels; if the heights differ, the shorter panel leaves a transparent
    // strip below it.
    gallery = QImage(panels[0].width() + panels[1].width(), std::max(panels[0].height(), panels[1].height()),
                     QImage::Format_ARGB32_Premultiplied);
    gallery.fill(Qt::transparent);
    QPainter painter(&gallery);
    // At ratio 2 drawImage would draw the render at half its pixel size, so a copy at ratio 1 is
    // drawn pixel for pixel.
    QImage first = panels[0].copy();
    first.setDevicePixelRatio(1);
    painter.drawImage(0, 0, first);
    QImage second = panels[1].copy();
    second.setDevicePixelRatio(1);
    painter.drawImage(panels[0].width(), 0, second);
    painter.end();
    // Set after painting, so the coordinates above stay in device pixels while the kept image has
    // the panels' logical size.
    gallery.setDevicePixelRatio(2);
    test::keepRender(gallery, QStringLiteral("designsystem-gallery"));
    EXPECT_GT(gallery.width(), 0);
}

} // namespace
} // namespace corvane
