#pragma once

#include "kit/models/Language.h"

#include <QList>

#include <memory>
#include <optional>

namespace corvane {

// A text to one of the five languages, or nothing when it cannot be told. Synchronous, any thread.
class LanguageDetecting {
public:
    virtual ~LanguageDetecting() = default;
    virtual std::optional<Language> detect(QStringView text) const = 0;
};

// One guess of a recogniser: a language code (ISO 639-1 or longer) and a non-negative score on any scale.
struct LanguageHypothesis {
    QString code;
    double score = 0;
    bool operator==(const LanguageHypothesis&) const = default;
};

// A general-purpose recogniser; the detector below constrains it to the five languages.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    virtual QList<LanguageHypothesis> hypotheses(QStringView text) const = 0;
};

// Keeps the hypotheses of the five languages, renormalises their scores to sum to 1 and accepts the
// dominant one when its share is at least 0.5 (ties go to the first in menu order).
std::optional<Language> acceptedLanguage(const QList<LanguageHypothesis>& hypotheses);

class ConstrainedLanguageDetector : public LanguageDetecting {
public:
    explicit ConstrainedLanguageDetector(std::shared_ptr<const LanguageRecognizer> recognizer)
        : m_recognizer(std::move(recognizer)) {}

    std::optional<Language> detect(QStringView text) const override {
        return acceptedLanguage(m_recognizer->hypotheses(text));
    }

private:
    std::shared_ptr<const LanguageRecognizer> m_recognizer;
};

} // namespace corvane
