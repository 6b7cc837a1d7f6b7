/*
 * Turns the session's state and the layout's choice of body into plain values that can be
 * compared. The mode is looked at first, then the body kind, and the matching variant case is
 * filled from the layout, the session, the settings and, for text that can be read aloud, the
 * speech player. The inputs and the layout must describe the same moment, because several cases
 * dereference optionals that the layout has already checked. The equality operators decide whether
 * the panel refreshes its body, so they must cover every value whose change should be seen.
 */
#include "panel/ResultPanelBody.h"

#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"
#include "panel/SpeechPlayer.h"

#include <tuple>

namespace corvane::ResultPanelBody {

namespace {

// The fields overloads list what counts in a comparison. A member added to an input struct but not
// here would change without the body being refreshed. std::tie holds references, so the tuple must
// not outlive the struct it was made from.
auto fields(const LongRewriteBody::Input& i) {
    return std::tie(i.source, i.sourceTitle, i.result, i.resultTitle, i.stage, i.readsAloud, i.canRead,
                    i.isPlaying, i.options);
}
auto fields(const ReviewInput& i) {
    return std::tie(i.review, i.correction, i.statuses, i.isEnriching);
}
auto fields(const CorrectionBodyInput& i) {
    return std::tie(i.original, i.correction, i.stage, i.isEnriching, i.expectsExplanations, i.statuses,
                    i.outcome, i.challengeQuestionCount, i.title);
}
auto fields(const RewriteBodyInput& i) {
    return std::tie(i.source, i.stage, i.isEnriching, i.expectsNotes, i.notesInReviews, i.canReviseLater,
                    i.sourceLabel);
}

// Null both when nothing is shown yet and when the shown result is of another kind, so one test by
// the caller covers both.
template <class T> const T* shown(const ResultPanelInputs& in) {
    return in.shownResult ? std::get_if<T>(&in.shownResult->value) : nullptr;
}

// The part that translation and rephrase have in common. Source, stage and label come from the
// layout and the rest from the session and the settings, so both modes present the same waiting
// and enriching states.
RewriteBodyInput rewriteInput(const AssistSession& session, const AppSettings& settings,
                              const ResultPanelLayout& layout, const QString& sourceLabel) {
    RewriteBodyInput input;
    input.source = layout.source;
    input.stage = layout.stage;
    input.isEnriching = session.isEnriching();
    input.expectsNotes = settings.explainsCorrections();
    input.notesInReviews = session.notesInReviews();
    input.canReviseLater = session.canReviseLater();
    input.sourceLabel = sourceLabel;
    return input;
}

// The correction may be null while the result is pending. The ruleDetail and review cases
// dereference it without a test, because the layout picks them only for a ready result with a
// correction present.
Arguments correctionArguments(const AssistSession& session, const AppSettings& settings,
                              const ResultPanelInputs& in, const ResultPanelLayout& layout) {
    const CorrectionResult* correction = shown<CorrectionResult>(in);
    switch (layout.body) {
    case ResultBodyKind::ruleDetail: {
        // The layout has checked that the index is set and within the explanations, so both
        // accesses below hold for a layout made from these inputs.
        const int index = *in.detailIndex;
        const QList<RuleStatus>& statuses = session.ruleStatuses();
        return RuleDetail{correction->explanations[index],
                          index,
                          correction->explanations.size(),
                          index < statuses.size() ? std::optional(statuses[index]) : std::nullopt,
                          session.ruleDetail(),
                          session.isRuleDetailUnavailable()};
    }
    case ResultBodyKind::challenge: {
        // In any other challenge state the quiz is left out, which the body takes as still being
        // prepared.
        const auto* playing = std::get_if<SessionChallenge::Playing>(&in.challenge.value);
        return Challenge{playing ? std::optional(playing->quiz) : std::nullopt, layout.source};
    }
    case ResultBodyKind::longRewrite: {
        // Used while a wide correction is still being made, so the result is the draft so far, or
        // an empty string before there is one. Reading and options keep their defaults here.
        LongRewriteBody::Input input;
        input.source = layout.source;
        input.sourceTitle = layout.sourceTitle;
        input.result = correction ? correction->corrected : QString();
        input.resultTitle = layout.resultTitle;
        input.stage = layout.stage;
        return LongRewrite{input};
    }
    case ResultBodyKind::review:
    case ResultBodyKind::longReview:
        // One case serves both widths; the flag tells the panel which of the two widgets to use.
        return Review{ReviewInput{*in.review, *correction, session.ruleStatuses(), session.isEnriching()},
                      layout.body == ResultBodyKind::longReview};
    default: {
        CorrectionBodyInput input;
        input.original = layout.source;
        // Without a correction the input keeps its default one, and the stage tells the body how
        // to present it.
        if (correction)
            input.correction = *correction;
        input.stage = layout.stage;
        input.isEnriching = session.isEnriching();
        input.expectsExplanations = settings.explainsCorrections();
        input.statuses = session.ruleStatuses();
        // The outcome and the question count are filled together and only for a finished
        // challenge, so neither appears while questions are open.
        if (in.challenge.isFinished()) {
            input.outcome = in.challenge.quiz()->outcome();
            input.challengeQuestionCount = in.challenge.quiz()->questions.size();
        }
        input.title = layout.correctionTitle;
        return Correction{input};
    }
    }
}

} // namespace

bool LongRewrite::operator==(const LongRewrite& other) const {
    return fields(input) == fields(other.input);
}

// The width is part of equality: the same review at another width needs another widget, so it must
// not pass as unchanged.
bool Review::operator==(const Review& other) const {
    return isWide == other.isWide && fields(input) == fields(other.input);
}

bool Correction::operator==(const Correction& other) const {
    return fields(input) == fields(other.input);
}

bool Translation::operator==(const Translation& other) const {
    return fields(input) == fields(other.input) && translation == other.translation && tone == other.tone &&
           reading == other.reading;
}

bool Rephrase::operator==(const Rephrase& other) const {
    return fields(input) == fields(other.input) && rephrase == other.rephrase && style == other.style;
}

// Correct mode has its own function and returns first, so everything below deals with translate or
// rephrase only.
Arguments make(const AssistSession& session, const AppSettings& settings, const ResultPanelInputs& in,
               const ResultPanelLayout& layout, SpeechPlayer* player) {
    if (in.mode == WritingMode::correct)
        return correctionArguments(session, settings, in, layout);

    if (layout.body == ResultBodyKind::longRewrite) {
        LongRewriteBody::Input input;
        input.source = layout.source;
        input.sourceTitle = layout.sourceTitle;
        input.resultTitle = layout.resultTitle;
        input.stage = layout.stage;
        if (const auto* translation = shown<TranslationResult>(in)) {
            input.result = translation->translation;
            input.readsAloud = player != nullptr;
            // Reading needs a player, a known target language and a voice for it, tested in that
            // order so that a missing one is never used.
            input.canRead = player && layout.language && player->canRead(*layout.language);
            // canRead is true only with a player, which is what makes the call on it valid here.
            input.isPlaying = input.canRead && player->isPlaying();
        } else if (const auto* rephrase = shown<RephraseResult>(in)) {
            input.result = rephrase->rephrased;
        }
        // Options carries the tone for a translation and the style for a rephrase, even before
        // there is a result, so the choice shows during the wait.
        if (in.mode == WritingMode::translate)
            input.options = session.tone();
        else
            input.options = session.style();
        return LongRewrite{input};
    }

    if (in.mode == WritingMode::translate) {
        const auto* translation = shown<TranslationResult>(in);
        Translation out{rewriteInput(session, settings, layout, layout.sourceLabel),
                        translation ? std::optional(*translation) : std::nullopt,
                        session.tone(),
                        {}};
        // Until both a translation and a player exist, the reading state keeps its defaults.
        if (translation && player) {
            out.reading.canRead = player->canRead(translation->targetLanguage);
            // Only the reading of this very translation shows; another text's progress is not drawn.
            out.reading.isReading = player->isReading(translation->translation);
        }
        return out;
    }

    const auto* rephrase = shown<RephraseResult>(in);
    return Rephrase{rewriteInput(session, settings, layout, layout.sourceLabel),
                    rephrase ? std::optional(*rephrase) : std::nullopt, session.style()};
}

} // namespace corvane::ResultPanelBody
