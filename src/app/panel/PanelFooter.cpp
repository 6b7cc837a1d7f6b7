/*
 * Builds the footer of a result card once, in the PanelFooter constructor, which is the only place
 * its model is set: a changed model needs a new footer. PanelFooterContent::make turns the kind,
 * status and XP into a leading part and a list of buttons, and the constructor maps that answer to
 * child widgets and callbacks. Optional values are dereferenced without a check because make picks
 * a leading part only when its value is present. The progress bar and the status pill read their
 * colours from the theme environment at each paint.
 */
#include "panel/PanelFooter.h"

#include "design/CorvaneMetrics.h"
#include "design/CorvaneType.h"
#include "design/Gradients.h"
#include "designsystem/FittedLine.h"
#include "designsystem/KeyCap.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/WindowTimeline.h"
#include "designsystem/XPChip.h"
#include "panel/HintLabel.h"
#include "panel/LoadingPill.h"
#include "panel/PanelButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace {

QLabel* hint(const QString& text, QWidget* parent) {
    auto* label = new HintLabel(text, 2, &CorvanePalette::textMuted, parent);
    label->setFont(CorvaneType::font(CorvaneType::caption));
    return label;
}

// Only shows the key cap beside its text: nothing here reacts to Escape, which goes through the
// panel's key handling.
QWidget* escapeHint(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new KeyCapView(KeyCapSpec{QStringLiteral("esc"), false, 20, 20, 11}, row));
    layout->addWidget(hint(text, row));
    return row;
}

// The review's progress bar: a 200 x 6 track with the decided share in the success gradient.
class ProgressBar : public ThemedWidget {
public:
    ProgressBar(double progress, QWidget* parent) : ThemedWidget(parent), m_progress(progress) {
        setFixedSize(200, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const CorvanePalette& palette = environment().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        ShapeImages::paintCapsule(painter, track, toQColor(palette.trackFill)); // radius 3: half the height
        // The value is stored as given and limited here, so 1.2 paints a full bar and -0.1 leaves
        // just the track.
        const double share = std::clamp(m_progress, 0.0, 1.0);
        if (share <= 0)
            return;
        // The gradient spans the whole track, not the filled share, so a colour keeps its place as
        // the bar grows: at 0.5 only the first half of the gradient shows.
        QLinearGradient gradient(track.topLeft(), track.topRight());
        const QList<RGBA>& stops = palette.successGradient;
        // Spreads the stops evenly: three land at 0, 0.5 and 1. A single stop goes to 0, which
        // avoids dividing by zero.
        for (qsizetype i = 0; i < stops.size(); ++i)
            gradient.setColorAt(stops.size() > 1 ? double(i) / double(stops.size() - 1) : 0,
                                toQColor(stops[i]));
        // Clipping the full-width shape keeps the left end's rounding at any share. At 0.01 the
        // fill is 2 px wide, too narrow for a rounded rectangle of radius 3 of its own. The right
        // edge stays straight until the bar is full.
        painter.setClipRect(QRectF(track.x(), track.y(), track.width() * share, track.height()));
        painter.setBrush(gradient);
        painter.drawRoundedRect(track, 3, 3);
    }

private:
    double m_progress;
};

} // namespace

// The text is painted rather than held by a label, so the accessible name has to be set by hand.
PanelStatusPill::PanelStatusPill(const QString& text, QWidget* parent) : ThemedWidget(parent), m_text(text) {
    setAccessibleName(text);
}

// Adds up the same horizontal parts that paintEvent uses: 4 before the disc, 7 between disc and
// text, 10 after the text. Change both together, or the text is cut or off balance. Rounding up
// keeps a fractional text width from losing its last pixel.
QSize PanelStatusPill::sizeHint() const {
    const QFontMetricsF metrics(StatusText::font(12));
    return QSize(
        int(std::ceil(4 + CorvaneMetrics::statusOrbDisc + 7 + metrics.horizontalAdvance(m_text) + 10)),
        int(CorvaneMetrics::statusOrbDisc + 6));
}

