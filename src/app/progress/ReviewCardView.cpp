/*
 * Shows a review session as a card whose content is thrown away and laid out afresh by rebuild
 * whenever one of the session's signals fires. A click on an option goes through answer to the
 * session's pick, and a wrong pick also starts a shake. The shake and the feedback row's coming
 * and going are kept as animated values in the card itself, so they outlive the content. The
 * option list, the entrance effect and the ghost read those values as they paint and request
 * frames while there is movement. rebuild has to call leaveFeedback first, while the old row still
 * stands.
 */
#include "progress/ReviewCardView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/Chip.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/PressableButton.h"
#include "designsystem/WindowTimeline.h"
#include "progress/ClozeSentence.h"
#include "progress/ProgressMotion.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/StyledLabel.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace corvane {

namespace {

const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

constexpr int shakeRoom = 5; // the shake's amplitude

// One answer: pressed, it shrinks like every button; marked, it is the selected one for screen readers.
class OptionButton : public PressableButton {
public:
    // The mark and the verdict are fixed for the button's life; a changed answer gets new buttons
    // from rebuild.
    OptionButton(const QString& title, std::optional<QString> mark, bool isRight, QWidget* parent)
        : PressableButton(parent), m_mark(std::move(mark)), m_isRight(isRight) {
        setText(title);
        setAccessibleName(title);
        setMinimumHeight(38);
        setCursor(Qt::PointingHandCursor);
        setAccessibleSelected(this, m_mark.has_value());
    }
    QSize sizeHint() const override { return {200, 38}; }

protected:
    void paintLabel(QPainter& p) override {
        p.setRenderHint(QPainter::Antialiasing);
        const auto look = ProgressText::optionLook(m_mark, m_isRight, givre());
        // The pen is centred on the path, so the rectangle shrinks by half the stroke: a stroke of
        // 2 moves the path in by 1 and covers the outer 2 points without being clipped.
        const QRectF r = QRectF(rect()).adjusted(look.strokeWidth / 2, look.strokeWidth / 2,
                                                 -look.strokeWidth / 2, -look.strokeWidth / 2);
        const auto path = continuousRoundedRect(r, 12);
        p.fillPath(path, toQColor(look.fill));
        p.setPen(QPen(toQColor(look.stroke), look.strokeWidth));
        p.drawPath(path);
        p.setPen(toQColor(look.text));
        p.setFont(CorvaneType::font(14, QFont::DemiBold));
        // Title and mark share this rectangle and the pen's colour, one aligned left and the other
        // right.
        const QRectF inner = QRectF(rect()).adjusted(14, 0, -14, 0);
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_mark) {
            p.setFont(CorvaneType::font(12, QFont::Bold));
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, *m_mark);
        }
    }

private:
    std::optional<QString> m_mark;
    bool m_isRight;
};

// A row of capsules, one for each card of the session. Their filled states are copied at
// construction, so painting does not touch the session. It needs at least one card, since the
// width is divided by their number; rebuild leaves the strip out for an empty session.
class Strip : public QWidget {
public:
    Strip(const ReviewSessionModel& session, QWidget* parent) : QWidget(parent) {
        for (qsizetype n = 0; n < session.cards().size(); ++n)
            m_filled.append(ProgressText::isCapsuleFilled(session, n));
        setFixedHeight(4);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qsizetype n = m_filled.size();
        // The n capsules share the width left by n - 1 gaps of 4: five capsules in 356 get (356 -
        // 16) / 5 = 68 each and start at 0, 72, 144, 216 and 288.
        const double w = (width() - 4.0 * double(n - 1)) / double(n);
        for (qsizetype i = 0; i < n; ++i)
            p.fillPath(continuousRoundedRect(QRectF(double(i) * (w + 4), 0, w, 4), 2),
                       toQColor(m_filled[i] ? CorvaneWindowPalette::toggleOn : RGBA::hex(0x1C1C3C, 0.10)));
    }

private:
    QList<bool> m_filled;
};

