#pragma once

#include <QTextDocument>
#include <QWidget>

namespace corvane {

class ReviewSessionModel;

// The review card's sentence with its gap: 18-pt bold text whose gap is drawn in the cloze colour and
// underlined with a dashed line while it is empty, a solid one once it shows the answer; it wraps onto as
// many lines as it needs. Accessible as one text, "blanc" in the empty gap. Threads: GUI thread.
class ClozeSentence : public QWidget {
    Q_OBJECT
public:
    explicit ClozeSentence(QWidget* parent = nullptr);

    // The session's current card; nothing without one.
    void setSession(const ReviewSessionModel& session);
    const QTextDocument& document() const { return m_document; }

    // The text with its formats, display-free: before, the gap, after.
    static void compose(QTextDocument& document, const ReviewSessionModel& session);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QTextDocument m_document;
};

} // namespace corvane
