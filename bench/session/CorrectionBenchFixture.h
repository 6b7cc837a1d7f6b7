#pragma once

// What the session and panel benchmarks share: a 4000-character text with its correction, an assistant
// that only corrects, and a live session over in-memory services that captures that text.
#include "kit/engine/WritingAssisting.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/AssistSession.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/ManualSessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/TelemetryReporting.h"

#include <QStringList>
#include <memory>
#include <utility>

namespace corvane::bench {

// About 4000 characters of text with a mistake every ten words, and its correction.
inline const std::pair<QString, QString>& correctionTexts() {
    static const std::pair<QString, QString> pair = [] {
        static const char* words[] = {"the",     "house",   "was",       "quiet", "when",
                                      "we",      "arrived", "after",     "a",     "long",
                                      "journey", "through", "mountains", "and",   "rain"};
        QStringList original, corrected;
        int length = 0;
        for (int i = 0;; ++i) {
            const QString word = QString::fromLatin1(words[i % std::size(words)]);
            const QString wrong = i % 10 == 5 ? word + QStringLiteral("x") : word;
            if (length + wrong.size() + 1 > 4000)
                break;
            length += int(wrong.size()) + 1;
            original << wrong;
            corrected << word;
        }
        return std::pair(original.join(u' '), corrected.join(u' '));
    }();
    return pair;
}

// An assistant for correction runs only: the other modes fail, explanations and notes are empty.
class CorrectingAssistant : public WritingAssisting {
public:
    QCoro::Task<QList<Explanation>> explain(CorrectionResult, AssistContext, std::stop_token) override {
        co_return {};
    }
    QCoro::Task<TranslationResult> translate(QString, std::optional<Language>, Language, Tone, AssistContext,
                                             std::stop_token, DraftCallback<TranslationResult>) override {
        throw CorvaneError::generationFailed(QStringLiteral("not used"));
    }
    QCoro::Task<RephraseResult> rephrase(QString, RephraseStyle, AssistContext, std::stop_token,
                                         DraftCallback<RephraseResult>) override {
        throw CorvaneError::generationFailed(QStringLiteral("not used"));
    }
    QCoro::Task<QList<LearningNote>> notes(TranslationResult, AssistContext, std::stop_token) override {
        co_return {};
    }
    QCoro::Task<QList<LearningNote>> notes(RephraseResult, AssistContext, std::stop_token) override {
        co_return {};
    }
};

// The real session over in-memory services; every capture returns the 4000-character text. Explanations
// are off, so a run ends with its correction.
struct CorrectionSessionFixture {
    std::shared_ptr<InMemorySelectionService> selections = std::make_shared<InMemorySelectionService>();
    std::shared_ptr<InMemoryLearningStore> store = std::make_shared<InMemoryLearningStore>();
    std::shared_ptr<ManualSessionTimer> timer = std::make_shared<ManualSessionTimer>();
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    std::unique_ptr<AssistSession> session;

    explicit CorrectionSessionFixture(std::shared_ptr<WritingAssisting> assistant) {
        settings.setExplainsCorrections(false);
        selections->onCapture = [](const InMemorySelectionService::CaptureCall&) {
            return InMemorySelectionService::selection(correctionTexts().first);
        };
        session = std::make_unique<AssistSession>(std::move(assistant), selections,
                                                  LearningRecorder(store, Calendar(QTimeZone::utc())),
                                                  ProgressService(store, Calendar(QTimeZone::utc())),
                                                  &settings, timer, std::make_shared<NoTelemetry>());
    }
};

} // namespace corvane::bench
