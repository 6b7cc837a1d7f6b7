/*
 * Draws a paragraph whose words take their opacity from a timeline sampled at the environment's
 * clock. A new text resets the selection, lays out the block and starts a run, or leaves the run
 * pending until the widget is shown. Each paint turns word progress into coloured ranges over the
 * laid-out block and asks for a further frame until the timeline settles. Mouse and keys move two
 * character offsets that bound the selection.
 */
#include "designsystem/RevealingText.h"

#include "design/CorvaneMotion.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/WindowTimeline.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace {
constexpr WordRevealTimeline::Pace pace{CorvaneMotion::wordFirstDelay, CorvaneMotion::wordInterval,
                                        CorvaneMotion::wordDuration};
} // namespace

RevealingText::RevealingText(const QString& text, const QFont& font, const RGBA& colour, bool isStreaming,
                             QWidget* parent)
    : ThemedWidget(parent), m_text(text), m_font(font), m_colour(colour), m_isStreaming(isStreaming),
      m_timeline(pace) {
    // At least its height at its width: a fixed policy would cap it at the one-line height of its hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Keyboard focus on click is what lets the copy and select-all keys reach this widget.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    speakAs(this, text);
    relayout();
}

void RevealingText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    speakAs(this, text);
    // The offsets belong to the old text and could lie past the end of the new one.
    m_anchor = m_cursor = 0;
    relayout();
    if (isVisible())
        startRun();
    else
        m_runPending = true;
    updateGeometry();
    update();
}

void RevealingText::setColour(const RGBA& colour) {
    m_colour = colour;
    update();
}

void RevealingText::relayout() {
    m_block = TextBlock(m_text, m_font, lineSpacing);
    // Without a width yet, 400 stands in until a resize or paint lays the block out at the real
    // one.
    m_block.layout(width() > 0 ? width() : 400);
}

void RevealingText::startRun() {
    m_runPending = false;
    if (!environment().animates())
        return; // every word is drawn anyway; the run leaves the state untouched
    m_timeline.show(m_text, m_isStreaming, environment().now());
    update();
}

double RevealingText::wordOpacity(int index, double now) const {
    if (!environment().animates())
        return 1.0;
    return CorvaneMotion::easeOut.value(m_timeline.progress(index, now));
}

QString RevealingText::selectedText() const {
    // A drag to the left puts the cursor before the anchor: anchor 9 and cursor 4 select the 5
    // characters from 4.
    const int from = std::min(m_anchor, m_cursor), to = std::max(m_anchor, m_cursor);
    return m_text.mid(from, to - from);
}

int RevealingText::heightForWidth(int width) const {
    // Measured on a separate block, so that asking about another width does not disturb the layout
    // that positionAt() and painting use.
    TextBlock probe(m_text, m_font, lineSpacing);
    return int(std::ceil(probe.layout(width)));
}

QSize RevealingText::sizeHint() const {
    TextBlock probe(m_text, m_font, lineSpacing);
    const qreal ideal = probe.idealWidth();
    return {int(std::ceil(ideal)), int(std::ceil(probe.layout(ideal)))};
}

void RevealingText::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    if (m_runPending)
        startRun();
}

void RevealingText::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    m_block.layout(width());
}

void RevealingText::paintEvent(QPaintEvent*) {
    const double now = environment().now();
    const bool animates = environment().animates();
    const QStringList& words = animates ? m_timeline.words() : WordReveal::words(m_text);
    QList<TextBlock::ColouredRange> colours;
    int start = 0;
    for (int i = 0; i < words.size(); ++i) {
        // Each word but the last also takes the separator after it, so "to be it" gives lengths 3,
        // 3 and 2 at starts 0, 3 and 6.
        const int length = int(words[i].size()) + (i + 1 < words.size() ? 1 : 0);
        colours.append({start, length, toQColor(m_colour.opacity(m_colour.alpha * wordOpacity(i, now)))});
        start += length;
    }
    QPainter painter(this);
    m_block.layout(width());
    m_block.draw(painter, {0, 0}, colours, m_anchor, m_cursor, toQColor(environment().palette.selectionIdle));
    if (animates && !m_timeline.isSettled(now))
        WindowTimeline::of(this)->requestFrame(this);
}

void RevealingText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return ThemedWidget::mousePressEvent(event);
    m_anchor = m_cursor = m_block.positionAt(event->position());
    update();
}

void RevealingText::mouseMoveEvent(QMouseEvent* event) {
    // In a move event button() is always none; the held buttons are in buttons().
    if (!(event->buttons() & Qt::LeftButton))
        return ThemedWidget::mouseMoveEvent(event);
    m_cursor = m_block.positionAt(event->position());
    update();
}

void RevealingText::keyPressEvent(QKeyEvent* event) {
    // With nothing selected the key goes on to the base class and the clipboard keeps its content.
    if (event->matches(QKeySequence::Copy) && m_anchor != m_cursor) {
        QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        m_cursor = int(m_text.size());
        update();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

} // namespace corvane
