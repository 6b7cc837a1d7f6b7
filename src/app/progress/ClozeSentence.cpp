/*
 * Lays out one sentence with a gap as a rich text document and paints it. setSession rebuilds the
 * document through compose, then asks for a new layout and a repaint. Measuring and painting share
 * that one document, and each sets the text width it needs before using it.
 */
#include "progress/ClozeSentence.h"

#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "kit/progress/ReviewSessionModel.h"
#include "progress/ProgressText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <cmath>

namespace corvane {

ClozeSentence::ClozeSentence(QWidget* parent) : QWidget(parent) {
    m_document.setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClozeSentence::compose(QTextDocument& document, const ReviewSessionModel& session) {
    // Clearing comes before the card test, so a session without a current card leaves an empty
    // document and not the previous sentence.
    document.clear();
    const ReviewCard* card = session.current();
    if (!card)
        return;
    document.setDefaultFont(CorvaneType::font(18, QFont::Bold));
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setLineHeight(4, QTextBlockFormat::LineDistanceHeight); // line spacing 4
    cursor.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setForeground(toQColor(CorvanePalette::givre().textPrimary));
    // The gap starts as a copy of the plain format and changes only its colour and underline.
    QTextCharFormat gap = plain;
    gap.setForeground(toQColor(CorvaneWindowPalette::clozeText));
    gap.setUnderlineColor(toQColor(CorvaneWindowPalette::clozeUnderline));
    gap.setUnderlineStyle(session.blankText().isEmpty() ? QTextCharFormat::DashUnderline
                                                        : QTextCharFormat::SingleUnderline);
    const auto cloze = card->cloze();
    cursor.insertText(cloze.before, plain);
    cursor.insertText(ProgressText::gapText(session), gap);
    cursor.insertText(cloze.after, plain);
}

void ClozeSentence::setSession(const ReviewSessionModel& session) {
    compose(m_document, session);
    setAccessibleName(session.current() ? ProgressText::clozeAccessibleName(session) : QString());
    // A new sentence may wrap onto a different number of lines, so the parent layout has to ask
    // for the height again.
    updateGeometry();
    update();
}

int ClozeSentence::heightForWidth(int width) const {
    m_document.setTextWidth(width);
    // Rounded up so that a fractional height does not cut the last line.
    return int(std::ceil(m_document.size().height()));
}

QSize ClozeSentence::sizeHint() const {
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

void ClozeSentence::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // heightForWidth may have left the shared document wrapped at some other width a layout was
    // trying out.
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, toQColor(CorvanePalette::givre().textPrimary));
    m_document.documentLayout()->draw(&p, context);
}

} // namespace corvane
