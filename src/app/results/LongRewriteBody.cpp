/*
 * Shows a rewrite as two columns, source and result, with one widget per paragraph, under a header
 * with the options and the progress. Each new state rebuilds the whole content from a fresh plan.
 * Paragraphs report the pointer to the body, which records it in hover_ and updates the highlight
 * in both columns through paragraphs_. The hover outlasts a rebuild and is reset when a new run
 * starts, while paragraphs_ holds plain pointers into the current content and is refilled each
 * time.
 */
#include "results/LongRewriteBody.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/Gradients.h"
#include "results/ResultParts.h"
#include "results/RewriteOptions.h"
#include "results/ScrollingText.h"

#include <QPainter>

namespace corvane {

// One paragraph of a column; highlighted together with its counterpart when the columns pair up.
class ParagraphView : public QWidget {
public:
    // The body is not owned and must outlive the view, which calls it on each enter and leave.
    ParagraphView(LongRewriteBody* body, qsizetype index, bool isResult, const QString& text,
                  bool isBeingWritten)
        : body_(body), index_(index), isResult_(isResult) {
        StyledText runs{StyledRun::plain(text)};
        // The caret, a thin space and a narrow bar, is a run of its own so that it can take the
        // accent colour.
        if (isBeingWritten)
            runs.append(StyledRun::plain(QStringLiteral("\u2009\u258F"), Ink::accent));
        auto* layout = new QVBoxLayout(this);
        // The second 6 is the gap to the next paragraph. It lies inside the widget, and paintEvent
        // cuts the same 6 off the highlight.
        layout->setContentsMargins(8, 6, 8, 6 + 6);
        auto* label =
            new RunText(runs, CorvaneType::font(15, isResult ? FontWeight::medium : FontWeight::regular),
                        isResult ? &CorvanePalette::textStrong : &CorvanePalette::textSecondary);
        label->setLineSpacing(5);
        // The spoken text is the bare paragraph, so a screen reader does not read the caret.
        label->setSpoken(text);
        label->setSelectable(true);
        layout->addWidget(label);
    }

    qsizetype index() const { return index_; }
    void setHighlighted(bool highlighted) {
        // Each hover change calls this on all the paragraphs; only those whose state differs
        // repaint.
        if (highlighted_ != highlighted) {
            highlighted_ = highlighted;
            update();
        }
    }

protected:
    void enterEvent(QEnterEvent*) override { body_->paragraphEntered(index_, isResult_); }
    void leaveEvent(QEvent*) override { body_->paragraphLeft(index_); }
    void paintEvent(QPaintEvent*) override {
        if (!highlighted_)
            return;
        const CorvanePalette& palette = ResultBody::themeOf(this).palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, -6);
        painter.fillPath(continuousRoundedRect(shape, 10), toQColor(palette.focusFill));
        painter.setPen(QPen(toQColor(palette.focusStroke), 1.5));
        // A pen is centred on its path, so half of its 1.5 width, 0.75, is taken off each side to
        // keep the stroke inside the fill. The radius shrinks alike, from 10 to 9.25.
        painter.drawPath(continuousRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), 9.25));
    }

private:
    LongRewriteBody* body_;
    qsizetype index_;
    bool isResult_;
    bool highlighted_ = false;
};

namespace {

// The paragraph progress bar: a track and, from the leading edge, the primary gradient scaled by the ratio.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(double ratio) : ratio_(ratio) { setFixedSize(160, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        const CorvanePalette& palette = ResultBody::themeOf(this).palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath capsule = continuousRoundedRect(rect(), height() / 2.0);
        // At a low ratio the filled part is narrower than the capsule's round end, so the clip
        // keeps it from showing outside the track.
        painter.setClipPath(capsule);
        painter.fillPath(capsule, toQColor(palette.trackFill));
        // A ratio of 0.25 fills 40 of the 160 points; anything above 1 stops at the full width.
        const QRectF filled(0, 0, width() * std::min(ratio_, 1.0), height());
        painter.fillPath(continuousRoundedRect(filled, height() / 2.0),
                         horizontalGradient(palette.primaryButtonGradient, filled));
    }