// Keeps the options' place in the card's column. The options themselves sit in a sibling moved sideways
// by the card's shake, so the column never lays them out again and the swing is not clipped by this
// widget (the card's content keeps 5 pt of room on each side for it).
class OptionList : public QWidget {
public:
    OptionList(const ReviewCardView* card, QWidget* parent) : QWidget(parent), m_card(card) {
        // Made under the list's own parent, so both have the same coordinates and the content
        // widget deletes both.
        m_inner = new QWidget(parent);
        m_stack = new QVBoxLayout(m_inner);
        m_stack->setContentsMargins(0, 0, 0, 0);
        m_stack->setSpacing(6);
        // The inner widget's paints are watched because the frames requested during a shake are
        // for it, not for the list.
        m_inner->installEventFilter(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void add(QWidget* option) {
        option->setParent(m_inner);
        m_stack->addWidget(option);
        // The stack is installed on the inner widget, so Qt cannot tell that this widget's size
        // hint has changed.
        updateGeometry();
    }
    // The hints come from the sibling's stack, which reserves the right height in the card's
    // column: three options of 38 with two gaps of 6 need 126.
    QSize sizeHint() const override { return m_stack->totalSizeHint(); }
    QSize minimumSizeHint() const override { return m_stack->totalMinimumSize(); }

protected:
    // The sibling is in no layout, so it has to be moved and resized by hand whenever the list is.
    void resizeEvent(QResizeEvent*) override { place(); }
    void moveEvent(QMoveEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        place();
        // This is how a shake gets going: answer updates the list, and this update makes the inner
        // widget paint and pass through eventFilter.
        m_inner->update();
    }
    // Hiding a widget does not hide its sibling, so both directions are passed on.
    void showEvent(QShowEvent*) override { m_inner->show(); }
    void hideEvent(QHideEvent*) override { m_inner->hide(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_inner && event->type() == QEvent::Paint) {
            // Each paint moves the options to the present offset and asks for another frame while
            // that offset is not zero. Returning false below lets the paint itself go ahead.
            place();
            if (m_moving)
                WindowTimeline::of(m_inner)->requestFrame(m_inner);
        }
        return false;
    }

private:
    void place() {
        const double offset = m_card->shakeOffset(m_card->environment().now());
        // Tested before rounding: an offset of 0.3 puts the options at 0 but still counts as
        // moving, so the frames go on through the middle of a swing.
        m_moving = offset != 0;
        m_inner->setGeometry(geometry().translated(int(std::lround(offset)), 0));
        // Keeps the options above siblings added to the content after them.
        m_inner->raise();
    }

    const ReviewCardView* m_card;
    QWidget* m_inner;
    QVBoxLayout* m_stack;
    bool m_moving = false;
};

// Rich text whose lines are `extra` points further apart than the font's own spacing.
QString lineSpaced(const QString& html, int extra) {
    // `html` goes in as markup, so plain text has to be escaped by the caller, as rebuild does for
    // the feedback of a wrong answer.
    return QStringLiteral("<div style=\"line-height:%1px\">").arg(extra) + html + QStringLiteral("</div>");
}

QPushButton* linkButton(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setFont(CorvaneType::font(13, QFont::Bold));
    // The transparent background lets the feedback row's tint show behind the link.
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1}")
                         .arg(toQColor(CorvaneWindowPalette::link).name()));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Paints just the rounded tint; the message, the chip and the link are children laid out over it.
class FeedbackRow : public QWidget {
public:
    FeedbackRow(RGBA fill, QWidget* parent) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 12), toQColor(m_fill));
    }

private:
    RGBA m_fill;
};

// Draws the feedback row at the card's look for it while it comes in, then leaves it alone.
class FeedbackEntrance : public QGraphicsEffect {
public:
    FeedbackEntrance(const ReviewCardView* card, QWidget* row)
        : QGraphicsEffect(row), m_card(card), m_row(row) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        // The row is drawn lower than its place while it comes in, so the effect's area grows
        // downwards by that offset; without it the bottom edge would be cut off.
        return rect.adjusted(0, 0, 0, ProgressMotion::feedbackRowOffset);
    }

protected:
    void draw(QPainter* painter) override {
        const double now = m_card->environment().now();
        const ProgressMotion::RowLook look = m_card->feedbackLook(now);
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        // Multiplied with the painter's own opacity, so a fade applied from outside still counts.
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(0, look.offsetY);
        painter->drawPixmap(offset, source);
        painter->restore();
        // A default look means the row has arrived. Removing the effect deletes it, so that is
        // queued rather than done inside its own draw; with the row as context, the call is
        // dropped if the row goes first.
        if (look != ProgressMotion::RowLook{})
            WindowTimeline::of(m_row)->requestFrame(m_row);
        else // in place: the row draws itself again, without the pixmap
            QMetaObject::invokeMethod(
                m_row, [row = m_row] { row->setGraphicsEffect(nullptr); }, Qt::QueuedConnection);
    }

