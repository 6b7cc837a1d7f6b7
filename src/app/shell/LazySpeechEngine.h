#pragma once

#include "panel/SpeechEngine.h"

#include <functional>
#include <memory>

namespace corvane {

// A speech engine started on its first use: starting espeak-ng loads its voice data, which the launch
// does not need. Until then stop() has nothing to silence. The started engine's reports are passed on.
// Threads: GUI thread, like the engine it starts.
class LazySpeechEngine final : public SpeechEngine {
public:
    explicit LazySpeechEngine(std::function<std::unique_ptr<SpeechEngine>()> start,
                              QObject* parent = nullptr);
    ~LazySpeechEngine() override;

    QStringList voiceLanguages() override;
    quint64 speak(const QString& text, const QString& voiceLanguage, double rateFactor) override;
    void stop() override;

    bool isStarted() const { return m_engine != nullptr; }

private:
    SpeechEngine& engine();

    std::function<std::unique_ptr<SpeechEngine>()> m_start;
    std::unique_ptr<SpeechEngine> m_engine;
};

} // namespace corvane
