#pragma once

#include "panel/SpeechEngine.h"

namespace corvane::test {

// A speech engine with a French voice that reports the spoken word only when told to.
class FrenchSpeech : public SpeechEngine {
public:
    QStringList voiceLanguages() override { return {QStringLiteral("fr-fr")}; }
    quint64 speak(const QString&, const QString&, double) override { return ++lastId; }
    void stop() override {}
    void word(qsizetype offset) { Q_EMIT wordReached(lastId, offset); }
    quint64 lastId = 0;
};

} // namespace corvane::test
