#pragma once

#include "panel/SpeechEngine.h"

#include <QThreadPool>
#include <atomic>
#include <memory>

namespace corvane {

// Speech through espeak-ng. espeak-ng keeps one synthesizer per process, so at most one engine exists at a
// time. Two outputs:
// - device: espeak-ng plays the sound itself and reports each word as it is heard;
// - memory: the samples are synthesised into memory on a worker thread and dropped, the words reported as
//   they are synthesised; tests and machines without an audio device use it.
// Word positions arrive as character counts of the UTF-8 text and are turned into UTF-16 offsets.
//
// Threads: used from the GUI thread. espeak-ng calls back on its own thread (device) or on the engine's
// worker (memory); each report is queued to the GUI thread, and a cut utterance's reports are dropped
// there by the player.
class EspeakSpeechEngine : public SpeechEngine {
    Q_OBJECT

public:
    enum class Output { device, memory };

    explicit EspeakSpeechEngine(Output output, QObject* parent = nullptr);
    ~EspeakSpeechEngine() override;

    // False when espeak-ng could not start (no data, or no audio device for the device output); the engine
    // then has no voice.
    bool isAvailable() const { return m_isAvailable; }

    QStringList voiceLanguages() override;
    quint64 speak(const QString& text, const QString& voiceLanguage, double rateFactor) override;
    void stop() override;

    // Samples synthesised so far by the memory output, all utterances together.
    qint64 synthesisedSamples() const { return m_samples.load(); }
    // Waits until the memory output has nothing left to synthesise.
    void waitForIdle();

private:
    struct Utterance;
    static int callback(short* samples, int count, void* events);

    Output m_output;
    bool m_isAvailable = false;
    QStringList m_voices;
    quint64 m_lastId = 0;
    std::atomic<quint64> m_active{0}; // the utterance allowed to go on synthesising
    std::atomic<qint64> m_samples{0};
    QThreadPool m_worker;
    // The device output reports after speak() returned: its last utterances stay alive (under the lock).
    QList<std::shared_ptr<Utterance>> m_recent;
};

} // namespace corvane
