#pragma once

#include "kit/progress/ReviewSessionModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace corvane {

// The daily review inside the progress window: header, one capsule per card, then the current cloze
// card (sentence with its gap, options, feedback) or the closing message. It follows the session on
// every change and always draws in the light palette. After the first answer to a card, or the first
// after "Réessayer", it awaits onAnswered.
// Threads: GUI thread; the session is shared with the progress model.
class ReviewCardView : public QWidget {
    Q_OBJECT
public:
    using Answered = std::function<QCoro::Task<>()>;

    ReviewCardView(std::shared_ptr<ReviewSessionModel> session, Answered onAnswered,
                   QWidget* parent = nullptr);

    int shakes() const { return m_shakes; }
    // Starts the answer flow with an option, as a click does.
    void answer(const QString& option);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<ReviewSessionModel> m_session;
    Answered m_onAnswered;
    int m_shakes = 0;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace corvane
