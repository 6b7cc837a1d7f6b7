#pragma once

#include "panel/PanelCard.h"
#include "panel/ResultPanelBody.h"
#include "panel/ResultPanelLayout.h"

#include <QPointer>

namespace corvane {

class AssistSession;
class AppSettings;
class ResultBody;
class SpeechPlayer;
class TranslationBody;

// The result card of a request in every stage: ResultPanelLayout's width, the result body that
// ResultPanelBody chose with its values, and the footer, in a panel card. It follows the session at each
// of its changes, in place: the body widget is kept while its kind and the mode stay and is given new
// values only when they differ; the footer is rebuilt only when its model changes.
//
// Threads: GUI thread.
class ResultPanel : public PanelCard {
    Q_OBJECT

public:
    ResultPanel(const PanelActions& actions, QWidget* parent = nullptr);

    // The player whose reading the translation bodies show and whose paragraph the wide body focuses;
    // none: nothing is offered for reading.
    void setPlayer(SpeechPlayer* player);
    // Takes the session's current state; viewport width from the controller.
    void update(const AssistSession& session, const AppSettings& settings, double maxGlassWidth);
    const ResultPanelLayout& layout() const { return m_layout; }

private:
    void updateBody(const ResultPanelBody::Arguments& arguments, WritingMode mode);
    void connectBody(ResultBody* body);
    // The panel's listening views inside a translation body: the button, the karaoke text and the wave.
    void installListening(TranslationBody* body);

    PanelActions m_actions;
    QPointer<SpeechPlayer> m_player;
    ResultPanelLayout m_layout;
    std::optional<ResultPanelBody::Arguments> m_shown; // what the body was last given
    std::optional<WritingMode> m_bodyMode;
};

} // namespace corvane
