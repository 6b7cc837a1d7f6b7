/*
 * Turns an error into a finished panel card. The constructor asks FailureCardContent for the
 * symbol, texts and way out, then fills the card's body from top to bottom and its footer with one
 * or two buttons. The content is read once and not kept; only the error stays, so another error
 * needs another card.
 */
#include "panel/FailureCard.h"

#include "access/AccessibilityPermission.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/ThemedLabel.h"
#include "panel/FailureCardContent.h"
#include "panel/PanelButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The 56-point tile with the error's symbol; only a picture.
class IconTile : public ThemedWidget {
public:
    IconTile(const QString& symbol, QWidget* parent) : ThemedWidget(parent), m_symbol(symbol) {
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The palette is read at each paint, so a new theme shows at the next repaint without
        // rebuilding the tile.
        const CorvanePalette& palette = environment().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(palette.trackFill));
        painter.drawRoundedRect(QRectF(rect()), 18, 18);
        SymbolIcon::paint(painter, m_symbol, QRectF(rect()).center(), 22, QFont::DemiBold,
                          toQColor(palette.textPrimary));
    }

private:
    QString m_symbol;
};

// The colour is named as a palette member instead of a value, so the caller needs no palette at
// hand.
QLabel* centredText(const QString& text, const QFont& font, RGBA CorvanePalette::*colour, QWidget* parent) {
    auto* label = new ThemedLabel(text, colour, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

FailureCard::FailureCard(const CorvaneError& error, const PanelActions& actions, QWidget* parent)
    : PanelCard(actions, parent), m_error(error) {
    // The prompt state is sampled here, once: a card already on screen keeps its text if that
    // state changes later.
    const FailureCardContent content =
        FailureCardContent::make(error, AccessibilityPermission::hasPromptedThisLaunch());
    setMode(std::nullopt);
    setCardWidth(480);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 2, 20, 8);
    column->setSpacing(0);
    column->addWidget(new IconTile(content.symbol, body), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* title =
        centredText(content.title, CorvaneType::font(18, QFont::Bold), &CorvanePalette::textPrimary, body);
    column->addWidget(title);
    // The gap belongs to the detail, so a card without one ends right after its title.
    if (content.detail) {
        column->addSpacing(4);
        column->addWidget(
            centredText(*content.detail, CorvaneType::font(13.5), &CorvanePalette::textMuted, body));
    }
    setBody(body);

    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch comes before the buttons and takes the spare width, which pushes them to the end
    // of the row.
    row->addStretch(1);
    QList<PanelButton> buttons{
        {QStringLiteral("Fermer"), QStringLiteral("esc"), false, true, actions.dismiss}};
    if (content.primary != FailureCardContent::Action::none) {
        // Whatever is neither retry nor openModelSettings ends at the accessibility settings, so a
        // new action needs a branch of its own here. A failed generation, for example, carries
        // Action::retry and its button calls actions.retry.
        std::function<void()> call = content.primary == FailureCardContent::Action::retry ? actions.retry
                                     : content.primary == FailureCardContent::Action::openModelSettings
                                         ? actions.openModelSettings
                                         : actions.openAccessibilitySettings;
        buttons.append({content.primaryTitle, {}, true, true, call});
    }
    addPanelButtons(row, buttons, footer);
    setFooter(footer);
}

} // namespace corvane
