/*
 * Builds cloze cards from corrections, translations and rephrasings along one path: find the
 * answer as whole words in the result text, take the sentence around it, pick one or two decoys,
 * give each a reason, then let makeCard shuffle the options and set the first due date. A
 * candidate that fails a step yields no card instead of an error. Nothing is stored here and no
 * clock is read: the time, calendar and random generator come from the caller, while each card id
 * is a fresh UUID.
 */
#include "kit/learning/ReviewCardFactory.h"

#include "kit/engine/InlineEmphasis.h"
#include "kit/learning/TextSearch.h"
#include "kit/text/TextRules.h"

namespace corvane::ReviewCardFactory {

namespace {

const QString arrow = QStringLiteral(" \u2192 ");

// At most two: the wrong form, then the first distractor. An empty list means no card, because the
// answer would be the only option.
QStringList decoys(const Explanation& e) {
    QStringList list;
    if (!e.wrong.isEmpty() && e.wrong != e.right)
        list.append(e.wrong);
    // A first distractor that is empty or is the right form itself would be a blank or a second right option.
    if (!e.distractors.isEmpty()) {
        const QString& first = e.distractors.first();
        if (!first.isEmpty() && first != e.right && !list.contains(first))
            list.append(first);
    }
    return list;
}

ReviewCard makeCard(const QString& sentence, const QString& answer, const QStringList& decoys,
                    const QString& explanation, const QMap<QString, QString>& rationales, Language language,
                    const QDateTime& now, const Calendar& calendar, QRandomGenerator& random) {
    QStringList options = QStringList{answer} + decoys;
    // bounded excludes its upper limit, so i + 1 lets an item stay in place. With three options, i
    // = 2 draws from 0 to 2, then i = 1 draws 0 or 1.
    for (qsizetype i = options.size() - 1; i > 0; --i) // Fisher-Yates
        options.swapItemsAt(i, qsizetype(random.bounded(quint64(i + 1))));
    const QDateTime today = calendar.startOfDay(now);
    ReviewCard card;
    card.id = QUuid::createUuid();
    card.createdAt = now;
    card.sourceDate = now;
    card.language = language;
    card.sentence = sentence;
    card.answer = answer;
    card.options = options;
    card.explanation = explanation;
    card.rationales = rationales;
    card.box = 1;
    // Counted from the start of the day, not from now: a card made on Monday at 23:50 is due when
    // Tuesday starts. If the calendar gives no next day, the card is due today.
    card.dueDate = calendar.addingDays(today, 1).value_or(today);
    card.lapses = 0;
    return card;
}

QStringList emphasizedTerms(const LearningNote& note) {
    QStringList terms;
    for (const InlineEmphasis::Run& run : InlineEmphasis::runs(note.explanation))
        if (run.isEmphasized)
            terms.append(run.text);
    return terms;
}

bool isPunctuation(QChar c) {
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// White space, line breaks and punctuation removed at both ends.
QString trimmedOfPunctuation(const QString& text) {
    // Moves both ends inwards until neither holds a space or punctuation, so "« Bonne journée. »"
    // becomes "Bonne journée" and marks inside the text stay. Text made only of such characters
    // gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto strip = [](QChar c) { return c.isSpace() || isPunctuation(c); };
    while (start < end && strip(text[start]))
        ++start;
    while (end > start && strip(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool containsLetter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (TextSearch::isLetter(text::scalarAt(text, i)))
            return true;
    return false;
}

} // namespace

bool canMakeCard(const Explanation& explanation, const QString& corrected) {
    return !explanation.right.isEmpty() && !decoys(explanation).isEmpty() &&
           TextSearch::rangeOfWholeWords(explanation.right, corrected).has_value();
}

std::optional<QString> fingerprint(const Explanation& explanation, const CorrectionResult& correction) {
    if (explanation.right.isEmpty())
        return std::nullopt;
    const auto range = TextSearch::rangeOfWholeWords(explanation.right, correction.corrected);
    if (!range)
        return std::nullopt;
    // Uses the same search and sentence calls as cards does for a correction, so the result equals
    // the key() of the card made there. Change both together.
    return ReviewCard::cardKey(correction.language, TextSearch::sentence(*range, correction.corrected),
                               explanation.right);
}

QList<ReviewCard> cards(const CorrectionResult& correction, const QDateTime& now, const Calendar& calendar,
                        QRandomGenerator& random) {
    QList<ReviewCard> out;
    for (const Explanation& e : correction.explanations) {
        if (!canMakeCard(e, correction.corrected))
            continue;
        // canMakeCard has just made this search with success, so range holds a value when it is
        // dereferenced below.
        const auto range = TextSearch::rangeOfWholeWords(e.right, correction.corrected);
        const QStringList chosen = decoys(e);
        QMap<QString, QString> rationales;
        if (chosen.contains(e.wrong))
            rationales.insert(e.wrong, e.detail.isEmpty() ? e.title : e.detail);
        // A distractor equal to the wrong form is a single option, and this test keeps the general
        // reason from replacing the specific one just stored.
        if (!e.distractors.isEmpty() && e.distractors.first() != e.wrong && chosen.contains(e.distractors.first()))
            rationales.insert(e.distractors.first(), notExpectedHere());
        out.append(makeCard(TextSearch::sentence(*range, correction.corrected), e.right, chosen, e.title, rationales,
                            correction.language, now, calendar, random));
    }
    return out;
}

QList<ReviewCard> cards(const TranslationResult& translation, const QStringList& knownAnswers,
                        std::optional<qsizetype> onlyNote, const QDateTime& now, const Calendar& calendar,
                        QRandomGenerator& random) {
    // Gathered for all notes first, even with onlyNote set, because the other notes' terms serve
    // as decoys.
    QList<QStringList> terms;
    for (const LearningNote& note : translation.notes)
        terms.append(emphasizedTerms(note));

    QList<ReviewCard> out;
    for (qsizetype index = 0; index < translation.notes.size(); ++index) {
        if (onlyNote && *onlyNote != index)
            continue;
        const QStringList& own = terms[index];
        std::optional<QString> answer;
        std::optional<TextSearch::Range> range;
        for (const QString& term : own) {
            // The first term found wins, and range keeps its position because the loop stops
            // there.
            range = TextSearch::rangeOfWholeWords(term, translation.translation);
            if (range) {
                answer = term;
                break;
            }
        }
        if (!answer)
            continue;

        QStringList candidates;
        for (qsizetype other = 0; other < terms.size(); ++other)
            if (other != index)
                candidates += terms[other];
        candidates += knownAnswers;
        QStringList chosen;
        for (const QString& candidate : candidates) {
            // The note's own terms, the answer among them, are not used as decoys, since they may
            // also be right. With own term "chat", other terms "chien" and "chat", and known
            // answers "loup" and "lion", chosen becomes "chien", "loup".
            if (own.contains(candidate) || chosen.contains(candidate))
                continue;
            chosen.append(candidate);
            if (chosen.size() == 2)
                break;
        }
        if (chosen.isEmpty())
            continue;

        const LearningNote& note = translation.notes[index];
        QMap<QString, QString> rationales;
        for (const QString& decoy : chosen)
            rationales.insert(decoy, QStringLiteral("« ") + decoy + QStringLiteral(" » ne traduit pas « ") + note.term +
                                         QStringLiteral(" »."));
        out.append(makeCard(TextSearch::sentence(*range, translation.translation), *answer, chosen,
                            note.term + arrow + *answer, rationales, translation.targetLanguage, now, calendar,
                            random));
    }
    return out;
}

QList<ReviewCard> cards(const RephraseResult& rephrase, qsizetype onlyNote, const QDateTime& now,
                        const Calendar& calendar, QRandomGenerator& random) {
    // The index is tested before notes is read with it. A note without a rewrite has no answer to
    // hide.
    if (onlyNote < 0 || onlyNote >= rephrase.notes.size() || !rephrase.notes[onlyNote].rewrite)
        return {};
    const LearningNote& note = rephrase.notes[onlyNote];
    const QString answer = trimmedOfPunctuation(*note.rewrite);
    if (answer.isEmpty())
        return {};
    const auto range = TextSearch::rangeOfWholeWords(answer, rephrase.rephrased);
    if (!range)
        return {};
    const QString sentence = TextSearch::sentence(*range, rephrase.rephrased);
    // Searched again because the first range counts from the start of the whole text. A letter
    // must then remain outside the gap, or the card would give no context: the sentence "Bonne
    // journée." with the answer "Bonne journée" leaves only the full stop, so no card is made.
    const auto inSentence = TextSearch::rangeOfWholeWords(answer, sentence);
    if (!inSentence || !containsLetter(sentence.left(inSentence->start) + sentence.mid(inSentence->end)))
        return {};

    const QString term = trimmedOfPunctuation(note.term);
    QStringList candidates{term};
    for (qsizetype other = 0; other < rephrase.notes.size(); ++other)
        if (other != onlyNote && rephrase.notes[other].rewrite)
            candidates.append(trimmedOfPunctuation(*rephrase.notes[other].rewrite));
    QStringList chosen;
    for (const QString& candidate : candidates) {
        // Containment either way, ignoring case, drops options too close to the answer: with the
        // answer "retard", both "En retard" and "tard" are skipped.
        if (candidate.isEmpty() || candidate.contains(answer, Qt::CaseInsensitive) ||
            answer.contains(candidate, Qt::CaseInsensitive) || chosen.contains(candidate))
            continue;
        chosen.append(candidate);
        if (chosen.size() == 2)
            break;
    }
    if (chosen.isEmpty())
        return {};

    QMap<QString, QString> rationales;
    for (const QString& decoy : chosen)
        rationales.insert(decoy, decoy == term ? QStringLiteral("« ") + decoy +
                                                     QStringLiteral(" » est ta première formulation : la reformulation dit « ") +
                                                     answer + QStringLiteral(" ».")
                                               : QStringLiteral("« ") + decoy + QStringLiteral(" » reformule un autre passage."));
    return {makeCard(sentence, answer, chosen, term + arrow + answer, rationales, rephrase.language, now, calendar,
                     random)};
}

} // namespace corvane::ReviewCardFactory
