#pragma once

#include <QObject>
#include <QStringList>

namespace corvane {

// A text-to-speech engine as the speech player needs it: the voices it has, one utterance at a time, and
// where the reader is. Live: EspeakSpeechEngine (platform/); tests use a scripted one.
//
// Threads: used from the GUI thread; the signals reach it there (an engine that works on a thread of its
// own queues them).
class SpeechEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Language identifiers of the installed voices ("fr-fr", "en-us", "de"...), in the engine's order.
    virtual QStringList voiceLanguages() = 0;
    // Starts speaking, cutting off any utterance in progress, and returns the new utterance's id (above
    // 0). rateFactor scales the engine's default rate.
    virtual quint64 speak(const QString& text, const QString& voiceLanguage, double rateFactor) = 0;
    // Silences the engine at once. The cut utterance still reports finished(), later.
    virtual void stop() = 0;

Q_SIGNALS:
    // The word starting at this UTF-16 offset of the utterance's text is about to be spoken.
    void wordReached(quint64 utterance, qsizetype offset);
    // The utterance ended, spoken to the end or cut off.
    void finished(quint64 utterance);
};

} // namespace corvane
