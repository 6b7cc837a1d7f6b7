/*
 * Checks the two steps that turn a session's state into what the result panel shows.
 * ResultPanelLayout::make reads a ResultPanelInputs value and picks the card width, body, stage,
 * titles and footer kind. PanelFooterContent::make then takes a footer kind, an optional status
 * and an optional xp amount, and gives the leading part and the buttons. Both are tested on plain
 * values without a window, mostly through tables of rows whose names or widths identify a failing
 * case.
 */
#include "panel/ResultPanelLayout.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = PanelFooterKind;
using Button = PanelFooterContent::Button;
using Act = PanelFooterContent::Action;
using Leading = PanelFooterContent::Leading;

namespace {

// The same sentence gives two outcomes: fixedSentence differs from its original, while
// cleanSentence has equal text on both sides, which leads to the clean text footer.
const QString sentence = QStringLiteral("I has a cat.");
const CorrectionResult fixedSentence(sentence, QStringLiteral("I have a cat."), Language::english);
const CorrectionResult cleanSentence(sentence, sentence, Language::english);
const QString fourParagraphs = QStringLiteral("One is here.\nTwo are here.\nThree is here.\nFour is here.");

// Builds the state of a finished correction, with result and shownResult holding the same value.
// Tests then change single fields, so a row differs from the plain result only where it says so.
ResultPanelInputs ready(const CorrectionResult& correction) {
    ResultPanelInputs in;
    in.selectionText = correction.original;
    in.result = AssistResult{correction};
    in.shownResult = in.result;
    in.canReplace = true;
    return in;
}

// Accepts first, then ignores, and leaves the rest undecided: reviewOf(5, 1, 1) has 2 decided
// changes and 3 open ones. For such counts to hold, accepted plus ignored must not pass total.
CorrectionReview reviewOf(int total, int accepted, int ignored) {
    // A correction with one change per word makes a review of that many items.
    QStringList before, after;
    for (int i = 0; i < total; ++i) {
        before << QStringLiteral("aa%1").arg(i);
        after << QStringLiteral("bb%1").arg(i);
    }
    // For a total of 2 the words are aa0, aa1 against bb0, bb1, with the same separator on both
    // sides to keep the changes apart. The result of make is dereferenced unchecked, so total must
    // be one that yields a review.
    auto review = *CorrectionReview::make(
        CorrectionResult(before.join(u"  . "), after.join(u"  . "), Language::english));
    for (int i = 0; i < accepted; ++i)
        review = review.accepting();
    for (int i = 0; i < ignored; ++i)
        review = review.ignoring();
    return review;
}

} // namespace

TEST(ResultPanelLayout, CardWidthAndWideLayoutByFormatAndViewport) {
    struct Row {
        PanelFormat format;
        double maxWidth;
        double width;
        bool wide;
    };
    // The last two rows sit on both sides of the limit: at 1159 a long text still gets the 560
    // card, at 1160 it turns wide and takes the full 1160. The first two rows have more room than
    // that and stay narrow, so room alone does not widen a card.
    for (const Row& row :
         {Row{PanelFormat::sentence, 1424, 480, false}, Row{PanelFormat::paragraph, 1424, 560, false},
          Row{PanelFormat::long_, 1159, 560, false}, Row{PanelFormat::long_, 1160, 1160, true}}) {
        ResultPanelInputs in;
        in.format = row.format;
        in.maxGlassWidth = row.maxWidth;
        const auto layout = ResultPanelLayout::make(in);
        EXPECT_EQ(layout.width, row.width) << row.maxWidth;
        EXPECT_EQ(layout.isWide, row.wide) << row.maxWidth;
    }
}

