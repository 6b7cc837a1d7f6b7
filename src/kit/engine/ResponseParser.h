#pragma once

#include "kit/diff/ChangeHunk.h"
#include "kit/models/CorrectionResult.h"
#include "kit/models/RephraseResult.h"
#include "kit/models/TranslationResult.h"

#include <optional>

// Turns what the model wrote into results. Copes with reasoning blocks, code fences, prose around the
// object, other key names, bare arrays, plain text and words wrapped in "**". Every failure is
// CorvaneError::malformedResponse; the draft readers return nothing instead of failing. Pure functions.
namespace corvane::ResponseParser {

CorrectionResult correction(const QString& reply, const QString& original, Language fallbackLanguage);
TranslationResult translation(const QString& reply, const QString& source, Language sourceLanguage,
                              Language targetLanguage, Tone tone);
RephraseResult rephrase(const QString& reply, const QString& original, Language language, RephraseStyle style);
// The reply of an explanation pass; `hunks` are the changes the prompt numbered from 1.
QList<Explanation> explanations(const QString& reply, const QString& original, const QString& corrected,
                                const QList<ChangeHunk>& hunks);
QList<LearningNote> notes(const QString& reply);

// The text shown so far while a reply streams: complete words only until the value's closing quote arrives.
std::optional<QString> correctionDraft(const QString& partial, const QString& original);
std::optional<QString> translationDraft(const QString& partial, const QString& source);
std::optional<QString> rephraseDraft(const QString& partial, const QString& original);

// A correction that lost more than half of a text of 40 characters or more was cut short.
bool isCutShort(const QString& result, const QString& original);

} // namespace corvane::ResponseParser
