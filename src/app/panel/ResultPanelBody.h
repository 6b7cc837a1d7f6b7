#pragma once

#include "panel/ResultPanelLayout.h"
#include "results/CorrectionBodyPlan.h"
#include "results/LongRewriteBody.h"
#include "results/ReviewParts.h"
#include "results/TranslationBody.h"

#include <variant>

namespace corvane {

class AppSettings;
class AssistSession;
class SpeechPlayer;

// What the result panel's body shows, without widgets: one case per body, holding exactly the values that
// body is given. Two equal values draw the same body, so the panel hands a body new values only when they
// differ; the session's changes that touch another part of the panel leave the body alone.
namespace ResultPanelBody {

struct RuleDetail {
    Explanation explanation;
    qsizetype index = 0;
    qsizetype count = 0;
    std::optional<RuleStatus> status;
    std::optional<corvane::RuleDetail> detail;
    bool isDetailUnavailable = false;
    bool operator==(const RuleDetail&) const = default;
};

struct Challenge {
    std::optional<ChallengeQuiz> quiz; // none while the quiz is prepared
    QString original;
    bool operator==(const Challenge&) const = default;
};

struct LongRewrite {
    LongRewriteBody::Input input;
    bool operator==(const LongRewrite& other) const;
};

struct Review {
    ReviewInput input;
    bool isWide = false;
    bool operator==(const Review& other) const;
};

struct Correction {
    CorrectionBodyInput input;
    bool operator==(const Correction& other) const;
};

struct Translation {
    RewriteBodyInput input;
    std::optional<TranslationResult> translation;
    Tone tone = Tone::natural;
    ReadingState reading;
    bool operator==(const Translation& other) const;
};

struct Rephrase {
    RewriteBodyInput input;
    std::optional<RephraseResult> rephrase;
    RephraseStyle style{};
    bool operator==(const Rephrase& other) const;
};

using Arguments = std::variant<RuleDetail, Challenge, LongRewrite, Review, Correction, Translation, Rephrase>;

// The body's values for the session's state, the layout the panel decided for it, and the speech player
// (none: nothing can be read). Asks the player whether a voice exists, hence not const.
Arguments make(const AssistSession& session, const AppSettings& settings, const ResultPanelInputs& in,
               const ResultPanelLayout& layout, SpeechPlayer* player);

} // namespace ResultPanelBody

} // namespace corvane