TEST(ResultPanelLayout, FooterKindAndBodyPerPhase) {
    struct Row {
        const char* name;
        ResultPanelInputs in;
        ResultBodyKind body;
        Kind footer;
        ResultStage stage;
    };
    ResultPanelInputs loading;
    loading.selectionText = sentence;
    ResultPanelInputs slow = loading;
    slow.isSlow = true;
    // A draft sits in shownResult while result stays empty. The footer remains Busy as in plain
    // loading, and only the stage moves on to writing.
    ResultPanelInputs drafting = loading;
    drafting.isDrafting = true;
    drafting.shownResult = AssistResult{fixedSentence};
    ResultPanelInputs result = ready(fixedSentence);
    ResultPanelInputs copyOnly = ready(fixedSentence);
    copyOnly.canReplace = false;
    ResultPanelInputs clean = ready(cleanSentence);
    clean.review = reviewOf(2, 0, 0); // ignored: a clean text is never a review
    ResultPanelInputs challenge = ready(fixedSentence);
    challenge.challenge = SessionChallenge::preparing();
    // The review has 3 changes whatever the sentence holds, because the layout takes its counts
    // from the review it is given. In this narrow format the footer carries the review's own label
    // and no progress.
    ResultPanelInputs reviewing = ready(fixedSentence);
    reviewing.review = reviewOf(3, 1, 0);
    ResultPanelInputs wideDraft;
    wideDraft.format = PanelFormat::long_;
    wideDraft.selectionText = fourParagraphs;
    wideDraft.isDrafting = true;
    // The paragraph being written counts as left. This draft has finished the first of four and is
    // inside the second, so 4 - 1 = 3 are left; the next draft is inside the fourth, so 4 - 3 = 1
    // is left, not zero.
    wideDraft.shownResult = AssistResult{
        CorrectionResult::draft(fourParagraphs, QStringLiteral("One is here.\nTwo"), Language::english)};
    ResultPanelInputs wideLastParagraph = wideDraft;
    wideLastParagraph.shownResult = AssistResult{CorrectionResult::draft(
        fourParagraphs, QStringLiteral("One.\nTwo.\nThree.\nFour is"), Language::english)};

    const Row rows[] = {
        {"loading", loading, ResultBodyKind::correction, {Kind::Busy{false}}, ResultStage::pending},
        {"loading slowly", slow, ResultBodyKind::correction, {Kind::Busy{true}}, ResultStage::pending},
        {"drafting", drafting, ResultBodyKind::correction, {Kind::Busy{false}}, ResultStage::writing},
        {"result", result, ResultBodyKind::correction, {Kind::Result{true}}, ResultStage::ready},
        {"result, copy only",
         copyOnly,
         ResultBodyKind::correction,
         {Kind::Result{false}},
         ResultStage::ready},
        {"clean text", clean, ResultBodyKind::review, {Kind::CleanText{}}, ResultStage::ready},
        {"challenge", challenge, ResultBodyKind::challenge, {Kind::Challenge{}}, ResultStage::ready},
        {"review",
         reviewing,
         ResultBodyKind::review,
         {Kind::Review{reviewOf(3, 1, 0).statusLabel(0), false, true, std::nullopt}},
         ResultStage::ready},
        {"wide draft, one paragraph done",
         wideDraft,
         ResultBodyKind::longRewrite,
         {Kind::WritingLongText{3, true}},
         ResultStage::writing},
        {"wide draft, last paragraph",
         wideLastParagraph,
         ResultBodyKind::longRewrite,
         {Kind::WritingLongText{1, true}},
         ResultStage::writing},
    };
    for (const Row& row : rows) {
        const auto layout = ResultPanelLayout::make(row.in);
        EXPECT_EQ(layout.body, row.body) << row.name;
        EXPECT_EQ(layout.footer, row.footer) << row.name;
        EXPECT_EQ(layout.stage, row.stage) << row.name;
    }
}

TEST(ResultPanelLayout, WideReviewCountsDecidedChangesAndGuardsProgress) {
    ResultPanelInputs in = ready(fixedSentence);
    in.format = PanelFormat::long_;
    // Ignoring a change decides it just as accepting does: 1 accepted and 1 ignored make 2 of 5,
    // so the progress is 2 / 5 = 0.4.
    in.review = reviewOf(5, 1, 1);
    auto review = std::get<Kind::Review>(ResultPanelLayout::make(in).footer.value);
    EXPECT_EQ(review.status, QStringLiteral("2 sur 5 traitées"));
    EXPECT_EQ(review.progress, 0.4);
    EXPECT_EQ(ResultPanelLayout::make(in).body, ResultBodyKind::longReview);

    // Once 5 of 5 are decided, the wide footer drops its count of decided changes and goes back to
    // the review's own label.
    in.review = reviewOf(5, 5, 0);
    review = std::get<Kind::Review>(ResultPanelLayout::make(in).footer.value);
    EXPECT_EQ(review.status, in.review->statusLabel(0));
    EXPECT_EQ(review.progress, 1.0);
    EXPECT_TRUE(review.isComplete);

    // A review without items (never made by the session, but a value can hold one) divides by nothing.
    in.review->items.clear();
    // With 0 items the share would be 0 / 0; the layout gives the value of a finished review
    // instead.
    review = std::get<Kind::Review>(ResultPanelLayout::make(in).footer.value);
    EXPECT_EQ(review.progress, 1.0);
}

