/*
 * Checks the small building blocks that result cards share: card looks, the review link, the ink
 * button and section headers. Each factory is called directly, and the widget it returns is
 * examined for text, size or spacing. The widgets get no parent here, so a unique_ptr owns each
 * one for the length of its test.
 */
#include "results/ResultParts.h"

#include "designsystem/AccessibilityRoles.h"
#include "designsystem/KeyCap.h"
#include "results/RunText.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;
using namespace Qt::StringLiterals;

TEST(ResultParts, AResultCardWithAFillOfItsOwnHasNoBorder) {
    const Card::Look plain = Card::result();
    EXPECT_EQ(plain.fill, &CorvanePalette::cardFill);
    // Fills and strokes are pointers to palette members rather than colours, so this check holds
    // for whichever palette is in use.
    EXPECT_EQ(plain.stroke, std::optional<Role>(&CorvanePalette::cardStroke));
    const Card::Look filled = Card::result(&CorvanePalette::insertionFill);
    EXPECT_EQ(filled.fill, &CorvanePalette::insertionFill);
    EXPECT_EQ(filled.stroke, std::nullopt);
}

TEST(ResultParts, TheReviewLinkSaysWhereTheRuleStandsOnOneLine) {
    std::unique_ptr<QWidget> in(reviewStatusLink(RuleStatus::Review::inReviews, [] {}));
    auto* inText = qobject_cast<RunText*>(in.get());
    ASSERT_TRUE(inText);
    EXPECT_EQ(inText->text(), u"✓ Dans tes révisions"_s);
    EXPECT_FALSE(inText->hasHeightForWidth()) << "one line";

    std::unique_ptr<QWidget> joins(reviewStatusLink(RuleStatus::Review::joinsWhenUsed, [] {}));
    EXPECT_EQ(joins->toolTip(), u"Faute répétée : sa carte est créée quand tu utilises cette correction."_s);
    // A rule that cannot be reviewed gives a null widget, so callers have to test the result
    // before adding it to a layout.
    EXPECT_EQ(reviewStatusLink(RuleStatus::Review::unavailable, [] {}), nullptr);
}

// The ink button's key sits 8 after the title on a badge of at least 20 x 20 that screen readers skip.
TEST(ResultParts, TheInkButtonsKeyIsABadgeAfterTheTitle) {
    std::unique_ptr<ShapeButton> button(inkButton(u"Accepter"_s, 32, u"↵"_s));
    auto* badge = button->findChild<InkKeyBadge*>();
    ASSERT_TRUE(badge);
    EXPECT_GE(badge->width(), 20);
    EXPECT_GE(badge->height(), 20);
    EXPECT_TRUE(isHiddenFromAccessibility(badge));
    EXPECT_EQ(button->row()->spacing(), 8);
    EXPECT_EQ(button->accessibleName(), u"Accepter"_s);
    // Without a key argument there must be no badge at all, not an empty one.
    std::unique_ptr<ShapeButton> bare(inkButton(u"Accepter"_s, 32));
    EXPECT_EQ(bare->findChild<InkKeyBadge*>(), nullptr);
}

TEST(ResultParts, ASectionHeadersKeyCapSits5BeforeItsCaption) {
    std::unique_ptr<QWidget> header(sectionHeader(u"Explications"_s, u"E"_s, u"pour les détails"_s));
    // The header is never shown, so its layout has to be run by hand; otherwise the child
    // geometries read below would not be set.
    header->resize(440, header->sizeHint().height());
    header->layout()->activate();
    auto* cap = header->findChild<KeyCapView*>();
    ASSERT_TRUE(cap);
    RunText* caption = nullptr;
    for (RunText* text : header->findChildren<RunText*>())
        if (text->text() == u"pour les détails"_s)
            caption = text;
    ASSERT_TRUE(caption);
    // QRect::right() is left + width - 1, hence the extra 1. A cap ending at right() = 19 and a
    // caption starting at 25 are 25 - 19 - 1 = 5 apart.
    EXPECT_EQ(caption->geometry().left() - cap->geometry().right() - 1, 5);
}