private:
    double ratio_;
};

QWidget* placeholderBlock() {
    return skeletonBlock({0.94, 0.9, 0.4}, 12, 10, {8, 6, 8, 6});
}

} // namespace

LongRewriteBody::LongRewriteBody(const ThemeEnvironment& theme, QWidget* parent)
    : ResultBody(theme, parent) {}

void LongRewriteBody::setState(const Input& input) {
    // Compared before input_ is overwritten. A new run is another source, or a return to pending
    // from a later stage with the same source; a repeated pending state is not one, nor is the
    // first state received.
    const bool newRun =
        hasState_ && (input.source != input_.source ||
                      (input.stage == ResultStage::pending && input_.stage != ResultStage::pending));
    input_ = input;
    hasState_ = true;
    if (newRun) {
        // The old index would point at an unrelated paragraph of the new run, so the hover is
        // dropped and listeners get -1, which is no paragraph's index.
        hover_ = {};
        emit focusParagraph(-1);
    }
    rebuild();
}

// Before the first state this only stores the maker, since rebuild() returns early. Afterwards the
// maker is called at each rebuild that shows progress, so it must give a new widget each time.
void LongRewriteBody::setOrbMaker(OrbMaker makeOrb) {
    makeOrb_ = std::move(makeOrb);
    rebuild();
}

void LongRewriteBody::paragraphEntered(qsizetype index, bool isResult) {
    hover_.enter(index);
    // The highlight follows every hover, but the focus moves only while reading aloud and in a
    // column the plan accepts. Leaving a paragraph emits nothing, so the last focus stands.
    if (input_.readsAloud && plan_.hoverFocuses(isResult))
        emit focusParagraph(int(index));
    refreshHighlight();
}

void LongRewriteBody::paragraphLeft(qsizetype index) {
    hover_.leave(index);
    refreshHighlight();
}

void LongRewriteBody::refreshHighlight() {
    // The plan gets the index without the column, so paragraphs with the same index on both sides
    // get the same answer.
    for (ParagraphView* view : paragraphs_)
        view->setHighlighted(plan_.isHighlighted(view->index(), hover_.hovered));
}

QWidget* LongRewriteBody::column(const QString& title, QWidget* trailing, QWidget* rows) {
    auto* card = new Card(Card::result(), 8);
    auto* header = hbox(8);
    header->setContentsMargins(8, 0, 8, 0);
    header->addWidget(sectionLabel(title));
    addFlexibleSpace(header);
    if (trailing)
        header->addWidget(trailing);
    card->stack()->addLayout(header);
    // Both columns take their height from the plan, so they stay equally high whatever their text.
    card->stack()->addWidget(new ScrollingText(rows, plan_.columnHeight, true));
    return card;
}

