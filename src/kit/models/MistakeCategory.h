#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The thirteen categories of an explained mistake, in display order.
enum class MistakeCategory {
    tense,
    conjugation,
    agreement,
    preposition,
    article,
    wordOrder,
    grammar,
    spelling,
    punctuation,
    falseFriend,
    vocabulary,
    register_,
    other,
};

template <> struct RawEnumCases<MistakeCategory> {
    static constexpr std::array<RawEnumCase<MistakeCategory>, 13> cases{{
        {MistakeCategory::tense, u"tense"},
        {MistakeCategory::conjugation, u"conjugation"},
        {MistakeCategory::agreement, u"agreement"},
        {MistakeCategory::preposition, u"preposition"},
        {MistakeCategory::article, u"article"},
        {MistakeCategory::wordOrder, u"word_order"},
        {MistakeCategory::grammar, u"grammar"},
        {MistakeCategory::spelling, u"spelling"},
        {MistakeCategory::punctuation, u"punctuation"},
        {MistakeCategory::falseFriend, u"false_friend"},
        {MistakeCategory::vocabulary, u"vocabulary"},
        {MistakeCategory::register_, u"register"},
        {MistakeCategory::other, u"other"},
    }};
};

QString family(MistakeCategory category);
QString topic(MistakeCategory category);
// family + " · " + topic
QString label(MistakeCategory category);
QString insightTitle(MistakeCategory category);
// Every raw value but "other", joined with ", ": the values offered to the model.
const QString& mistakeCategoryPromptValues();

// The model's free text to a category by keyword; never fails (falls back to other).
MistakeCategory mistakeCategoryFromLenient(QStringView text);

} // namespace corvane
