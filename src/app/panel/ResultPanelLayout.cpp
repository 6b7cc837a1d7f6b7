/*
 * Decides everything about the result card that needs no widget: width, body kind, titles, source
 * text and footer. ResultPanelInputs::from copies what matters out of the session, and
 * ResultPanelLayout::make works on that copy alone, so the same inputs give the same layout. Stage
 * and width are settled first, because the choice of body and the footer depend on them. In each
 * chain of conditions the first match wins, so the order of the tests is the order of priority.
 */
#include "panel/ResultPanelLayout.h"

#include "kit/models/Paragraphs.h"
#include "kit/session/AssistSession.h"
#include "results/ResultWording.h"

namespace corvane {

// Read-only text takes precedence over the sentence wording, before and after the result is ready.
// The format only separates a sentence from longer text, so paragraph and long share their titles.
QString PanelWording::correctionCardTitle(ResultStage stage, PanelFormat format, bool isReadOnly) {
    const bool isSentence = format == PanelFormat::sentence;
    if (stage != ResultStage::ready) {
        if (isReadOnly)
            return QStringLiteral("Texte sélectionné");
        return isSentence ? QStringLiteral("Ta phrase") : QStringLiteral("Ton texte");
    }
    if (isReadOnly)
        return QStringLiteral("Texte corrigé");
    return isSentence ? QStringLiteral("Ta phrase corrigée") : QStringLiteral("Ton texte corrigé");
}

ResultPanelInputs ResultPanelInputs::from(const AssistSession& session, double maxGlassWidth) {
    ResultPanelInputs in;
    in.mode = session.mode();
    in.format = session.format();
    in.maxGlassWidth = maxGlassWidth;
    in.result = session.result();
    in.shownResult = session.shownResult();
    in.isDrafting = session.isDrafting();
    // Without a selection the text stays unset rather than empty, which lets the layout fall back
    // to the result's own input text.
    if (session.selection())
        in.selectionText = session.selection()->text;
    in.banner = session.banner();
    in.review = session.review();
    in.challenge = session.challenge();
    in.detailIndex = session.detailIndex();
    in.ruleStatusCount = int(session.ruleStatuses().size());
    in.isSlow = session.isSlow();
    in.canReplace = session.canReplace();
    in.pendingXP = session.pendingXP();
    in.style = session.style();
    return in;
}

namespace {

// Takes either result field: the final one when a finished result is required, or the shown one
// when a draft will do.
template <class T> const T* shown(const std::optional<AssistResult>& result) {
    return result ? std::get_if<T>(&result->value) : nullptr;
}

// Until there is a final result the footer reports progress. After that a locking challenge comes
// first, then a correction without changes, then a review, and what is left gets the plain result
// footer.
PanelFooterKind footerKind(const ResultPanelInputs& in, bool isWide, const QString& source) {
    if (!in.result) {
        if (isWide && in.isDrafting && in.shownResult) {
            // Counts what is left to write: 5 source paragraphs with 2 finished give 3 and true.
            // When the draft has as many finished paragraphs as the source, or more, the count is
            // held at 1, since the result is not final yet.
            const qsizetype total = Paragraphs::split(source).size();
            const qsizetype finished = Paragraphs::finishedCount(in.shownResult->outputText(), false);
            return {PanelFooterKind::WritingLongText{int(std::max<qsizetype>(total - finished, 1)),
                                                     finished > 0}};
        }
        return {PanelFooterKind::Busy{in.isSlow}};
    }
    // Tested before the correction, so a challenge that locks the panel hides the review footer
    // even when a review exists.
    if (in.challenge.isLocking())
        return {PanelFooterKind::Challenge{}};
    const auto* correction = std::get_if<CorrectionResult>(&in.result->value);
    if (correction && !correction->hasChanges())
        return {PanelFooterKind::CleanText{}};
    if (correction && in.review) {
        const CorrectionReview& review = *in.review;
        const qint64 total = review.items.size();
        const bool pending = review.pendingCount() > 0;
        PanelFooterKind::Review kind;
        // With 3 of 8 items decided, a wide card reads "3 sur 8 traitées" and progress is 0.375.
        // Once nothing is pending, or on a narrower card, the review's own label is used, with
        // missing XP counted as 0.
        kind.status = isWide && pending
                          ? QStringLiteral("%1 sur %2 traitées").arg(review.decidedCount()).arg(total)
                          : review.statusLabel(int(in.pendingXP.value_or(0)));
        kind.isComplete = !pending;
        kind.hasAccepted = review.acceptedCount() > 0;
        // An empty review counts as fully decided rather than dividing by zero.
        if (isWide)
            kind.progress = total > 0 ? double(review.decidedCount()) / double(total) : 1.0;
        return {kind};
    }
    return {PanelFooterKind::Result{in.canReplace}};
}

} // namespace

// Pure function of its inputs. It also makes promises to the code that fills the body: ruleDetail
// means a valid detail index, and both review kinds mean that a correction and a review are
// present.
ResultPanelLayout ResultPanelLayout::make(const ResultPanelInputs& in) {
    ResultPanelLayout out;
    const bool isReady = in.result.has_value();
    // A final result outranks drafting, so the stage is ready even if the drafting flag is still
    // set.
    out.stage = isReady ? ResultStage::ready : in.isDrafting ? ResultStage::writing : ResultStage::pending;
    // The wide card needs its full width: a long text with 1159 available falls back to 560, the
    // width of a paragraph.
    out.isWide = in.format == PanelFormat::long_ && in.maxGlassWidth >= 1160;
    switch (in.format) {
    case PanelFormat::sentence:
        out.width = 480;
        break;
    case PanelFormat::paragraph:
        out.width = 560;
        break;
    case PanelFormat::long_:
        out.width = out.isWide ? 1160 : 560;
        break;
    }

    // The selection is preferred; the shown result's input serves when there is none, and with
    // neither the source stays empty.
    if (in.selectionText)
        out.source = *in.selectionText;
    else if (in.shownResult)
        out.source = in.shownResult->inputText();

    const bool isReadOnly = in.banner == SessionBanner::readOnly;
    const QString baseLabel = isReadOnly                           ? QStringLiteral("Texte sélectionné")
                              : in.format == PanelFormat::sentence ? QStringLiteral("Ta phrase")
                                                                   : QStringLiteral("Ton texte");
    out.sourceLabel = baseLabel;
    // Looks at the final result, not the shown one, so a swap is not offered while a translation
    // is only a draft.
    out.offersSwap = in.mode == WritingMode::translate && shown<TranslationResult>(in.result);

    switch (in.mode) {
    case WritingMode::correct: {
        const auto* correction = shown<CorrectionResult>(in.shownResult);
        const qsizetype explanationCount = correction ? correction->explanations.size() : 0;
        // An open rule detail comes before a challenge. An index that is negative or past the last
        // explanation is ignored and the next tests decide, so a stale index cannot select a
        // missing explanation.
        if (isReady && correction && in.detailIndex && *in.detailIndex >= 0 &&
            *in.detailIndex < explanationCount) {
            out.body = ResultBodyKind::ruleDetail;
            // With 2 statuses, index 1 has a known status and index 2 does not.
            out.statusIsKnown = *in.detailIndex < in.ruleStatusCount;
        } else if (isReady && in.challenge.isLocking()) {
            out.body = ResultBodyKind::challenge;
        } else if (!isReady && out.isWide) {
            // Before the result is ready, a wide card shows source and draft as a long rewrite;
            // the ready result then moves on to one of the bodies below.
            out.body = ResultBodyKind::longRewrite;
            out.sourceTitle = QStringLiteral("Ton texte");
            out.resultTitle = QStringLiteral("Version corrigée");
        } else if (isReady && correction && in.review) {
            out.body = out.isWide ? ResultBodyKind::longReview : ResultBodyKind::review;
        } else {
            // Takes the rest: a narrower card that is still waiting, and a ready result without a
            // review.
            out.body = ResultBodyKind::correction;
        }
        const PanelFormat titleFormat =
            in.format == PanelFormat::long_ && !out.isWide ? PanelFormat::paragraph : in.format;
        out.correctionTitle = PanelWording::correctionCardTitle(out.stage, titleFormat, isReadOnly);
        break;
    }
    case WritingMode::translate: {
        const auto* translation = shown<TranslationResult>(in.shownResult);
        // Both languages come from the shown result, so they are unset until a translation or its
        // draft exists, and the titles are then built without a known language.
        const auto sourceLanguage = translation ? std::optional(translation->sourceLanguage) : std::nullopt;
        const auto targetLanguage = translation ? std::optional(translation->targetLanguage) : std::nullopt;
        if (out.isWide) {
            out.body = ResultBodyKind::longRewrite;
            out.sourceTitle = ResultWording::inLanguage(QStringLiteral("Ton texte"), sourceLanguage);
            out.resultTitle = ResultWording::inLanguage(QStringLiteral("Traduction"), targetLanguage);
            // Set for the wide body only, where it is used to ask for a voice; the regular body
            // takes the language from the translation itself.
            out.language = targetLanguage;
        } else {
            out.body = ResultBodyKind::translation;
            out.sourceLabel = ResultWording::inLanguage(baseLabel, sourceLanguage);
        }
        break;
    }
    case WritingMode::rephrase:
        if (out.isWide) {
            out.body = ResultBodyKind::longRewrite;
            out.sourceTitle = QStringLiteral("Ton texte");
            out.resultTitle = ResultWording::rephraseTitle(in.style);
        } else {
            out.body = ResultBodyKind::rephrase;
        }
        break;
    }
    // Comes last because it needs the final width and the source text, whose paragraphs it may
    // count.
    out.footer = footerKind(in, out.isWide, out.source);
    return out;
}

} // namespace corvane
