/*
 * Tests how the footer's notes wrap: on one line when there is room, on two at most when there is
 * less. The first test checks a HintLabel alone against the static functions lineCount and
 * narrowestWidth. The others put the labels in a real PanelFooter through writingHints, which lays
 * the footer out at a given width and returns its labels.
 */
#include "design/CorvaneType.h"
#include "designsystem/DesignRender.h"
#include "designsystem/ThemedWidget.h"
#include "panel/HintLabel.h"
#include "panel/PanelFooter.h"

#include <QCoreApplication>
#include <QLayout>
#include <gtest/gtest.h>

namespace corvane {
namespace {

const QString finishedNote = QStringLiteral("Les paragraphes terminés sont déjà lisibles.");

TEST(HintLabel, OneLineWithRoomNeverMoreThanTwo) {
    const QFont font = CorvaneType::font(CorvaneType::caption);
    for (const QString& text : {finishedNote, QStringLiteral("pour annuler."),
                                QStringLiteral("Pas d'idée ? La réponse reste à un clic.")}) {
        SCOPED_TRACE(text.toStdString());
        HintLabel label(text, 2);
        label.setFont(font);
        // 4000 is far more than these short texts need, so this is the height of a single line and
        // serves as the unit below.
        const int oneLine = label.heightForWidth(4000);
        EXPECT_EQ(label.heightForWidth(label.sizeHint().width()), oneLine) << "its natural width is one line";
        EXPECT_EQ(HintLabel::lineCount(text, font, label.sizeHint().width()), 1);

        const int narrowest = label.minimumSizeHint().width();
        EXPECT_LE(HintLabel::lineCount(text, font, narrowest), 2);
        EXPECT_LE(label.heightForWidth(narrowest), 2 * oneLine + 2) << "the label wraps as the rule does";
        // One pixel less must push the text onto a third line, which proves that this width is the
        // smallest and not merely one that works. A text without a space has nowhere to break, so
        // it is left out.
        if (text.contains(' ') && narrowest > 1)
            EXPECT_GT(HintLabel::lineCount(text, font, narrowest - 1), 2) << "the narrowest such width";
    }
    // A single word cannot wrap: its whole width.
    EXPECT_EQ(HintLabel::narrowestWidth("anticonstitutionnellement", font, 2),
              HintLabel::narrowestWidth("anticonstitutionnellement", font, 1));
}

// The footer while a long text is being written, laid out at a card's inner width.
QList<HintLabel*> writingHints(PanelFooter& footer, int width) {
    // Lets show() trigger the usual layout work without a window appearing on the screen.
    footer.setAttribute(Qt::WA_DontShowOnScreen);
    footer.resize(width, 100);
    footer.show();
    // Layout requests are posted events, and no event loop runs here, so they are delivered by
    // hand before the layout is asked for its height.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The height of 100 was provisional: the real one depends on the width, because the notes
    // wrap. Callers read the labels' widths next, so the layout is activated at once.
    footer.resize(width, footer.layout()->totalHeightForWidth(width));
    footer.layout()->activate();
    return footer.findChildren<HintLabel*>();
}

TEST(HintLabel, TheWritingFooterKeepsItsNotesOnOneLineInTheWideCard) {
    PanelFooter::Model model{PanelFooterKind{PanelFooterKind::WritingLongText{3, true}}, {}, {}, false, {}};
    PanelFooter wide(model, PanelActions{});
    const QList<HintLabel*> hints = writingHints(wide, 1160 - 32);
    // Asserted first, since a footer without labels would let the loop below pass with nothing
    // checked.
    ASSERT_EQ(hints.size(), 2);
    for (HintLabel* hint : hints) {
        SCOPED_TRACE(hint->text().toStdString());
        EXPECT_GE(hint->width(), hint->sizeHint().width());
        EXPECT_EQ(HintLabel::lineCount(hint->text(), hint->font(), hint->width()), 1) << "one line";
    }

    // With less room than one line needs, each note keeps to two lines.
    PanelFooter narrow(model, PanelActions{});
    for (HintLabel* hint : writingHints(narrow, 800)) {
        SCOPED_TRACE(hint->text().toStdString());
        // The layout must not squeeze a label under its minimum, because two lines are enough only
        // from that width up.
        EXPECT_GE(hint->width(), hint->minimumSizeHint().width());
        EXPECT_LE(HintLabel::lineCount(hint->text(), hint->font(), hint->width()), 2);
    }
}

// Holds no expectation of its own: it keeps four renders, two palettes at two widths, and puts
// both in the name so that they stay apart.
TEST(HintLabel, WritingFooterRenders) {
    PanelFooter::Model model{PanelFooterKind{PanelFooterKind::WritingLongText{3, true}}, {}, {}, false, {}};
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        for (const int width : {1128, 800}) {
            ThemedWidget host;
            host.setEnvironment(test::stillEnvironment(*palette));
            auto* footer = new PanelFooter(model, PanelActions{}, &host);
            writingHints(*footer, width);
            // The host has no layout to fit it to the footer, so it takes the footer's size once
            // writingHints has settled it.
            host.resize(footer->size());
            const QColor glass = toQColor(palette->glassFill.composited(palette->referenceBackdrop()));
            test::keepRender(test::renderWidget(*footer, 2, glass),
                             QString("footer-writing-%1-%2").arg(test::paletteName(*palette)).arg(width));
        }
    }
}

} // namespace
} // namespace corvane