void LongRewriteBody::rebuild() {
    if (!hasState_)
        return;
    plan_ = RewritePlan::make(input_.source, input_.result, input_.stage, theme().maxGlassHeight);
    // The old views go with the old content; refreshHighlight() must not reach them any more.
    paragraphs_.clear();
    auto* content = new QWidget(this);
    auto* stack = vbox(0);
    content->setLayout(stack);

    auto* header = hbox(8);
    if (const auto* tone = std::get_if<Tone>(&input_.options))
        header->addWidget(toneRow(*tone, [this](Tone t) { emit pickTone(t); }));
    else if (const auto* style = std::get_if<RephraseStyle>(&input_.options))
        header->addWidget(styleChips(*style, [this](RephraseStyle s) { emit pickStyle(s); }), 1);
    header->addStretch(1);
    if (plan_.progressLabel) {
        constexpr int spacing = 10;
        // The orb sits in the header itself, not in the progress element, so that its shadow has the
        // body's room to spread into.
        if (QWidget* orb = makeOrb_ ? makeOrb_() : nullptr) {
            header->addWidget(orb, 0, Qt::AlignVCenter);
            // The header already spaces its widgets by 8, so this adds 2 and puts the orb 10 from
            // the label, as far as the label is from the bar.
            header->addSpacing(spacing - header->spacing());
        }
        auto* progress = new QWidget;
        auto* line = hbox(spacing);
        progress->setLayout(line);
        line->addWidget(
            textView(*plan_.progressLabel, 12.5, FontWeight::semibold, &CorvanePalette::textPrimary), 0,
            Qt::AlignVCenter);
        line->addWidget(new ProgressBar(plan_.progressRatio), 0, Qt::AlignVCenter);
        progress->setAccessibleName(*plan_.progressLabel);
        header->addWidget(progress, 0, Qt::AlignVCenter);
    }
    stack->addLayout(header);

    // The rows are filled once they are inside their scroll areas: a scroll area given a full column lays
    // it out at once at its own small default width, shaping every paragraph for nothing.
    const auto fill = [this](QWidget* rows, const QStringList& paragraphs, bool isResult) {
        // The cast relies on emptyRows, which gives each rows widget a vertical box layout.
        auto* column = static_cast<QVBoxLayout*>(rows->layout());
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // With three result paragraphs only index 2 can carry the caret; the source column
            // never does.
            const bool writing = isResult && plan_.caretOnLast && i == paragraphs.size() - 1;
            auto* view = new ParagraphView(this, i, isResult, paragraphs[i], writing);
            paragraphs_.append(view);
            column->addWidget(view);
        }
        // Placeholders stand for result text still to come. They are not added to paragraphs_, so
        // they take no part in the highlight.
        if (isResult)
            for (qsizetype i = 0; i < plan_.placeholderBlocks; ++i)
                column->addWidget(placeholderBlock());
        // Keeps a short text at the top of the column instead of spreading its paragraphs.
        column->addStretch(1);
    };
    const auto emptyRows = [] {
        auto* rows = new QWidget;
        rows->setLayout(vbox(0));
        return rows;
    };

    // Stays null when there is no link text, and column() then leaves its header without a
    // trailing widget.
    QWidget* link = nullptr;
    if (const auto text =
            listenLinkText(input_.canRead, input_.stage, plan_.resultParagraphs.size(), input_.isPlaying)) {
        auto* button = new ShapeButton({std::nullopt, std::nullopt, 1, 8, {0, 0, 0, 0}, 0});
        button->row()->addWidget(textView(*text, 12, FontWeight::semibold, &CorvanePalette::accentTintText));
        button->row()->addWidget(keyCap(QStringLiteral("L")));
        // Must follow both addWidget calls: findChildren returns only the children present at that
        // moment.
        for (QWidget* child : button->findChildren<QWidget*>())
            button->adopt(child);
        button->setAccessibleName(*text);
        connect(button, &QAbstractButton::clicked, this, &ResultBody::toggleListening);
        link = button;
    }

    QWidget* sourceRows = emptyRows();
    QWidget* resultRows = emptyRows();
    auto* columns = hbox(16);
    columns->addWidget(column(input_.sourceTitle, nullptr, sourceRows), 1, Qt::AlignTop);
    columns->addWidget(column(input_.resultTitle, link, resultRows), 1, Qt::AlignTop);
    fill(sourceRows, plan_.sourceParagraphs, false);
    fill(resultRows, plan_.resultParagraphs, true);
    stack->addSpacing(12);
    stack->addLayout(columns);
    stack->addStretch(1);
    // New views start without highlight, while the pointer may still rest on a paragraph; this
    // restores it, and has to wait until both columns are filled.
    refreshHighlight();

    showContent(content);
}

} // namespace corvane