TEST(ResultPanelLayout, RuleDetailNeedsAnIndexInRangeAndKnowsItsStatus) {
    // The explanations can stay empty because only their number matters here: three of them make 0
    // to 2 the valid indexes.
    CorrectionResult explained = fixedSentence.with({Explanation{}, Explanation{}, Explanation{}});
    ResultPanelInputs in = ready(explained);
    in.detailIndex = 2;
    // Two statuses cover the indexes 0 and 1, so the rule at index 2 can be shown while its status
    // is still unknown.
    in.ruleStatusCount = 2;
    auto layout = ResultPanelLayout::make(in);
    EXPECT_EQ(layout.body, ResultBodyKind::ruleDetail);
    EXPECT_FALSE(layout.statusIsKnown);
    // Index 3 equals the number of explanations, the first value out of range, and the panel falls
    // back to the plain correction.
    in.detailIndex = 3;
    EXPECT_EQ(ResultPanelLayout::make(in).body, ResultBodyKind::correction);
}

TEST(ResultPanelLayout, TitlesLabelsAndSwap) {
    TranslationResult translation{QStringLiteral("Hello."), QStringLiteral("Bonjour."), Language::english,
                                  Language::french};
    ResultPanelInputs in;
    in.mode = WritingMode::translate;
    in.selectionText = translation.source;
    in.result = AssistResult{translation};
    in.shownResult = in.result;
    auto layout = ResultPanelLayout::make(in);
    EXPECT_EQ(layout.sourceLabel, QStringLiteral("Ta phrase · anglais"));
    EXPECT_TRUE(layout.offersSwap);
    in.banner = SessionBanner::readOnly;
    EXPECT_EQ(ResultPanelLayout::make(in).sourceLabel, QStringLiteral("Texte sélectionné · anglais"));

    // The read-only banner is still set from the check above: it changes sourceLabel, but the long
    // format's sourceTitle keeps its personal wording.
    in.format = PanelFormat::long_;
    layout = ResultPanelLayout::make(in);
    EXPECT_EQ(layout.sourceTitle, QStringLiteral("Ton texte · anglais"));
    EXPECT_EQ(layout.resultTitle, QStringLiteral("Traduction · français"));
    EXPECT_EQ(layout.language, Language::french);

    // shownResult still holds the translation, so having a text on screen is not enough to offer
    // the swap.
    in.result.reset(); // a translation draft offers no swap
    in.isDrafting = true;
    EXPECT_FALSE(ResultPanelLayout::make(in).offersSwap);

    ResultPanelInputs rephrase;
    rephrase.mode = WritingMode::rephrase;
    rephrase.format = PanelFormat::long_;
    rephrase.style = RephraseStyle::warm;
    EXPECT_EQ(ResultPanelLayout::make(rephrase).resultTitle,
              QStringLiteral("Reformulation · plus chaleureux"));
    EXPECT_EQ(ResultPanelLayout::make(ResultPanelInputs{}).source, QString()) << "no selection, no result";

    struct Row {
        ResultStage stage;
        PanelFormat format;
        bool readOnly;
        const char* title;
    };
    // Before the ready stage the title names the source, afterwards the corrected text. Read-only
    // overrides the format's wording in both: the pending sentence and the ready paragraph are
    // each called just a text.
    for (const Row& row : {Row{ResultStage::pending, PanelFormat::sentence, true, "Texte sélectionné"},
                           Row{ResultStage::writing, PanelFormat::sentence, false, "Ta phrase"},
                           Row{ResultStage::pending, PanelFormat::long_, false, "Ton texte"},
                           Row{ResultStage::ready, PanelFormat::paragraph, true, "Texte corrigé"},
                           Row{ResultStage::ready, PanelFormat::sentence, false, "Ta phrase corrigée"},
                           Row{ResultStage::ready, PanelFormat::long_, false, "Ton texte corrigé"}})
        EXPECT_EQ(PanelWording::correctionCardTitle(row.stage, row.format, row.readOnly),
                  QString::fromUtf8(row.title));
}

