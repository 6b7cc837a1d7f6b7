#pragma once

#include "design/MotionTiming.h"
#include "designsystem/ThemedWidget.h"
#include "kit/progress/ReviewSessionModel.h"

#include <QPointer>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace corvane {

// The daily review inside the progress window: header, one capsule per card, then the current cloze
// card (sentence with its gap, options, feedback) or the closing message. It follows the session on
// every change and always draws in the light palette. After the first answer to a card, or the first
// after "Réessayer", it awaits onAnswered; a wrong answer shakes the options (5 pt, two swings, 0.4 s).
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<ReviewSessionModel> m_session;
    QList<QMetaObject::Connection> m_connections;
    Answered m_onAnswered;
    int m_shakes = 0;
    AnimatedValue m_shake{0};
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_options;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace corvane
