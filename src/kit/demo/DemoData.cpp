/*
 * Builds the demo texts, the lookups from a text to its scripted answer and explanations, and a
 * learning history for a store. The lookups take their keys from the same accessors that return
 * the texts, so a key and the text shown cannot drift apart. The history is computed from a
 * running index: one helper turns the index into an age in days, another into a complete record,
 * and the seeding coroutine pairs corrections with mistakes before saving. Everything is relative
 * to the time passed in; only the ids differ between runs given the same time.
 */
#include "kit/demo/DemoData.h"

#include <QUuid>

namespace corvane::DemoData {

namespace {

// Joins the parts with one blank line between paragraphs. Adjacent literals without a comma are
// merged by the compiler into one part, so in the calls below a comma marks a paragraph break and
// a lost comma would silently fuse two paragraphs.
QString paragraphs(std::initializer_list<const char*> parts) {
    QStringList list;
    for (const char* part : parts)
        list.append(QString::fromUtf8(part));
    return list.join(QStringLiteral("\n\n"));
}

// Converts from UTF-8 because the titles and details hold French accents and « » quotes. Examples
// and distractors may be left out and are then empty lists, as in the paragraph and long-text
// explanations.
Explanation explanation(MistakeCategory category, const char* title, const char* detail, const char* wrong,
                        const char* right, QStringList examples = {}, QStringList distractors = {}) {
    Explanation e;
    e.category = category;
    e.title = QString::fromUtf8(title);
    e.detail = QString::fromUtf8(detail);
    e.wrong = QString::fromUtf8(wrong);
    e.right = QString::fromUtf8(right);
    e.examples = std::move(examples);
    e.distractors = std::move(distractors);
    return e;
}

// One mistake of the seeded history and how many corrections it is attached to. Plain character
// pointers keep the type usable in a constexpr table; they become QStrings only when a record is
// built.
struct MistakePattern {
    MistakeCategory category;
    const char* wrong;
    const char* right;
    int repeated;
};

// The repeat counts add up to 18 + 12 + 9 + 7 = 46, the number of mistakes seeded. They must not
// exceed the 52 corrections among the completions, or the surplus would never be saved. Table
// order matters too: earlier patterns go to lower indexes, which are mostly the more recent uses.
constexpr MistakePattern mistakePatterns[] = {
    {MistakeCategory::tense, "have went", "went", 18},
    {MistakeCategory::preposition, "discuss about", "discuss", 12},
    {MistakeCategory::agreement, "envoyer", "envoyés", 9},
    {MistakeCategory::falseFriend, "actually", "currently", 7},
};

// Every third index is a translation, so 78 uses split into 26 translations and 52 corrections.
// Changing this number also moves the oldest day, since the last index gives 77 - 25 = 52 days
// back.
constexpr int completionCount = 78;

// Maps an index to whole days before now in three bands: 0 to 2 are today, 3 to 59 cycle through
// days 1 to 11, and from 60 on each index gets its own day, 35 to 52. Days 12 to 34 therefore get
// no offset, which leaves a gap in the history. For example, 10 gives 11, 11 gives 1 and 60 gives
// 35.
qint64 daysBack(int n) {
    if (n <= 2)
        return 0;
    if (n <= 59)
        return n % 11 + 1;
    return n - 25;
}

CompletionRecord completion(int n, const QDateTime& now) {
    CompletionRecord record;
    record.id = QUuid::createUuid();
    // Minutes turned into seconds: index 0 lies 2 minutes back, index 77 lies 52 days and 541
    // minutes back. The 7 minutes per index keep uses with the same day offset apart: 3 and 14
    // both get 4 days, yet differ by 77 minutes. The qint64 from daysBack makes the product
    // 64-bit.
    record.date = now.addSecs(-60 * (1440 * daysBack(n) + 7 * n + 2));
    // Indexes 2, 5, 8 and so on are translations; they carry no mistakes and leave scoreBefore
    // untouched.
    if (n % 3 == 2) {
        record.mode = WritingMode::translate;
        record.language = Language::french;
        record.targetLanguage = Language::english;
        record.mistakeCount = 0;
        record.xp = 10;
    } else {
        record.mode = WritingMode::correct;
        record.language = Language::english;
        // Spreads the scores without randomness: index 0 gives 80, 1 gives 87 and 4 gives 28 % 15
        // = 13, so 93. That is the highest a correction reaches, because the remainder 14 falls
        // only on indexes that are translations.
        record.scoreBefore = 80 + (7 * n) % 15;
        record.mistakeCount = 2;
        record.xp = n % 4 == 0 ? 25 : 15;
    }
    static const char* const summaries[3][2] = {
        {"have went", "went"}, {"envoyer", "envoyés"}, {"décaler", "move"}};
    // Only the three uses of today get a summary. The table is indexed by n, so its third row has
    // to stay a translation pair, as index 2 is a translation. A wider condition needs more rows,
    // or it reads past the table.
    if (n < 3) {
        record.summaryFrom = QString::fromUtf8(summaries[n][0]);
        record.summaryTo = QString::fromUtf8(summaries[n][1]);
    }
    return record;
}

// Takes only the three dates from the first argument; the id is new and the rationales stay empty.
// The result is built in a separate object, so a caller may assign it back to the very card it
// passed as the source of the dates.
ReviewCard card(const ReviewCard& dates, const char* sentence, const char* answer, QStringList options,
                const char* explanation) {
    ReviewCard c;
    c.id = QUuid::createUuid();
    c.createdAt = dates.createdAt;
    c.sourceDate = dates.sourceDate;
    c.dueDate = dates.dueDate;
    c.language = Language::english;
    c.sentence = QString::fromUtf8(sentence);
    c.answer = QString::fromUtf8(answer);
    c.options = std::move(options);
    c.explanation = QString::fromUtf8(explanation);
    return c;
}

} // namespace

const QString& sentence() {
    static const QString text =
        QStringLiteral("I have went to the meeting yesterday and we discussed about the budget.");
    return text;
}

const QString& sentenceCorrected() {
    static const QString text =
        QStringLiteral("I went to the meeting yesterday and we discussed the budget.");
    return text;
}

const QString& paragraph() {
    static const QString text =
        QStringLiteral("Hi Nelja, thanks for the informations. I will send you the slides before friday, but "
                       "I need to know if "
                       "the budget have been approved. Let me know if you have any question.");
    return text;
}

const QString& paragraphCorrected() {
    static const QString text =
        QStringLiteral("Hi Nelja, thanks for the information. I will send you the slides before Friday, but "
                       "I need to know if "
                       "the budget has been approved. Let me know if you have any questions.");
    return text;
}

const QString& frenchSentence() {
    static const QString text =
        QString::fromUtf8("Est-ce qu'on peut décaler la réunion à jeudi ? Je suis pas dispo demain.");
    return text;
}

const QString& frenchSentenceTranslation() {
    static const QString text =
        QStringLiteral("Could we move the meeting to Thursday? I'm not available tomorrow.");
    return text;
}

// The mistakes here are intentional input. The text is also a lookup key, so any edit must be
// matched in the corrected version and in the wrong parts of the explanations.
const QString& longText() {
    static const QString text = paragraphs({
        "Hi Nelja, I recieved your notes and thanks for all the informations. The new budget have been "
        "shared "
        "with the finance team and they will come back to us until Thursday.",
        "I will be out of office untill Wednesday, so maybe we can discuss about the roadmap on Friday "
        "morning. "
        "I speaked with Oren yesterday and he agree with the timeline, but he wants that we add a buffer of "
        "two "
        "weeks.",
        "If you have any advices on the slides, feel free to comment directly in the deck. I am agree with "
        "your "
        "idea of a shorter demo, it will permit us to keep more time for questions.",
        "Thanks again for your help on this, it is really appreciate. Talk soon, and dont hesitate to call "
        "me if "
        "something is unclear.",
    });
    return text;
}

const QString& longTextCorrected() {
    static const QString text = paragraphs({
        "Hi Nelja, I received your notes and thanks for all the information. The new budget has been shared "
        "with "
        "the finance team and they will come back to us by Thursday.",
        "I will be out of office until Wednesday, so maybe we can discuss the roadmap on Friday morning. I "
        "spoke "
        "with Oren yesterday and he agrees with the timeline, but he wants us to add a buffer of two weeks.",
        "If you have any advice on the slides, feel free to comment directly in the deck. I am in agreement "
        "with "
        "your idea of a shorter demo, it will let us keep more time for questions.",
        "Thanks again for your help on this, it is really appreciated. Talk soon, and don't hesitate to call "
        "me "
        "if something is unclear.",
    });
    return text;
}

const QString& longFrenchText() {
    static const QString text = paragraphs({
        "Bonjour Nelja, merci pour tes notes et pour toutes les informations. Le nouveau budget a été "
        "partagé "
        "avec l'équipe finance, qui reviendra vers nous d'ici jeudi.",
        "Je serai absent jusqu'à mercredi, on peut donc discuter de la feuille de route vendredi matin. J'ai "
        "parlé avec Oren hier : il est d'accord avec le calendrier, mais veut ajouter deux semaines de "
        "marge.",
        "Si tu as des conseils sur les diapositives, n'hésite pas à commenter directement dans le document. "
        "Je "
        "suis d'accord avec ton idée d'une démo plus courte.",
        "Merci encore pour ton aide, c'est vraiment apprécié. À bientôt, et appelle-moi si quelque chose "
        "n'est "
        "pas clair.",
    });
    return text;
}

const QString& longFrenchTranslation() {
    static const QString text = paragraphs({
        "Hi Nelja, thanks for your notes and for all the information. The new budget has been shared with "
        "the "
        "finance team, who will get back to us by Thursday.",
        "I'll be out until Wednesday, so we can discuss the roadmap on Friday morning. I spoke with Oren "
        "yesterday: he agrees with the timeline, but wants to add a two-week buffer.",
        "If you have any advice on the slides, feel free to comment directly in the deck. I agree with your "
        "idea "
        "of a shorter demo.",
        "Thanks again for your help, it is really appreciated. Talk soon, and call me if anything is "
        "unclear.",
    });
    return text;
}

// Calling the accessors here builds each text on demand, so no initialisation order has to be
// arranged. Lookups match the whole string exactly; one extra space in a text means no entry.
const QHash<QString, QString>& corrections() {
    static const QHash<QString, QString> map{
        {sentence(), sentenceCorrected()},
        {paragraph(), paragraphCorrected()},
        {longText(), longTextCorrected()},
    };
    return map;
}

const QHash<QString, QString>& translations() {
    static const QHash<QString, QString> map{
        {frenchSentence(), frenchSentenceTranslation()},
        {longFrenchText(), longFrenchTranslation()},
    };
    return map;
}

// Each wrong part is a literal piece of the sentence, and replacing both yields the corrected
// sentence up to spacing. CorrectionDiff::segments depends on that to lay the change out from
// these spans instead of a word diff.
const QList<Explanation>& sentenceExplanations() {
    static const QList<Explanation> list{
        explanation(MistakeCategory::tense, "« yesterday » appelle le past simple",
                    "Avec un moment passé et terminé (yesterday, last week, in 2020), le present perfect est "
                    "exclu. Et have went n'existe pas : le participe de go est gone.",
                    "have went", "went",
                    {QString::fromUtf8("go · went · gone"), QStringLiteral("I have been there twice")},
                    {QStringLiteral("have gone"), QStringLiteral("was going")}),
        explanation(MistakeCategory::falseFriend, "On « discuss » quelque chose, sans « about »",
                    "Calque de « discuter de ». Talk about prend about, discuss jamais.", "discussed about",
                    "discussed", {}, {QStringLiteral("discussed on"), QStringLiteral("discussed of")}),
    };
    return list;
}

// The wrong parts are searched from the start of the text, so « have » must first occur in "the
// budget have been approved", ahead of "if you have any question". Rewording the paragraph can
// break that.
const QList<Explanation>& paragraphExplanations() {
    static const QList<Explanation> list{
        explanation(MistakeCategory::grammar, "« information » est indénombrable",
                    "Indénombrable en anglais : jamais de « s ».", "informations", "information"),
        explanation(MistakeCategory::spelling, "Majuscule aux jours",
                    "Les jours de la semaine prennent une majuscule.", "friday", "Friday"),
        explanation(MistakeCategory::agreement, "Sujet singulier",
                    "« the budget » est singulier, donc has been approved.", "have", "has"),
        explanation(MistakeCategory::grammar, "Pluriel après « any »",
                    "Après « any », le nom se met au pluriel.", "question", "questions"),
    };
    return list;
}

// Covers only some of the changes: "speaked" to "spoke", for one, has no entry. Replacing these
// six parts thus does not give the corrected text, and CorrectionDiff::segments falls back to the
// word diff for it.
const QList<Explanation>& longTextExplanations() {
    static const QList<Explanation> list{
        explanation(MistakeCategory::spelling, "« i » avant « e »", "received : « ei » après un « c ».",
                    "recieved", "received"),
        explanation(MistakeCategory::grammar, "« information » est indénombrable",
                    "Indénombrable en anglais : jamais de « s ».", "informations", "information"),
        explanation(MistakeCategory::agreement, "Sujet singulier", "« the budget » est singulier, donc has.",
                    "have", "has"),
        explanation(MistakeCategory::preposition, "« until » ou « by » ?",
                    "until indique une durée qui continue, by une échéance : « they will come back to us by "
                    "Thursday ».",
                    "until", "by"),
        explanation(MistakeCategory::spelling, "Un seul « l »", "until ne prend qu'un « l ».", "untill",
                    "until"),
        explanation(MistakeCategory::falseFriend, "On « discuss » quelque chose",
                    "discuss se construit sans préposition.", "discuss about", "discuss"),
    };
    return list;
}

const QHash<QString, QList<Explanation>>& explanations() {
    static const QHash<QString, QList<Explanation>> map{
        {sentence(), sentenceExplanations()},
        {paragraph(), paragraphExplanations()},
        {longText(), longTextExplanations()},
    };
    return map;
}

// The store is held by reference and must outlive the task, while the time is copied into the
// coroutine. Nothing checks for existing data and every id is new, so a second run adds the whole
// history again.
QCoro::Task<void> seed(LearningStore& store, QDateTime now) {
    // One entry per mistake to hand out. The pointers refer to the static table, so they stay
    // valid across the awaits below.
    QList<const MistakePattern*> pool;
    for (const MistakePattern& pattern : mistakePatterns)
        for (int i = 0; i < pattern.repeated; ++i)
            pool.append(&pattern);

    for (int n = 0; n < completionCount; ++n) {
        CompletionRecord record = completion(n, now);
        QList<MistakeRecord> mistakes;
        // Each correction takes the next entry, so the first 18, at indexes 0 to 25, all get "have
        // went". The pool is empty after index 67, and the last six corrections are saved without
        // a mistake.
        if (record.mode == WritingMode::correct && !pool.isEmpty()) {
            const MistakePattern* pattern = pool.takeFirst();
            MistakeRecord mistake;
            mistake.id = QUuid::createUuid();
            // The link to the use has to be copied before the record is moved into the save call.
            mistake.completionID = record.id;
            mistake.date = record.date;
            mistake.language = Language::english;
            mistake.category = pattern->category;
            mistake.wrong = QString::fromUtf8(pattern->wrong);
            mistake.right = QString::fromUtf8(pattern->right);
            mistakes.append(std::move(mistake));
        }
        co_await store.save(std::move(record), std::move(mistakes), {});
    }

    // Serves first as a mere carrier of dates, then becomes the first card. With a due date one
    // hour before now, all three cards are already due when seeding ends.
    ReviewCard first;
    first.createdAt = now.addSecs(-259200);
    first.sourceDate = now.addSecs(-86400);
    first.dueDate = now.addSecs(-3600);
    first = card(
        first, "We discussed the budget yesterday.", "discussed",
        {QStringLiteral("have discussed"), QStringLiteral("discussed about"), QStringLiteral("discussed")},
        "« yesterday » appelle le past simple");
    // Set after card() has run, since that returns a card without rationales. Only the two wrong
    // options have one.
    first.rationales = {
        {QStringLiteral("have discussed"),
         QString::fromUtf8(
             "« yesterday » situe l'action dans un passé terminé : past simple, pas present perfect.")},
        {QStringLiteral("discussed about"),
         QString::fromUtf8("« discuss » est transitif : pas de « about ».")},
    };
    co_await store.save(first, std::nullopt);
    // Reuses the first card for its dates only; its rationales are not carried over.
    co_await store.save(card(first, "I have lived here since 2020.", "since",
                             {QStringLiteral("for"), QStringLiteral("since"), QStringLiteral("from")},
                             "« since » + un point de départ"),
                        std::nullopt);
    co_await store.save(card(first, "It depends on the context.", "depends on",
                             {QStringLiteral("depends of"), QStringLiteral("depends on")},
                             "« depend on », jamais « of »"),
                        std::nullopt);
}

} // namespace corvane::DemoData