private:
    const ReviewCardView* m_card;
    QWidget* m_row;
};

// The picture of a feedback row leaving, over the card, at the card's look for it; hides once it is gone.
class FeedbackGhost : public QWidget {
public:
    explicit FeedbackGhost(ReviewCardView* card) : QWidget(card), m_card(card) {}
    void setPicture(const QPixmap& picture, QPoint at) {
        m_picture = picture;
        m_at = at;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // No look means the fade is over. Hiding is queued because this runs inside a paint event.
        const auto look = m_card->leavingLook(m_card->environment().now());
        if (!look) {
            QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
            return;
        }
        QPainter painter(this);
        painter.setOpacity(look->opacity);
        // The ghost covers the whole card, so the picture can sink from its old place without
        // being clipped.
        painter.drawPixmap(QPointF(m_at) + QPointF(0, look->offsetY), m_picture);
        WindowTimeline::of(this)->requestFrame(this);
    }

private:
    ReviewCardView* m_card;
    QPixmap m_picture;
    QPoint m_at;
};

} // namespace

ProgressMotion::RowLook ReviewCardView::feedbackLook(double now) const {
    // m_feedbackIn runs from 0 to 1 as the row comes in.
    return ProgressMotion::feedbackRow(m_feedbackIn.value(now));
}

std::optional<ProgressMotion::RowLook> ReviewCardView::leavingLook(double now) const {
    const double gone = m_leaving.value(now);
    if (gone >= 1)
        return std::nullopt;
    // Leaving is the entrance played backwards: a quarter of the way out looks like three quarters
    // of the way in. At 1 the result is empty, which tells the ghost to hide.
    return ProgressMotion::feedbackRow(1 - gone);
}

// The row the session's change takes away fades out as it sinks 6 pt, drawn from its picture where it
// stood: the card is laid out for what it shows now at once.
void ReviewCardView::leaveFeedback() {
    const ReviewSessionModel& s = *m_session;
    // What the session calls for now: true for the right answer's row, false for the wrong one's,
    // empty for none. After a retry it is empty while m_feedbackShown is still false, so the row
    // leaves; if both agree, the row stays and there is no ghost.
    const std::optional<bool> shown = s.current() && s.feedback() ? std::optional(s.isRight()) : std::nullopt;
    if (!m_feedbackRow || !m_feedbackShown || shown == m_feedbackShown || !m_feedbackRow->isVisibleTo(this) ||
        !environment().animates())
        return;
    if (!m_ghost) {
        m_ghost = new FeedbackGhost(this);
        // The ghost lies over the new options and links, which must still get the clicks.
        m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* ghost = static_cast<FeedbackGhost*>(m_ghost.data());
    // Taken before rebuild removes the old content, both for the picture and for the row's
    // position in the card.
    ghost->setPicture(m_feedbackRow->grab(), m_feedbackRow->mapTo(this, QPoint()));
    ghost->setGeometry(rect());
    ghost->raise();
    ghost->show();
    // One ghost serves each departure: starting from 0 again cuts short a fade still running,
    // whose picture has just been replaced.
    m_leaving.setImmediately(0);
    m_leaving.animateTo(1, environment().now(),
                        MotionTiming::curve(CorvaneMotion::easeOut, ProgressMotion::feedbackRowDuration));
}

ReviewCardView::ReviewCardView(std::shared_ptr<ReviewSessionModel> session, Answered onAnswered,
                               QWidget* parent)
    : ThemedWidget(parent), m_onAnswered(std::move(onAnswered)) {
    m_layout = new QVBoxLayout(this);
    // As tall as its content at its width, whatever the column offers: the options and the feedback
    // are never squeezed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QMargins room = ProgressTile::room();
    // The shake's room comes out of the padding here and is given back inside the content: 16 - 5
    // = 11 at the card, plus 5 in the column, so the text still starts 16 from the card's edge.
    m_layout->setContentsMargins(room + QMargins(16 - shakeRoom, 16, 16 - shakeRoom, 16));
    // Builds the first content, so the layout above has to exist by now.
    setSession(std::move(session));
}

void ReviewCardView::setSession(std::shared_ptr<ReviewSessionModel> session) {
    // The same session again changes nothing, so its animations and widgets are left alone. A new
    // session must not be null, since its signals are connected and rebuild reads through it.
    if (session == m_session && session)
        return;
    // Otherwise a session that someone else still holds would go on rebuilding this card after
    // being replaced.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_session = std::move(session);
    // These may fire one after another for a single answer. Each rebuild reads the session's whole
    // state, so their order does not matter, and m_feedbackShown keeps the row's entrance from
    // restarting.
    for (auto signal : {&ReviewSessionModel::indexChanged, &ReviewSessionModel::pickedChanged,
                        &ReviewSessionModel::feedbackChanged, &ReviewSessionModel::lastXPChanged,
                        &ReviewSessionModel::errorMessageChanged})
        m_connections << connect(m_session.get(), signal, this, &ReviewCardView::rebuild);
    rebuild();
}

double ReviewCardView::shakeOffset(double now) const {
    // m_shake follows a running count of wrong picks: the second one moves it from 1 to 2, and the
    // fraction on the way gives the swing.
    return ProgressMotion::shakeOffset(m_shake.value(now));
}

void ReviewCardView::answer(const QString& option) {
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. They therefore outlast the clicked button, which rebuild deletes, and the card
    // itself, which is watched through the QPointer.
    [](QPointer<ReviewCardView> self, std::shared_ptr<ReviewSessionModel> session,
       QString option) -> QCoro::Task<> {
        // Read before the pick, which can change it; the callback below is meant for a first pick,
        // not for another try with one already made.
        const bool hadPick = session->picked().has_value();
        co_await session->pick(option);
        // The card may have been destroyed during the wait; the session is kept alive by the
        // coroutine's own pointer.
        if (!self)
            co_return;
        if (session->isWrong()) {
            // A new target each time, so a second wrong pick sets off another shake even if the
            // first has ended.
            ++self->m_shakes;
            self->m_shake.animateTo(
                self->m_shakes, self->environment().now(),
                MotionTiming::curve(CorvaneMotion::easeOut, ProgressMotion::shakeDuration));
            self->update(); // the option list follows on the window's frames
            if (self->m_options)
                self->m_options->update();
        }
        if (!hadPick && self->m_onAnswered) {
            // Copied into the coroutine because a coroutine lambda reads its captures from the
            // function object, which would be gone if the card were destroyed during the wait.
            auto answered = self->m_onAnswered;
            co_await answered();
        }
    }(QPointer(this), m_session, option);
}

void ReviewCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The widget includes the shadow's room; the shadow, fill and stroke are drawn around or
    // inside this smaller rectangle, in that order.
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(ProgressTile::room()));
    GaussianShadow::paint(p, card, {18, 14, {0, 8}, toQColor(RGBA::hex(0x1C1C3C, 0.14)), false});
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(card, 18),
               diagonalGradient(CorvaneWindowPalette::reviewCardGradient, card));
    strokeInside(p, card, 18, toQColor(RGBA::white.opacity(0.9)));
}

