#pragma once

#include "kit/diff/ChangeHunk.h"
#include "kit/engine/AssistContext.h"
#include "kit/engine/GenerationRequest.h"
#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"

#include <QList>
#include <QStringList>

#include <optional>

// The six requests of the writing assistant: English system prompts, the material fenced by tags, token
// budgets, temperatures and priorities. These texts are the contract with the model: every literal is exact.
namespace corvane::PromptBuilder {

GenerationRequest correction(const QString& text, std::optional<Language> language, const AssistContext& context);
GenerationRequest translation(const QString& text, Language from, Language to, Tone tone,
                              const AssistContext& context);
GenerationRequest rephrase(const QString& text, std::optional<Language> language, RephraseStyle style,
                           const AssistContext& context);
GenerationRequest explanations(const QString& original, const QString& corrected, const QList<ChangeHunk>& hunks,
                               Language language, const AssistContext& context);
GenerationRequest translationNotes(const QString& source, const QString& translation, Language from, Language to,
                                   const AssistContext& context);
GenerationRequest rephraseNotes(const QString& original, const QString& rephrased, Language language,
                                const AssistContext& context);

// The tag enclosing the material: the first of "text", "selection", "corvane_input" whose closing form occurs
// in none of the strings; when all three occur, a numbered variant of the last that none of them closes.
QString fenceTag(const QStringList& fenced);

// factor × (characters ÷ 3), truncated, plus the overhead, within [64, 2048].
qint64 budget(const QString& text, qint64 overhead, double factor);

} // namespace corvane::PromptBuilder
