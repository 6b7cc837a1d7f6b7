/*
 * Speaks text through espeak-ng and reports word positions and the end of each utterance as queued
 * signals. speak() gives each text a new id and makes it the active one; the callback compares
 * that id with the one travelling in every event and ends synthesis when they differ. That is how
 * a newer text or stop() cuts an older one. The lock guards currentEngine and the list of recent
 * utterances, while the active id and the sample count are atomic because several threads touch
 * them.
 */
#include "platform/EspeakSpeechEngine.h"

#include "kit/app/Log.h"

#include <QMutex>
#include <QtConcurrent>
#include <espeak-ng/speak_lib.h>

namespace corvane {

namespace {
// The one engine espeak-ng's callback reports to; guarded so that the engine's destructor and a late
// callback never cross.
QMutex engineLock;
EspeakSpeechEngine* currentEngine = nullptr;
} // namespace

// What the callback needs to turn a character count into a UTF-16 offset.
struct EspeakSpeechEngine::Utterance {
    quint64 id = 0;
    QList<qsizetype> utf16Offsets; // per character (code point), plus the end
};

EspeakSpeechEngine::EspeakSpeechEngine(Output output, QObject* parent)
    : SpeechEngine(parent), m_output(output) {
    // One thread, so that memory utterances are synthesised one after another; espeak-ng's voice
    // and rate settings are shared by the whole process.
    m_worker.setMaxThreadCount(1);
    QMutexLocker locker(&engineLock);
    if (currentEngine) {
        qCWarning(lcApp, "Only one speech engine can exist at a time");
        // This engine stays unavailable, so its destructor returns early and does not terminate
        // the library under the first engine.
        return;
    }
    const espeak_AUDIO_OUTPUT mode =
        output == Output::device ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS;
    // On success the call returns the sample rate, so zero or less means failure. The flag keeps
    // espeak-ng from exiting the process when its data is missing.
    if (espeak_Initialize(mode, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0) {
        qCWarning(lcApp, "Speech is unavailable: espeak-ng did not start");
        return;
    }
    currentEngine = this;
    m_isAvailable = true;
    espeak_SetSynthCallback(
        [](short* samples, int count, espeak_EVENT* events) { return callback(samples, count, events); });
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    for (int i = 0; voices && voices[i]; ++i) {
        // languages: a priority byte, a NUL-terminated name, repeated, ended by a zero priority.
        const char* entry = voices[i]->languages;
        while (entry && *entry) {
            const QString name = QString::fromLatin1(entry + 1);
            if (!m_voices.contains(name))
                m_voices << name;
            // Skips the priority byte, the name and its NUL: for "fr" that is 2 + 2 = 4 bytes.
            entry += 2 + qstrlen(entry + 1);
        }
    }
}

EspeakSpeechEngine::~EspeakSpeechEngine() {
    if (!m_isAvailable)
        return;
    // Clearing the active id first makes waiting jobs skip their synthesis and a running one stop
    // at its next callback. The wait comes before the lock is taken, because each job takes that
    // lock at its end.
    m_active = 0;
    espeak_Cancel();
    m_worker.waitForDone();
    {
        QMutexLocker locker(&engineLock);
        currentEngine = nullptr;
        m_recent.clear();
    }
    // Outside the lock: terminating joins espeak-ng's thread, whose callback may be waiting for it.
    espeak_Terminate();
}

QStringList EspeakSpeechEngine::voiceLanguages() {
    return m_voices;
}

quint64 EspeakSpeechEngine::speak(const QString& text, const QString& voiceLanguage, double rateFactor) {
    // Ids start at 1, which leaves 0 to mean that nothing may speak.
    const quint64 id = ++m_lastId;
    if (!m_isAvailable) {
        // Queued, so that the caller has received the id before finished() names it.
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT finished(id); }, Qt::QueuedConnection);
        return id;
    }
    m_active = id;
    auto utterance = std::make_shared<Utterance>();
    utterance->id = id;
    // A surrogate pair is one character but two UTF-16 units. For "a", an emoji and "b" the
    // offsets are 0, 1 and 3, then 4 for the end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        utterance->utf16Offsets << i;
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ++i;
    }
    utterance->utf16Offsets << text.size();

    const QByteArray utf8 = text.toUtf8();
    const QByteArray language = voiceLanguage.toLatin1();
    // With the normal rate of 175 words a minute, a factor of 1.5 gives 263, and a factor of 10 is
    // held to the maximum of 450.
    const int rate =
        qBound(espeakRATE_MINIMUM, int(espeakRATE_NORMAL * rateFactor + 0.5), espeakRATE_MAXIMUM);
    // Everything is captured by value, because espeak-ng gets raw pointers into the text, the
    // language and the utterance. The size passed to it includes the terminating NUL.
    auto synthesise = [utterance, utf8, language, rate] {
        espeak_Cancel();
        espeak_VOICE spec{};
        spec.languages = language.constData();
        espeak_SetVoiceByProperties(&spec);
        espeak_SetParameter(espeakRATE, rate, 0);
        // The utterance travels as user data and comes back with every event.
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                     nullptr, utterance.get());
    };
    if (m_output == Output::device) {
        QMutexLocker locker(&engineLock);
        // Stored before synthesis starts, since the user data pointer does not keep the utterance
        // alive once speak() has returned.
        m_recent << utterance;
        while (m_recent.size() > 4)
            m_recent.removeFirst();
    }
    if (m_output == Output::memory) {
        m_worker.start([this, synthesise, id] {
            // An utterance overtaken or stopped while it waited is not synthesised, but its
            // finished() is still sent.
            if (m_active.load() == id)
                synthesise();
            QMutexLocker locker(&engineLock);
            if (currentEngine == this)
                QMetaObject::invokeMethod(
                    this, [this, id] { Q_EMIT finished(id); }, Qt::QueuedConnection);
        });
    } else {
        synthesise();
    }
    return id;
}

