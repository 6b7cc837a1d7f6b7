#pragma once

#include "kit/models/RephraseResult.h"
#include "kit/models/TranslationResult.h"
#include "results/ResultBody.h"
#include "results/ResultStage.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <functional>

namespace corvane {

class RevealingText;

// What the panel's speech player says about the translation shown. The body never speaks: it shows this
// state and emits toggleListening. The word being spoken is not part of it: the panel's karaoke text
// follows the player on its own, so the reading moves on without the body being rebuilt.
struct ReadingState {
    bool canRead = false;   // a voice exists for the target language
    bool isReading = false; // playing, and the text being read is this translation

    bool operator==(const ReadingState&) const = default;
};

struct RewriteBodyInput {
    QString source;
    ResultStage stage = ResultStage::pending;
    bool isEnriching = false;
    bool expectsNotes = true;
    QSet<int> notesInReviews;
    bool canReviseLater = true;
    QString sourceLabel;
};

// A translation or a rephrasing in one column:
//
//   TON TEXTE · ANGLAIS
//   the source, trimmed
//   ┌ TRADUCTION · FRANÇAIS                  (listen) ┐   ┌ REFORMULATION · PLUS PRO   12 mots → 9 ┐
//   │ the result revealed word by word, or bars      │   │ …                                      │
//   Ton [Naturel|Formel|Décontracté]                      [Plus pro] [Plus court] …
//   À RETENIR / CE QUI CHANGE: note cards or a placeholder
//
// Intents: pickTone / pickStyle, reviseNote(i), toggleListening.
// Threads: GUI thread.
class TranslationBody : public ResultBody {
    Q_OBJECT
public:
    explicit TranslationBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setTranslation(const RewriteBodyInput& input, const std::optional<TranslationResult>& translation,
                        Tone tone, const ReadingState& reading);
    void setRephrase(const RewriteBodyInput& input, const std::optional<RephraseResult>& rephrase,
                     RephraseStyle style);

    // The listening waveform of a ready translation that a voice can read, made by the panel (its speech
    // player drives it) for the translated text; shown under the text, 4 pt below it. None: no waveform.
    using WaveMaker = std::function<QWidget*(const QString& translatedText)>;
    void setWaveMaker(WaveMaker makeWave);
    // The listen button at the end of the result card's header, made by the panel, playing or not; its
    // clicks ask for the reading (toggleListening). None: no button.
    using ListenButtonMaker = std::function<QAbstractButton*(bool isReading)>;
    void setListenButtonMaker(ListenButtonMaker makeButton);
    // The text being read, drawn over the translation in the given font with the spoken word marked, made
    // by the panel (whose player moves the word); none when there is nothing to show. While it shows, the
    // revealed text under it is hidden but keeps its place, so nothing moves.
    using KaraokeMaker = std::function<QWidget*(const QFont& font)>;
    void setKaraokeMaker(KaraokeMaker makeKaraoke);

protected:
    void rebuild() override;

private:
    void build();
    RevealingText* revealingText(const QString& text, const QFont& font);

    RewriteBodyInput input_;
    std::optional<TranslationResult> translation_;
    std::optional<RephraseResult> rephrase_;
    bool isTranslation_ = true;
    Tone tone_ = Tone::natural;
    RephraseStyle style_ = RephraseStyle::professional;
    ReadingState reading_;
    WaveMaker makeWave_;
    ListenButtonMaker makeButton_;
    KaraokeMaker makeKaraoke_;
    // The revealed result survives a longer draft, so its words already shown stay; another tone, style
    // or text size starts a new one, whose words reveal from the first.
    QPointer<RevealingText> revealing_;
    QString revealIdentity_;
};

} // namespace corvane
