/*
 * Stands in for a real speech engine and builds it through engine() at the first call that needs
 * one.
 */
#include "shell/LazySpeechEngine.h"

namespace corvane {

LazySpeechEngine::LazySpeechEngine(std::function<std::unique_ptr<SpeechEngine>()> start, QObject* parent)
    : SpeechEngine(parent), m_start(std::move(start)) {}

LazySpeechEngine::~LazySpeechEngine() = default;

SpeechEngine& LazySpeechEngine::engine() {
    if (!m_engine) {
        m_engine = m_start();
        // The signals are chained to this object's own, so listeners can connect before the real
        // engine exists.
        connect(m_engine.get(), &SpeechEngine::wordReached, this, &SpeechEngine::wordReached);
        connect(m_engine.get(), &SpeechEngine::finished, this, &SpeechEngine::finished);
    }
    return *m_engine;
}

// Asking for the languages is enough to start the engine.
QStringList LazySpeechEngine::voiceLanguages() {
    return engine().voiceLanguages();
}

quint64 LazySpeechEngine::speak(const QString& text, const QString& voiceLanguage, double rateFactor) {
    return engine().speak(text, voiceLanguage, rateFactor);
}

void LazySpeechEngine::stop() {
    // Bypasses engine(), which would start one just to silence it.
    if (m_engine)
        m_engine->stop();
}

} // namespace corvane