void EspeakSpeechEngine::stop() {
    // For the memory output this alone is enough: the next callback sees another id and returns 1.
    m_active = 0;
    if (m_isAvailable && m_output == Output::device)
        espeak_Cancel();
}

void EspeakSpeechEngine::waitForIdle() {
    m_worker.waitForDone();
}

int EspeakSpeechEngine::callback(short* samples, int count, void* rawEvents) {
    auto* events = static_cast<espeak_EVENT*>(rawEvents);
    QMutexLocker locker(&engineLock);
    EspeakSpeechEngine* engine = currentEngine;
    if (!engine)
        return 1;
    if (samples && count > 0)
        engine->m_samples += count;
    bool isCut = false;
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        const auto* utterance = static_cast<const Utterance*>(event->user_data);
        if (!utterance)
            continue;
        if (engine->m_active.load() != utterance->id)
            isCut = true;
        if (event->type == espeakEVENT_WORD) {
            // text_position counts characters from 1.
            const qsizetype index =
                std::clamp<qsizetype>(event->text_position - 1, 0, utterance->utf16Offsets.size() - 1);
            // In the example of "a", an emoji and "b", position 3 becomes index 2 and offset 3.
            // The clamp keeps a position outside the text within the table.
            const qsizetype offset = utterance->utf16Offsets[index];
            const quint64 id = utterance->id;
            QMetaObject::invokeMethod(
                engine, [engine, id, offset] { Q_EMIT engine->wordReached(id, offset); },
                Qt::QueuedConnection);
        } else if (event->type == espeakEVENT_MSG_TERMINATED && engine->m_output == Output::device) {
            // Device output only: for the memory output the worker job sends finished() itself,
            // and it would otherwise arrive twice.
            const quint64 id = utterance->id;
            QMetaObject::invokeMethod(
                engine, [engine, id] { Q_EMIT engine->finished(id); }, Qt::QueuedConnection);
        }
    }
    // Returning 1 ends the synthesis of a cut utterance.
    return isCut ? 1 : 0;
}

} // namespace corvane
