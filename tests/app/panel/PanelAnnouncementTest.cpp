/*
 * Feeds pairs of session phases to PanelAnnouncement::message and compares the optional text it
 * returns. Each row names a transition, the phase left and the phase entered, so the same target
 * phase can be spoken in one row and silent in another.
 */
#include "panel/PanelAnnouncement.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const CorrectionResult correction(QStringLiteral("I has a cat."), QStringLiteral("I have a cat."),
                                  Language::english);
const TranslationResult translation{QStringLiteral("Hello"), QStringLiteral("Bonjour")};
} // namespace

TEST(PanelAnnouncement, DraftStartAndResultAfterDraftOnly) {
    using P = SessionPhase;
    const P drafting = P::drafting(AssistDraft{correction});
    const P result = P::result(AssistResult{correction});
    struct Row {
        const char* name;
        P from, to;
        std::optional<QString> text;
    };
    // A nullopt row means that nothing is said. The result phase gives "Correction prête" when it
    // follows drafting, but nullopt when it follows loading or another result; a draft speaks only
    // in the rows that come from loading.
    const Row rows[] = {
        {"loading to drafting", P::loading(), drafting, QStringLiteral("Correction en cours d'écriture")},
        {"drafting to result", drafting, result, QStringLiteral("Correction prête")},
        {"loading straight to result", P::loading(), result, std::nullopt},
        {"a further draft", drafting, P::drafting(AssistDraft{correction}), std::nullopt},
        {"a further result", result, result, std::nullopt},
        {"failure", drafting, P::failed(CorvaneError::malformedResponse()), std::nullopt},
        {"translation draft", P::loading(), P::drafting(AssistDraft{translation}),
         QStringLiteral("Traduction en cours d'écriture")},
        {"rephrasing ready", P::drafting(AssistDraft{RephraseResult{}}),
         P::result(AssistResult{RephraseResult{}}), QStringLiteral("Reformulation prête")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PanelAnnouncement::message(row.from, row.to), row.text) << row.name;
}