void ReviewCardView::rebuild() {
    leaveFeedback();
    if (m_content) {
        // Deferred: the rebuild may come from a click inside the old content.
        m_content->hide();
        // Deletion comes later, so the old content leaves the layout now and does not share the
        // card with the new.
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    // A finished session shows no options, and answer checks this pointer before updating the
    // list.
    m_options = nullptr;
    const auto& s = *m_session;
    const auto& text = givre();
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(shakeRoom, 0, shakeRoom, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->addWidget(
        styledLabel(QStringLiteral("Révision du jour"), 14, QFont::Bold, text.textPrimary, m_content));
    header->addStretch(1);
    if (auto progress = ProgressText::headerProgress(s))
        header->addWidget(styledLabel(*progress, 12, QFont::DemiBold, text.textMuted, m_content));
    column->addLayout(header);
    // Keeps the strip from dividing by zero cards.
    if (!s.cards().isEmpty()) {
        column->addSpacing(10);
        column->addWidget(new Strip(s, m_content));
    }

    const ReviewCard* card = s.current();
    // With no feedback on show, the next row counts as new even if it is of the same kind: a right
    // answer on one card and another on the next card both come in.
    if (!card || !s.feedback())
        m_feedbackShown.reset();
    // No current card means there is nothing left to ask, so the summary and a closing note take
    // the place of the question.
    if (!card) {
        column->addSpacing(14);
        column->addWidget(styledLabel(s.summary(), 16, QFont::Bold, text.textPrimary, m_content));
        column->addSpacing(6);
        auto* note = styledLabel(lineSpaced(ProgressText::closingNote(s), 2), 13, QFont::Normal,
                                 text.textMuted, m_content);
        note->setWordWrap(true);
        column->addWidget(note);
    } else {
        column->addSpacing(12);
        column->addWidget(
            styledLabel(s.sourceCaption(Calendar::current()), 12, QFont::Normal, text.textMuted, m_content));
        column->addSpacing(4);
        auto* sentence = new ClozeSentence(m_content);
        sentence->setSession(s);
        column->addWidget(sentence);
        column->addSpacing(14);
        auto* options = new OptionList(this, m_content);
        for (const QString& option : card->options) {
            // The options' parent is just a start: add moves each button into the inner widget
            // that shakes.
            auto* button = new OptionButton(option, s.mark(option), s.isRight(), options);
            // Once the right answer is in, no option can be picked; after a wrong one they stay
            // open for another try.
            button->setEnabled(!s.isRight());
            // Captures the text by value, since the loop's reference does not last until the
            // click.
            connect(button, &QAbstractButton::clicked, this, [this, option] { answer(option); });
            options->add(button);
        }
        m_options = options;
        column->addWidget(options);
        if (const auto& feedback = s.feedback()) {
            column->addSpacing(12);
            auto* row =
                new FeedbackRow(s.isRight() ? RGBA::hex(0x16A34A, 0.12) : text.warningFill, m_content);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 10, 12, 10);
            line->setSpacing(s.isRight() ? 8 : 6);
            // The wrong answer's message is built as markup for its bold opening word, so the
            // session's text is escaped: "a < b" must show as written.
            QLabel* message =
                s.isRight()
                    ? styledLabel(*feedback, 13, QFont::DemiBold, text.successText, row)
                    : styledLabel(
                          lineSpaced(QStringLiteral("<b>Presque.</b> ") + feedback->toHtmlEscaped(), 2), 13,
                          QFont::Normal, text.warningText, row);
            message->setWordWrap(true);
            line->addWidget(message, 1);
            if (s.isRight()) {
                // The chip appears just when the session reports XP for the answer.
                if (const auto xp = s.lastXP())
                    line->addWidget(new ChipView(
                        {QStringLiteral("+%1 XP").arg(*xp), text.xpText, text.xpFill, 12, QFont::Bold}, row));
                auto* next = linkButton(ProgressText::nextTitle(s), row);
                next->setDefault(true);
                // With a right answer on show, Return moves on without the mouse.
                next->setShortcut(Qt::Key_Return);
                // Holds the session rather than the card, so the click acts on the session this
                // row was built for. The change it causes may rebuild the card, which is why the
                // old content, this button included, is deleted later.
                connect(next, &QPushButton::clicked, this, [session = m_session] { session->next(); });
                line->addWidget(next);
            } else {
                auto* retry = linkButton(QStringLiteral("Réessayer"), row);
                connect(retry, &QPushButton::clicked, this, [session = m_session] { session->retry(); });
                line->addWidget(retry);
            }
            column->addWidget(row);
            // Remembered for the next rebuild, where leaveFeedback takes its picture.
            m_feedbackRow = row;
            // A row that was not there, or was the other one, comes in; one kept across a change stays
            // where its coming in has got to.
            const double now = environment().now();
            // An empty m_feedbackShown differs from both answers, so a first row comes in as well.
            // If a second signal rebuilds the card a moment later, the values agree and the
            // entrance goes on from, say, 0.2 instead of starting over.
            if (m_feedbackShown != s.isRight()) {
                // Without animation the row starts at its final place.
                m_feedbackIn.setImmediately(environment().animates() ? 0 : 1);
                m_feedbackIn.animateTo(
                    1, now, MotionTiming::curve(CorvaneMotion::easeOut, ProgressMotion::feedbackRowDuration));
            }
            m_feedbackShown = s.isRight();
            // The row is a new widget after each rebuild, so an entrance under way needs a new
            // effect; it reads its progress from the card and picks up where the last one was.
            if (m_feedbackIn.isAnimating(now))
                row->setGraphicsEffect(new FeedbackEntrance(this, row));
        }
        // Part of the question's branch, so an error is shown while there is a current card, below
        // the options and the feedback.
        if (const auto& error = s.errorMessage()) {
            column->addSpacing(8);
            column->addWidget(styledLabel(*error, 12, QFont::Normal, text.warningText, m_content));
        }
    }
    column->addStretch(1); // content stays at the top of a taller card
    m_layout->addWidget(m_content);
    if (m_ghost && m_ghost->isVisible())
        m_ghost->raise(); // over the new content, which it leaves
}

} // namespace corvane