TEST(PanelFooterContent, LeadingPartAndButtonsPerKind) {
    const QString status = QStringLiteral("Je relis ta phrase…");
    struct Row {
        const char* name;
        Kind kind;
        std::optional<QString> status;
        std::optional<qint64> xp;
        Leading leading;
        QList<Button> buttons;
    };
    // A given status takes the leading place of a slow Busy, a Result or a Challenge footer; in
    // the result row it even hides the 12 xp, which appear as a chip once the status is gone. A
    // long text keeps its hints despite a status, and its copy button's last flag follows the
    // second field of WritingLongText. A complete review with nothing accepted has one closing
    // button that still sends accept, while the clean text's closing button sends dismiss.
    const Row rows[] = {
        {"busy",
         {Kind::Busy{false}},
         std::nullopt,
         std::nullopt,
         Leading::nothing,
         {{"Copier", "Ctrl+C", Act::none, false, false}, {"Remplacer", "↵", Act::none, true, false}}},
        {"busy and slow",
         {Kind::Busy{true}},
         status,
         std::nullopt,
         Leading::statusPill,
         {{"Annuler", "esc", Act::dismiss}}},
        {"long text, one left, none finished",
         {Kind::WritingLongText{1, false}},
         status,
         std::nullopt,
         Leading::longTextHints,
         {{"Copier ce qui est prêt", "", Act::copy, false, false},
          {"Remplacer · 1 paragraphe restant", "↵", Act::none, true, false}}},
        {"long text, three left",
         {Kind::WritingLongText{3, true}},
         std::nullopt,
         std::nullopt,
         Leading::longTextHints,
         {{"Copier ce qui est prêt", "", Act::copy, false, true},
          {"Remplacer · 3 paragraphes restants", "↵", Act::none, true, false}}},
        {"result with status",
         {Kind::Result{true}},
         status,
         12,
         Leading::statusPill,
         {{"Copier", "Ctrl+C", Act::copy}, {"Remplacer", "↵", Act::accept, true}}},
        {"result settled",
         {Kind::Result{false}},
         std::nullopt,
         12,
         Leading::xpChip,
         {{"Copier", "Ctrl+C", Act::copy, true}}},
        {"review, narrow, pending",
         {Kind::Review{"1 acceptée · 2 à voir", false, true, std::nullopt}},
         std::nullopt,
         12,
         Leading::reviewProgress,
         {{"Tout accepter", "Ctrl+↵", Act::acceptAllChanges},
          {"Remplacer le texte", "", Act::accept, true, false}}},
        {"review complete, none accepted",
         {Kind::Review{"Rien à remplacer", true, false, 1.0}},
         std::nullopt,
         0,
         Leading::reviewProgress,
         {{"Fermer", "↵", Act::accept}}},
        {"review complete",
         {Kind::Review{"s", true, true, 1.0}},
         std::nullopt,
         12,
         Leading::reviewProgress,
         {{"Tout accepter", "Ctrl+↵", Act::acceptAllChanges},
          {"Remplacer le texte", "↵", Act::accept, true, true}}},
        {"challenge with status",
         {Kind::Challenge{}},
         status,
         std::nullopt,
         Leading::statusPill,
         {{"Révéler", "", Act::revealChallenge}}},
        {"challenge",
         {Kind::Challenge{}},
         std::nullopt,
         std::nullopt,
         Leading::challengeHint,
         {{"Révéler", "", Act::revealChallenge}}},
        {"clean text",
         {Kind::CleanText{}},
         std::nullopt,
         std::nullopt,
         Leading::nothing,
         {{"Fermer", "esc", Act::dismiss}}},
    };
    for (const Row& row : rows) {
        const auto content = PanelFooterContent::make(row.kind, row.status, row.xp);
        EXPECT_EQ(content.leading, row.leading) << row.name;
        EXPECT_EQ(content.buttons, row.buttons) << row.name;
    }
    // The two reviews differ only in their progress, 0.4 against none, so that value alone decides
    // whether the bar and the chip show. The conditions require both parts together, then neither.
    const auto wide = PanelFooterContent::make({Kind::Review{"s", false, true, 0.4}}, std::nullopt, 12);
    EXPECT_TRUE(wide.showsProgressBar && wide.showsReviewChip);
    const auto narrow =
        PanelFooterContent::make({Kind::Review{"s", false, true, std::nullopt}}, std::nullopt, 12);
    EXPECT_FALSE(narrow.showsProgressBar || narrow.showsReviewChip);
}
