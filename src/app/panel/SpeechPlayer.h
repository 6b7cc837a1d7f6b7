#pragma once

#include "kit/models/Language.h"
#include "kit/models/SpokenText.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <optional>

namespace corvane {

class SpeechEngine;

// The panel's one read-aloud player: reads a translation (or one paragraph of it) in a voice of its
// language, at the normal or the slow rate, and publishes what it reads and the word being spoken.
// Late reports of a cut utterance change nothing: only the current utterance's reports count.
//
// Threads: a QObject of the GUI thread; the engine's reports arrive there.
class SpeechPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr double slowRate = 0.6; // share of the engine's default rate

    explicit SpeechPlayer(SpeechEngine* engine, QObject* parent = nullptr);

    bool isPlaying() const { return m_isPlaying; }
    bool isSlow() const { return m_isSlow; }
    void setSlow(bool value);
    // The text of the last utterance started, kept after it ended.
    const std::optional<SpokenText>& spoken() const { return m_spoken; }
    // UTF-16 offset in spoken()->text of the word being spoken; 0 when nothing is read.
    qsizetype location() const { return m_location; }
    std::optional<int> focusedParagraph() const { return m_focusedParagraph; }
    void setFocusedParagraph(std::optional<int> value);

    void toggle(const QString& text, Language language);
    // Reads the text, trimmed; an empty text, or a language without a voice, changes nothing.
    void play(const QString& text, Language language);
    void stop();
    // Whether a voice exists for the language; asked of the engine once per language.
    bool canRead(Language language);
    bool isReading(const QString& text) const;

Q_SIGNALS:
    void isPlayingChanged();
    void isSlowChanged();
    void spokenChanged();
    void locationChanged();
    void focusedParagraphChanged();

private:
    void ended(quint64 utterance);
    void reached(quint64 utterance, qsizetype offset);
    std::optional<QString> voice(Language language);

    QPointer<SpeechEngine> m_engine;
    bool m_isPlaying = false;
    bool m_isSlow = false;
    std::optional<SpokenText> m_spoken;
    qsizetype m_location = 0;
    std::optional<int> m_focusedParagraph;
    quint64 m_current = 0; // 0: none
    QHash<Language, bool> m_readable;
};

} // namespace corvane
