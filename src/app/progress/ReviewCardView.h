#pragma once

#include "design/MotionTiming.h"
#include "designsystem/ThemedWidget.h"
#include "kit/progress/ReviewSessionModel.h"
#include "progress/ProgressMotion.h"

#include <QPointer>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace corvane {

// The daily review inside the progress window: header, one capsule per card, then the current cloze
// card (sentence with its gap, options, feedback) or the closing message. It follows the session on
// every change and always draws in the light palette. After the first answer to a card, or the first
// after "Réessayer", it awaits onAnswered; a wrong answer shakes the options (5 pt, two swings, 0.4 s).
// A feedback row that comes (or changes from wrong to right) fades in as it rises 6 pt into place; one that
// goes fades out as it sinks 6 pt.
// The widget reaches beyond its card by the room of the card's shadow (ProgressTile::room()).
// Threads: GUI thread; the session is shared with the progress model.
class ReviewCardView : public ThemedWidget {
    Q_OBJECT
public:
    using Answered = std::function<QCoro::Task<>()>;

    ReviewCardView(std::shared_ptr<ReviewSessionModel> session, Answered onAnswered,
                   QWidget* parent = nullptr);

    // Another session for the same card view (the shake count stays).
    void setSession(std::shared_ptr<ReviewSessionModel> session);
    const std::shared_ptr<ReviewSessionModel>& session() const { return m_session; }
    int shakes() const { return m_shakes; }
    // The options' horizontal offset at `now`.
    double shakeOffset(double now) const;
    // Starts the answer flow with an option, as a click does.
    void answer(const QString& option);
    // The feedback row's look at `now`: a row that came with the last change fades and rises into place.
    ProgressMotion::RowLook feedbackLook(double now) const;
    // The look of a feedback row the last change took away, while it fades out (none once it is gone).
    std::optional<ProgressMotion::RowLook> leavingLook(double now) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void leaveFeedback();

    std::shared_ptr<ReviewSessionModel> m_session;
    QList<QMetaObject::Connection> m_connections;
    Answered m_onAnswered;
    int m_shakes = 0;
    AnimatedValue m_shake{0};
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_options;
    std::optional<bool> m_feedbackShown; // the row shown: after a right answer (true), a wrong one (false)
    AnimatedValue m_feedbackIn{1};
    QPointer<QWidget> m_feedbackRow;
    QPointer<QWidget> m_ghost; // the leaving row's picture
    AnimatedValue m_leaving{1};
    QVBoxLayout* m_layout = nullptr;
};

} // namespace corvane
