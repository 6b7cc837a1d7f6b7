/*
 * Reads one text at a time through a SpeechEngine and turns the engine's reports into properties
 * with change signals. play() keeps the id of the utterance it starts, and reached() and ended()
 * drop reports with another id. Both stop() and the engine's own finish go through ended(), which
 * clears that id.
 */
#include "panel/SpeechPlayer.h"

#include "kit/app/Log.h"
#include "panel/SpeechEngine.h"
#include "panel/SpeechVoices.h"

namespace corvane {

SpeechPlayer::SpeechPlayer(SpeechEngine* engine, QObject* parent) : QObject(parent), m_engine(engine) {
    if (engine) {
        connect(engine, &SpeechEngine::wordReached, this, &SpeechPlayer::reached);
        connect(engine, &SpeechEngine::finished, this, &SpeechPlayer::ended);
    }
}

// Does not touch an utterance in progress: play() reads the rate when it starts the next one.
void SpeechPlayer::setSlow(bool value) {
    if (m_isSlow == value)
        return;
    m_isSlow = value;
    Q_EMIT isSlowChanged();
}

void SpeechPlayer::setFocusedParagraph(std::optional<int> value) {
    if (m_focusedParagraph == value)
        return;
    m_focusedParagraph = value;
    Q_EMIT focusedParagraphChanged();
}

// The engine pointer turns null if the engine is destroyed; there is then no voice, and play()
// stops before using it.
std::optional<QString> SpeechPlayer::voice(Language language) {
    if (!m_engine)
        return std::nullopt;
    return SpeechVoices::identifier(language, m_engine->voiceLanguages());
}

void SpeechPlayer::toggle(const QString& text, Language language) {
    if (m_isPlaying)
        stop();
    else
        play(text, language);
}

void SpeechPlayer::play(const QString& text, Language language) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto chosen = voice(language);
    if (!chosen) {
        qCCritical(lcApp, "No system voice for %s: nothing is read", qPrintable(rawValue(language)));
        return;
    }
    // The new id replaces the old one before the engine reports the cut, so that report is ignored.
    m_current = m_engine->speak(trimmed, *chosen, m_isSlow ? slowRate : 1.0);
    SpokenText spoken(trimmed);
    if (m_spoken != spoken) {
        m_spoken = std::move(spoken);
        Q_EMIT spokenChanged();
    }
    if (m_location != 0) {
        m_location = 0;
        Q_EMIT locationChanged();
    }
    // Already true when a new text cuts off another, so listeners see no pause between the two.
    if (!m_isPlaying) {
        m_isPlaying = true;
        Q_EMIT isPlayingChanged();
    }
}

void SpeechPlayer::stop() {
    if (!m_isPlaying)
        return;
    if (m_engine)
        m_engine->stop();
    // Ends at once instead of waiting for the engine. The id becomes 0, so the late finished() of
    // the cut utterance, whose id is above 0, is dropped.
    ended(m_current);
}

void SpeechPlayer::ended(quint64 utterance) {
    if (utterance != m_current)
        return;
    m_current = 0;
    if (m_isPlaying) {
        m_isPlaying = false;
        Q_EMIT isPlayingChanged();
    }
    if (m_location != 0) {
        m_location = 0;
        Q_EMIT locationChanged();
    }
}

void SpeechPlayer::reached(quint64 utterance, qsizetype offset) {
    if (!m_isPlaying || m_current == 0 || utterance != m_current || offset == m_location)
        return;
    m_location = offset;
    Q_EMIT locationChanged();
}

// A negative answer is kept too: a voice that appears later is not noticed here, although play()
// asks the engine afresh.
bool SpeechPlayer::canRead(Language language) {
    if (const auto it = m_readable.constFind(language); it != m_readable.constEnd())
        return *it;
    const bool readable = voice(language).has_value();
    m_readable.insert(language, readable);
    return readable;
}

bool SpeechPlayer::isReading(const QString& text) const {
    // Trimmed as in play(), so " Hallo " matches the stored "Hallo".
    return m_isPlaying && m_spoken && m_spoken->text == text.trimmed();
}

} // namespace corvane
