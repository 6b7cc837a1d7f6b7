/*
 * Builds the body of a translation or a rephrasing: source text, result card, tone or style
 * choice, then notes. The setters store their input and build() makes a whole new widget tree from
 * the stored state, which showContent() receives once complete. The revealing text is the
 * exception: it is carried from one tree to the next while mode, tone or style, and font stay the
 * same. Optional reading controls come from maker callbacks, which may be absent or return null.
 */
#include "results/TranslationBody.h"

#include "design/CorvaneType.h"
#include "designsystem/RevealingText.h"
#include "kit/text/TextRules.h"
#include "results/NotesSection.h"
#include "results/ResultParts.h"
#include "results/ResultWording.h"
#include "results/RewriteOptions.h"

#include <QStackedLayout>

namespace corvane {

namespace {

QWidget* sourceText(const QString& label, const QString& text) {
    auto* source = new QWidget;
    auto* column = vbox(6);
    source->setLayout(column);
    column->addWidget(sectionLabel(label));
    auto* body = textView(text::trimmed(text), 15, FontWeight::regular, &CorvanePalette::textSecondary);
    body->setLineSpacing(5);
    body->setSelectable(true);
    column->addWidget(body);
    return source;
}

QWidget* resultSkeleton() {
    return skeletonBlock({0.96, 0.62}, 16, 10, {0, 4, 0, 4});
}

} // namespace

TranslationBody::TranslationBody(const ThemeEnvironment& theme, QWidget* parent)
    : ResultBody(theme, parent) {}

// Clearing the other mode's result and setting isTranslation_ before build() matters, since that
// flag picks the branch there and the prefix of the revealing text's identity.
void TranslationBody::setTranslation(const RewriteBodyInput& input,
                                     const std::optional<TranslationResult>& translation, Tone tone,
                                     const ReadingState& reading) {
    input_ = input;
    translation_ = translation;
    rephrase_.reset();
    isTranslation_ = true;
    tone_ = tone;
    reading_ = reading;
    build();
}

// tone_ and reading_ keep their last values; nothing in the rephrase branch reads them.
void TranslationBody::setRephrase(const RewriteBodyInput& input,
                                  const std::optional<RephraseResult>& rephrase, RephraseStyle style) {
    input_ = input;
    rephrase_ = rephrase;
    translation_.reset();
    isTranslation_ = false;
    style_ = style;
    build();
}

void TranslationBody::setWaveMaker(WaveMaker makeWave) {
    makeWave_ = std::move(makeWave);
    // Before there is content the maker is only stored, and the first build picks it up.
    if (content())
        build();
}

void TranslationBody::setListenButtonMaker(ListenButtonMaker makeButton) {
    makeButton_ = std::move(makeButton);
    if (content())
        build();
}

void TranslationBody::setKaraokeMaker(KaraokeMaker makeKaraoke) {
    makeKaraoke_ = std::move(makeKaraoke);
    if (content())
        build();
}

RevealingText* TranslationBody::revealingText(const QString& text, const QFont& font) {
    // The mode prefix keeps tone 1 apart from style 1. The font takes part as well, so going from
    // a light to a dark palette, which changes the size from 19 to 20, makes a new widget.
    const QString identity = (isTranslation_ ? QStringLiteral("tone %1") : QStringLiteral("style %1"))
                                 .arg(isTranslation_ ? int(tone_) : int(style_)) +
                             QStringLiteral(" ") + font.toString();
    const RGBA colour = theme().palette.textStrong;
    if (revealing_ && identity == revealIdentity_) {
        // The palette may have changed while the font did not, so a kept widget needs its colour
        // set again. Adding it to the new layout then moves it out of the old tree.
        revealing_->setColour(colour);
        revealing_->setText(text);
        return revealing_;
    }
    revealIdentity_ = identity;
    revealing_ = new RevealingText(text, font, colour, true);
    revealing_->setObjectName(QStringLiteral("result-text"));
    return revealing_;
}

void TranslationBody::rebuild() {
    if (content())
        build();
}

// A result can be present before the stage is ready: its text shows at once, while listening
// controls, word count and notes wait for the ready stage.
void TranslationBody::build() {
    const bool isReady = input_.stage == ResultStage::ready;
    const CorvanePalette& palette = theme().palette;
    auto* content = new QWidget(this);
    auto* column = vbox(0);
    content->setLayout(column);

    column->addWidget(sourceText(input_.sourceLabel, input_.source));
    column->addSpacing(14);
    auto* card = new Card(Card::result(), isTranslation_ ? 8 : 6);
    auto* header = hbox(8);
    const QFont resultFont = CorvaneType::font(palette.isDark ? 20 : 19, FontWeight::semibold);
    QWidget* resultText = nullptr;
    QList<LearningNote> notes;
    if (isTranslation_) {
        header->addWidget(sectionLabel(ResultWording::inLanguage(
                              QStringLiteral("Traduction"),
                              translation_ ? std::optional(translation_->targetLanguage) : std::nullopt)),
                          0, Qt::AlignVCenter);
        addFlexibleSpace(header);
        if (isReady && translation_ && reading_.canRead && makeButton_) {
            // A maker may decline by returning null, and the header then goes without the button.
            if (QAbstractButton* listen = makeButton_(reading_.isReading)) {
                listen->setObjectName(QStringLiteral("listen"));
                connect(listen, &QAbstractButton::clicked, this, &ResultBody::toggleListening);
                header->addWidget(listen);
            }
        }
        if (translation_) {
            // The karaoke text takes the revealed text's place while the translation is read aloud; both use
            // the same font, so nothing moves.
            auto* stack = new QWidget;
            auto* layers = new QStackedLayout(stack);
            // In the default mode the layout would show one layer at a time; here visibility is
            // set by hand below.
            layers->setStackingMode(QStackedLayout::StackAll);
            RevealingText* revealing = revealingText(text::trimmed(translation_->translation), resultFont);
            layers->addWidget(revealing);
            // Null while nothing is being read, or when the maker gives none; the revealed text
            // then stays visible.
            QWidget* karaoke =
                isReady && reading_.isReading && makeKaraoke_ ? makeKaraoke_(resultFont) : nullptr;
            if (karaoke) {
                karaoke->setObjectName(QStringLiteral("karaoke"));
                layers->addWidget(karaoke);
                layers->setCurrentWidget(karaoke);
            }
            const bool reads = karaoke != nullptr;
            // Set both ways, because a widget kept from a build with karaoke may still be hidden.
            // It comes after the layers are added, since the stacked layout shows its current
            // widget itself.
            revealing->setVisible(!reads); // hidden, it keeps its place: the stack sizes itself on both
            resultText = stack;
            // Needs only a readable text, not a reading under way, so the wave has its row before
            // playback starts and the card does not grow when it does.
            if (isReady && reading_.canRead && makeWave_) {
                if (QWidget* wave = makeWave_(text::trimmed(translation_->translation))) {
                    auto* withWave = new QWidget;
                    auto* rows = vbox(0);
                    withWave->setLayout(rows);
                    rows->addWidget(stack);
                    rows->addSpacing(4);
                    rows->addWidget(wave);
                    resultText = withWave;
                }
            }
            if (isReady)
                notes = translation_->notes;
        }
    } else {
        header->addWidget(sectionLabel(ResultWording::rephraseTitle(style_)), 0, Qt::AlignVCenter);
        addFlexibleSpace(header);
        if (isReady && rephrase_) {
            auto* count = textView(ResultWording::wordCountLabel(rephrase_->original, rephrase_->rephrased),
                                   12, FontWeight::semibold, &CorvanePalette::accentTintText);
            count->setSingleLine(true);
            header->addWidget(count);
        }
        if (rephrase_) {
            RevealingText* revealing = revealingText(text::trimmed(rephrase_->rephrased), resultFont);
            revealing->setVisible(true);
            resultText = revealing;
            if (isReady)
                notes = rephrase_->notes;
        }
    }
    card->stack()->addLayout(header);
    // With no result yet, the skeleton fills the card.
    card->stack()->addWidget(resultText ? resultText : resultSkeleton());
    column->addWidget(card);

    column->addSpacing(12);
    // A pick is only emitted: tone_ and style_ change with the next setTranslation() or
    // setRephrase(), so the choice shown follows the caller.
    if (isTranslation_)
        column->addWidget(toneRow(tone_, [this](Tone tone) { emit pickTone(tone); }));
    else
        column->addWidget(styleChips(style_, [this](RephraseStyle style) { emit pickStyle(style); }));

    // Before the result is ready the expectation of notes counts; afterwards only running
    // enrichment does. A ready result with isEnriching false therefore stops waiting even if
    // expectsNotes is still true.
    const bool waits = isReady ? input_.isEnriching : input_.expectsNotes;
    const NotesPlan plan =
        NotesPlan::make(notes, waits, input_.notesInReviews, input_.canReviseLater, !isTranslation_);
    addNotesSection(column, isTranslation_ ? QStringLiteral("À retenir") : QStringLiteral("Ce qui change"),
                    isTranslation_ ? QStringLiteral("Vocabulaire") : QStringLiteral("Style"), plan,
                    [this](int index) { emit reviseNote(index); });
    // Takes up spare height, so the sections stay together at the top.
    column->addStretch(1);

    showContent(content);
}

} // namespace corvane