void PanelStatusPill::paintEvent(QPaintEvent*) {
    const ThemeEnvironment& env = environment();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ShapeImages::paintCapsule(painter, QRectF(rect()), toQColor(env.palette.chipFill));
    const double d = CorvaneMetrics::statusOrbDisc;
    const QRectF disc(4, (height() - d) / 2, d, d);
    // The text rectangle gives up 17 after the disc: the gap of 7 and the right margin of 10.
    OrbDisc::paint(painter, disc, CorvaneMetrics::statusOrb, env);
    StatusText::paint(painter, QRectF(disc.right() + 7, 0, width() - disc.right() - 17, height()), m_text, 12,
                      env);
    // Each paint asks for the next one, so the animation keeps itself going and ends with the
    // first paint that finds animation switched off.
    if (env.animates())
        WindowTimeline::of(this)->requestFrame(this, 1.0 / 30.0);
}

PanelFooter::PanelFooter(const Model& model, const PanelActions& actions, QWidget* parent)
    : ThemedWidget(parent), m_model(model) {
    const PanelFooterContent content = PanelFooterContent::make(model.kind, model.status, model.xp);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The notice bypasses make and sits above the row whatever the kind; wrapping lets a long one
    // grow in height.
    if (model.notice) {
        auto* notice = new ThemedLabel(*model.notice, &CorvanePalette::warningText, this);
        notice->setWordWrap(true);
        notice->setFont(CorvaneType::font(CorvaneType::caption, QFont::Medium));
        column->addWidget(notice);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    using Leading = PanelFooterContent::Leading;
    switch (content.leading) {
    case Leading::nothing:
        break;
    case Leading::statusPill:
        row->addWidget(new PanelStatusPill(*model.status, this));
        break;
    case Leading::longTextHints: {
        auto* hints = new QHBoxLayout;
        hints->setSpacing(5);
        hints->addWidget(hint(QStringLiteral("Les paragraphes terminés sont déjà lisibles."), this));
        hints->addWidget(escapeHint(QStringLiteral("pour annuler."), this));
        row->addLayout(hints);
        break;
    }
    case Leading::challengeHint:
        row->addWidget(hint(QStringLiteral("Pas d'idée ? La réponse reste à un clic."), this));
        break;
    case Leading::reviewProgress: {
        // std::get throws for another kind; this is sound because make sets reviewProgress in its
        // Review branch alone and the status pill never replaces it there.
        const auto& review = std::get<PanelFooterKind::Review>(model.kind.value);
        if (content.showsProgressBar)
            row->addWidget(new ProgressBar(*review.progress, this));
        // One line, which shrinks to 85 % before it is cut.
        row->addWidget(new FittedLine(review.status, CorvaneType::font(12.5, QFont::DemiBold),
                                      &CorvanePalette::toneOffText, 0.85, this),
                       0, Qt::AlignVCenter);
        if (content.showsReviewChip)
            row->addWidget(new XPChipView(*model.xp, model.xpIsDoubled, this));
        break;
    }
    case Leading::xpChip:
        row->addWidget(new XPChipView(*model.xp, model.xpIsDoubled, this));
        break;
    }
    // The stretch pushes the buttons to the right edge; the spacing keeps a gap when the stretch
    // has shrunk to nothing.
    row->addStretch(1);
    row->addSpacing(8);

    using Action = PanelFooterContent::Action;
    // Returns a copy of the callback, so the buttons do not depend on the caller's actions object
    // outliving the constructor. Action::none gives an empty function, which make pairs with
    // disabled buttons.
    const auto callFor = [&actions](Action action) -> std::function<void()> {
        switch (action) {
        case Action::none:
            return {};
        case Action::accept:
            return actions.accept;
        case Action::copy:
            return actions.copy;
        case Action::dismiss:
            return actions.dismiss;
        case Action::revealChallenge:
            return actions.revealChallenge;
        case Action::acceptAllChanges:
            return actions.acceptAllChanges;
        }
        return {};
    };
    QList<PanelButton> buttons;
    for (const PanelFooterContent::Button& button : content.buttons)
        buttons.append(
            {button.title, button.key, button.isPrimary, button.isEnabled, callFor(button.action)});
    addPanelButtons(row, buttons, this);
}

// Finds direct children only, so it relies on addPanelButtons parenting the buttons to the footer
// itself; one inside a nested widget would be left out.
QList<QAbstractButton*> PanelFooter::buttons() const {
    return findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
}

} // namespace corvane
