#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/models/Explanation.h"
#include "results/ResultParts.h"

#include <functional>

namespace corvane {

// The chips naming a rule and how often the user met it: the category on the accent tint, then "Nouveau"
// or "3e fois ce mois" (amber from the second time).
QWidget* ruleTags(const QString& category, const std::optional<RuleStatus>& status);

// Example sentences as chips in a wrapping row.
QWidget* exampleChips(const QStringList& examples);

// One explained mistake of a correction: tags and review state, title, detail and example chips. The
// review-later control calls onReviseLater.
class ExplanationCard : public Card {
public:
    ExplanationCard(const Explanation& explanation, const std::optional<RuleStatus>& status,
                    std::function<void()> onReviseLater, QWidget* parent = nullptr);
};

} // namespace corvane
