/*
 * Turns the explained mistakes of a correction into multiple-choice questions and plays them one
 * at a time over the user's own text. make() searches the original from left to right, widens each
 * mistake it finds and builds the shuffled options; picking() and revealing() then return copies
 * with a changed step, misses, wrongPick or isRevealed. headline(), prompt() and segments() are
 * computed from that state on each call. segments() finds the mistakes again with the same forward
 * search, so the questions have to stay in text order.
 */
#include "kit/session/ChallengeQuiz.h"

#include "kit/text/TextRules.h"

#include <algorithm>

namespace corvane {

namespace {

// Reads the code point at index and reports its width in UTF-16 units: 2 for a surrogate pair,
// otherwise 1, a lone surrogate being returned as it is. The index has to be below text.size().
char32_t scalarAt(QStringView text, qsizetype index, qsizetype* width) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    *width = 1;
    return c.unicode();
}

// Gives text.size() when only white space is left, which callers use as their end test.
qsizetype skipWhiteSpace(QStringView text, qsizetype at) {
    while (at < text.size()) {
        qsizetype width;
        if (!text::isWhiteSpace(scalarAt(text, at, &width)))
            break;
        at += width;
    }
    return at;
}

qsizetype skipWord(QStringView text, qsizetype at) {
    while (at < text.size()) {
        qsizetype width;
        if (text::isWhiteSpace(scalarAt(text, at, &width)))
            break;
        at += width;
    }
    return at;
}

// Maximal runs of non-white-space characters.
QList<QStringView> words(QStringView text) {
    // The words are views into text, so they last only as long as the string behind it.
    QList<QStringView> out;
    qsizetype at = skipWhiteSpace(text, 0);
    while (at < text.size()) {
        const qsizetype end = skipWord(text, at);
        out.append(text.mid(at, end - at));
        at = skipWhiteSpace(text, end);
    }
    return out;
}

// The plain comparison settles the common case; the second one also equates an "é" stored as one
// character with an "e" followed by a combining accent.
bool same(QStringView a, QStringView b) {
    return a == b || text::canonicallyEqual(a, b);
}

} // namespace

TextSearch::Range ChallengeQuiz::widened(TextSearch::Range range, QStringView right, QStringView text) {
    const QList<QStringView> rightWords = words(right);
    const qsizetype n = rightWords.size();
    // The first word of the right text stands for the mistake itself, so a single word leaves
    // nothing that could repeat the text after it.
    if (n < 2)
        return range;
    // The words that follow the mistake, at most n - 1 of them; each also without the punctuation that
    // closes it, so that "apple." still repeats the "apple" of the correction.
    struct Word {
        QStringView raw;
        QStringView bare;
        qsizetype rawEnd = 0;
        qsizetype bareEnd = 0;
    };
    QList<Word> following;
    // Punctuation that touches the mistake is read as a word of its own: in "a, apple" the comma
    // is the first following word and keeps "apple" from being taken in for "an apple".
    qsizetype at = range.end;
    while (following.size() < n - 1) {
        const qsizetype start = skipWhiteSpace(text, at);
        if (start >= text.size())
            break;
        at = skipWord(text, start);
        qsizetype bareEnd = at;
        while (bareEnd > start && text[bareEnd - 1].isPunct())
            --bareEnd;
        following.append({text.mid(start, at - start), text.mid(start, bareEnd - start), at, bareEnd});
    }
    // Longest first: taking the first match of one word would leave a repeated run of two words behind,
    // and the answered sentence would read "an old apple old apple".
    for (qsizetype k = following.size(); k >= 1; --k) {
        bool matches = true;
        // Lines up the k following words with the last k words of the right text; all but the last
        // must match punctuation included. For "an old apple" n is 3, so with k = 2 "old" is
        // compared with rightWords[1] here and "apple" with rightWords[2] below.
        for (qsizetype i = 0; i + 1 < k && matches; ++i)
            matches = same(following[i].raw, rightWords[n - k + i]);
        if (!matches)
            continue;
        const Word& last = following[k - 1];
        if (same(last.raw, rightWords[n - 1]))
            return {range.start, last.rawEnd};
        // Ending at bareEnd leaves the closing punctuation outside the question, so it survives as
        // plain text after the answer. A word made only of punctuation has an empty bare form and
        // cannot match this way.
        if (!last.bare.isEmpty() && same(last.bare, rightWords[n - 1]))
            return {range.start, last.bareEnd};
    }
    return range;
}

