/*
 * Gives each mistake category its French texts and maps the model's wording back to a category.
 * The four text functions read one shared table, so family, topic and insight title stay together
 * for a category. The prompt list offers raw values to the model, and the lenient reader accepts
 * those values as well as looser English or French wording.
 */
#include "kit/models/MistakeCategory.h"

#include "kit/text/TextRules.h"

#include <QStringList>

#include <vector>

namespace corvane {

namespace {
// Points at string literals, which live as long as the program, so copies can be returned freely.
struct CategoryTexts {
    const char16_t* family;
    const char16_t* topic;
    const char16_t* insight;
};

CategoryTexts textsOf(MistakeCategory category) {
    using C = MistakeCategory;
    switch (category) {
    case C::tense: return {u"Grammaire", u"Temps", u"Temps verbaux"};
    case C::conjugation: return {u"Grammaire", u"Conjugaison", u"Conjugaison"};
    case C::agreement: return {u"Grammaire", u"Accord", u"Accords"};
    case C::preposition: return {u"Grammaire", u"Préposition", u"Prépositions"};
    case C::article: return {u"Grammaire", u"Article", u"Articles"};
    case C::wordOrder: return {u"Grammaire", u"Ordre des mots", u"Ordre des mots"};
    case C::grammar: return {u"Grammaire", u"Syntaxe", u"Syntaxe"};
    case C::spelling: return {u"Orthographe", u"Graphie", u"Orthographe"};
    case C::punctuation: return {u"Orthographe", u"Ponctuation", u"Ponctuation"};
    case C::falseFriend: return {u"Vocabulaire", u"Faux ami", u"Faux amis"};
    case C::vocabulary: return {u"Vocabulaire", u"Mot juste", u"Vocabulaire"};
    case C::register_: return {u"Style", u"Registre", u"Registre"};
    case C::other: return {u"Style", u"Formulation", u"Formulation"};
    }
    // Reached only for a value outside the enumerators; the texts are then empty.
    return {u"", u"", u""};
}
} // namespace

QString family(MistakeCategory category) { return QString::fromUtf16(textsOf(category).family); }
QString topic(MistakeCategory category) { return QString::fromUtf16(textsOf(category).topic); }
QString label(MistakeCategory category) { return family(category) + QStringLiteral(" · ") + topic(category); }
QString insightTitle(MistakeCategory category) { return QString::fromUtf16(textsOf(category).insight); }

// The list is built on the first call and the same string is returned afterwards, so the reference
// stays valid. It begins "tense, conjugation, agreement".
const QString& mistakeCategoryPromptValues() {
    static const QString values = [] {
        QStringList raw;
        for (MistakeCategory c : allCases<MistakeCategory>())
            if (c != MistakeCategory::other)
                raw << rawValue(c);
        return raw.join(QStringLiteral(", "));
    }();
    return values;
}

MistakeCategory mistakeCategoryFromLenient(QStringView text) {
    QString folded = text::folded(text);
    // Separators become spaces so that raw values meet the two-word keywords: "false_friend" is
    // searched as "false friend".
    folded.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));

    // Order decides overlaps: precise categories first, the catch-all grammar last.
    using C = MistakeCategory;
    // Keywords are folded stems matched anywhere in the text, so "conjug" covers both
    // "conjugation" and "conjugaison". With "grammar: wrong article", article is found before
    // grammar is tried; moving grammar up would swallow such precise answers. The category other
    // has no entry because it is the result when nothing matches, including for empty text.
    static const std::array<std::pair<C, std::vector<const char*>>, 12> keywords{{
        {C::falseFriend, {"false friend", "faux ami"}},
        {C::tense, {"tense", "temps"}},
        {C::conjugation, {"conjug"}},
        {C::agreement, {"agree", "accord"}},
        {C::preposition, {"prepos"}},
        {C::article, {"article", "determin"}},
        {C::wordOrder, {"order", "ordre"}},
        {C::spelling, {"spell", "orthog", "typo", "graphie"}},
        {C::punctuation, {"punct", "ponct"}},
        {C::vocabulary, {"vocab", "word choice", "lexi", "mot juste"}},
        {C::register_, {"regist", "style", "formal"}},
        {C::grammar, {"gramm", "syntax"}},
    }};
    for (const auto& [category, words] : keywords)
        for (const char* word : words)
            if (folded.contains(QLatin1String(word)))
                return category;
    return C::other;
}

} // namespace corvane
