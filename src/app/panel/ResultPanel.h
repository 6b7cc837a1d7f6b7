#pragma once

#include "panel/PanelCard.h"
#include "panel/ResultPanelLayout.h"

namespace corvane {

class AssistSession;
class AppSettings;
class ResultBody;
class SpeechPlayer;

// The result card of a request in every stage: ResultPanelLayout's width, body and footer in a panel
// card. Rebuilt from the session at each of its changes; the body widget is kept while its kind stays,
// so that a streaming draft only updates it.
class ResultPanel : public PanelCard {
    Q_OBJECT

public:
    ResultPanel(const PanelActions& actions, QWidget* parent = nullptr);

    // Takes the session's current state; viewport width from the controller.
    void update(const AssistSession& session, const AppSettings& settings, double maxGlassWidth);
    const ResultPanelLayout& layout() const { return m_layout; }

private:
    void connectBody(ResultBody* body);

    PanelActions m_actions;
    ResultPanelLayout m_layout;
    std::optional<ResultBodyKind> m_bodyKind;
    std::optional<WritingMode> m_bodyMode;
};

} // namespace corvane
