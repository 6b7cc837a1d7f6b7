#pragma once

#include "kit/models/AssistResult.h"
#include "kit/models/Language.h"
#include "kit/models/PanelFormat.h"
#include "kit/models/RephraseStyle.h"
#include "kit/session/AssistSessionState.h"
#include "panel/PanelFooterKind.h"
#include "results/ResultStage.h"

#include <optional>

namespace corvane {

class AssistSession;

// The result panel's decisions, without drawing: card width, which body, its titles, and the footer.
// Inputs are a plain copy of what the panel reads from the session, so tables can state them directly.
struct ResultPanelInputs {
    WritingMode mode = WritingMode::correct;
    PanelFormat format = PanelFormat::sentence;
    double maxGlassWidth = 1160;
    std::optional<AssistResult> result;      // the final result
    std::optional<AssistResult> shownResult; // the final result or the draft
    bool isDrafting = false;
    std::optional<QString> selectionText;
    std::optional<SessionBanner> banner;
    std::optional<CorrectionReview> review;
    SessionChallenge challenge = SessionChallenge::off();
    std::optional<int> detailIndex;
    int ruleStatusCount = 0;
    bool isSlow = false;
    bool canReplace = false;
    std::optional<qint64> pendingXP;
    RephraseStyle style{};

    static ResultPanelInputs from(const AssistSession& session, double maxGlassWidth);
};

enum class ResultBodyKind {
    ruleDetail,
    challenge,
    longRewrite,
    longReview,
    review,
    correction,
    translation,
    rephrase,
};

struct ResultPanelLayout {
    ResultStage stage = ResultStage::pending;
    bool isWide = false;
    double width = 480;
    ResultBodyKind body = ResultBodyKind::correction;
    QString source;
    QString sourceLabel; // the narrow bodies' label of the source
    QString sourceTitle; // the wide body's column titles
    QString resultTitle;
    QString correctionTitle;
    std::optional<Language> language; // the wide body's reading language
    bool offersSwap = false;
    bool statusIsKnown = false; // the rule detail has a status entry
    PanelFooterKind footer;

    static ResultPanelLayout make(const ResultPanelInputs& in);
};

namespace PanelWording {
QString correctionCardTitle(ResultStage stage, PanelFormat format, bool isReadOnly);
} // namespace PanelWording

} // namespace corvane