std::optional<ChallengeQuiz> ChallengeQuiz::make(const CorrectionResult& correction,
                                                 QRandomGenerator& random) {
    ChallengeQuiz quiz;
    quiz.original = correction.original;
    const QStringView text = correction.original;
    // Only moves forward, past each mistake used. Two explanations of the same wrong word
    // therefore ask about two successive occurrences, and an explanation whose words occur only
    // before this point gives no question.
    qsizetype position = 0;
    for (const Explanation& explanation : correction.explanations) {
        QStringList distractors;
        // A distractor equal to the right text would be a second correct answer, and one equal to
        // the mistake would offer no change, so both are dropped before the options are counted.
        for (const QString& distractor : explanation.distractors)
            if (!same(distractor, explanation.right) && !same(distractor, explanation.wrong))
                distractors.append(distractor);
        if (explanation.wrong.isEmpty() || explanation.right.isEmpty() || distractors.isEmpty())
            continue;
        const auto found = TextSearch::rangeOfWholeWords(explanation.wrong, text, position);
        if (!found)
            continue;
        // Without the widening, putting "an apple" in place of the "a" of "a apple" would give "an
        // apple apple".
        const TextSearch::Range range = widened(*found, explanation.right, text);

        QStringList options{explanation.right};
        options += distractors.mid(0, maxOptions - 1);
        // Fisher-Yates shuffle; the upper bound of bounded() is exclusive. With three options,
        // position 0 draws from 0 to 2 and position 1 from 1 to 2, which leaves the last one
        // settled.
        for (qsizetype i = 0; i + 1 < options.size(); ++i)
            options.swapItemsAt(i, random.bounded(int(i), int(options.size())));

        Question question;
        question.wrong = text.mid(range.start, range.end - range.start).toString();
        question.right = explanation.right;
        question.answerIndex = 0;
        // The shuffle moved the right text, so its index is looked up again. The match is unique
        // because the distractors equal to it were removed above.
        for (qsizetype i = 0; i < options.size(); ++i)
            if (same(options[i], explanation.right)) {
                question.answerIndex = i;
                break;
            }
        question.options = options;
        question.rule = explanation.title;
        quiz.questions.append(question);
        position = range.end;
    }
    if (quiz.questions.isEmpty())
        return std::nullopt;
    return quiz;
}

ChallengeQuiz ChallengeQuiz::picking(qint64 option) const {
    // A finished quiz ignores further picks, which also keeps step a valid index into questions
    // below.
    if (isFinished())
        return *this;
    const Question& question = questions[step];
    if (option < 0 || option >= question.options.size())
        return *this;
    ChallengeQuiz next = *this;
    if (option == question.answerIndex) {
        next.step += 1;
        next.wrongPick.reset();
    } else {
        // The step stays, so the same question is asked again, now with the reminder from
        // prompt(). Misses add up over the whole quiz and a later right answer does not clear
        // them: one is enough to lose the perfect outcome.
        next.misses += 1;
        next.wrongPick = option;
    }
    return next;
}

ChallengeQuiz ChallengeQuiz::revealing() const {
    if (isFinished())
        return *this;
    ChallengeQuiz next = *this;
    // The step is left where it was; isRevealed alone finishes the quiz and makes segments() show
    // every mistake it finds as fixed. A quiz already won returns above and keeps its outcome.
    next.isRevealed = true;
    next.wrongPick.reset();
    return next;
}

std::optional<ChallengeQuiz::Question> ChallengeQuiz::current() const {
    if (isFinished())
        return std::nullopt;
    return questions[step];
}

std::optional<ChallengeQuiz::Outcome> ChallengeQuiz::outcome() const {
    if (!isFinished())
        return std::nullopt;
    // Tested before the misses, since revealing() keeps their count and a revealed quiz may have
    // none.
    if (isRevealed)
        return Outcome::revealed;
    return misses != 0 ? Outcome::helped : Outcome::perfect;
}

QString ChallengeQuiz::headline() const {
    if (isFinished())
        return QStringLiteral("Défi terminé");
    return QStringLiteral("À toi · faute %1 sur %2").arg(step + 1).arg(questions.size());
}

QString ChallengeQuiz::prompt() const {
    if (isFinished())
        return {};
    const Question& question = questions[step];
    if (!wrongPick)
        return QStringLiteral("Par quoi remplacer « ") + question.wrong + QStringLiteral(" » ?");
    QString reminder = QStringLiteral("Pas celle-ci. ") + question.rule;
    static const QString closing = QStringLiteral(".!?…");
    // The empty test has to come first because back() needs at least one character. A rule that
    // already ends in one of the closing marks gets no extra full stop.
    if (question.rule.isEmpty() || !closing.contains(question.rule.back()))
        reminder += QLatin1Char('.');
    return reminder;
}

QList<ChallengeQuiz::Segment> ChallengeQuiz::segments() const {
    QList<Segment> out;
    qsizetype cursor = 0;
    for (qsizetype index = 0; index < questions.size(); ++index) {
        const Question& question = questions[index];
        const auto found = TextSearch::rangeOfWholeWords(question.wrong, original, cursor);
        if (!found)
            continue;
        if (found->start > cursor)
            out.append(Plain{original.mid(cursor, found->start - cursor)});
        if (isRevealed || index < step)
            out.append(Fixed{question.right});
        else if (index == step)
            out.append(Current{question.wrong});
        else
            out.append(Plain{question.wrong});
        // A mistake that is not found leaves the cursor alone, so its words come out within the
        // next plain segment and no text is lost.
        cursor = found->end;
    }
    if (cursor < original.size())
        out.append(Plain{original.mid(cursor)});
    return out;
}

QString ChallengeQuiz::title(Outcome outcome, qsizetype questionCount) {
    switch (outcome) {
    case Outcome::perfect:
        switch (questionCount) {
        case 1:
            return QStringLiteral("Trouvé, du premier coup");
        case 2:
            return QStringLiteral("Deux sur deux, du premier coup");
        case 3:
            return QStringLiteral("Trois sur trois, du premier coup");
        default:
            return QStringLiteral("Tout trouvé, du premier coup");
        }
    case Outcome::helped:
        return QStringLiteral("Trouvé, avec un indice");
    case Outcome::revealed:
        return QStringLiteral("Réponse affichée");
    }
    // Every enumerator returns above; this covers a value outside the enumeration.
    return {};
}

QString ChallengeQuiz::detail(Outcome outcome) {
    return outcome == Outcome::revealed
               ? QStringLiteral("Pas de bonus cette fois.")
               : QStringLiteral("Tu as corrigé toi-même : c'est comme ça que ça rentre.");
}

} // namespace corvane
