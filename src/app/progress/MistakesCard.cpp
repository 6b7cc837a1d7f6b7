/*
 * Shows repeated mistakes as a column of rows under a header. setInsights gives each insight a
 * key, takes the row already stored under it or makes one, discards the rows nobody claimed and
 * puts the rest in the order given. The hash serves only to find rows again, while the order on
 * screen lives in the column layout. The environment is remembered so that rows made later receive
 * it as well.
 */
#include "progress/MistakesCard.h"

#include "designsystem/AccessibilityRoles.h"
#include "menubar/GaugeWidgets.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/StyledLabel.h"

#include <QHBoxLayout>

namespace corvane {

// One insight: title and count with trend, the example when there is one, the share as a bar.
class MistakeRow : public QWidget {
public:
    MistakeRow(bool isFirst, QWidget* parent) : QWidget(parent) {
        const auto& text = CorvanePalette::givre();
        auto* lines = new QVBoxLayout(this);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* top = new QHBoxLayout;
        m_title = styledLabel({}, 13, QFont::DemiBold, text.textPrimary, this);
        top->addWidget(m_title);
        top->addStretch(1);
        m_count = styledLabel({}, 13, QFont::Normal, text.textMuted, this);
        m_count->setTextFormat(Qt::RichText);
        top->addWidget(m_count);
        lines->addLayout(top);
        m_example = new ElidedLabel(12, QFont::Normal, text.textLabel, this);
        m_example->setContentsMargins(0, 2, 0, 0);
        lines->addWidget(m_example);
        lines->addSpacing(6);
        const auto gradient = ProgressText::mistakeBarGradient(isFirst ? 0 : 1);
        m_bar = new ProgressBar({gradient[0], gradient[1]}, 6, this);
        lines->addWidget(m_bar);
    }

    // Called for new and kept rows alike, so it refreshes every part that depends on the insight.
    // The bar's gradient is the exception: the constructor fixes it.
    void set(const MistakeInsight& insight, const ThemeEnvironment& environment) {
        const auto& text = CorvanePalette::givre();
        m_title->setText(insight.title());
        // The label reads rich text, so both inserted texts are escaped. The four values go into a
        // single arg call, which fills the places in one pass and would leave a "%1" inside an
        // inserted text alone.
        m_count->setText(
            QStringLiteral("<span style='color:%1'>%2</span><span style='color:%3;font-weight:600'>%4</span>")
                .arg(toQColor(text.textMuted).name(QColor::HexArgb),
                     ProgressText::mistakeCountText(insight.count).toHtmlEscaped(),
                     toQColor(ProgressText::trendColour(insight.trend, text)).name(QColor::HexArgb),
                     label(insight.trend).toHtmlEscaped()));
        m_example->setFullText(insight.example);
        m_example->setVisible(!insight.example.isEmpty());
        // On a row just made this is the first environment the bar gets, so it comes before the
        // fraction.
        m_bar->setEnvironment(environment);
        m_bar->setFraction(insight.share);
        speakAs(this, ProgressText::mistakeRowSpoken(insight));
    }

    void setEnvironment(const ThemeEnvironment& environment) { m_bar->setEnvironment(environment); }

private:
    QLabel* m_title;
    QLabel* m_count;
    ElidedLabel* m_example;
    ProgressBar* m_bar;
};

MistakesCard::MistakesCard(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tile = ProgressTile::make(18, 16, 12, this, &m_column);
    outer->addWidget(m_tile);
    const auto& text = CorvanePalette::givre();
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(
        styledLabel(QStringLiteral("Tes fautes répétées"), 14, QFont::Bold, text.textPrimary, m_tile));
    header->addStretch(1);
    header->addWidget(
        styledLabel(QStringLiteral("30 derniers jours"), 12, QFont::Normal, text.textMuted, m_tile));
    m_column->addLayout(header);
    m_empty = styledLabel(ProgressText::mistakesEmptyText(), 13, QFont::Normal, text.textMuted, m_tile);
    m_empty->setWordWrap(true);
    m_column->addWidget(m_empty);
    m_column->addStretch(1); // rows stay under the header however tall the tile grows
}

// Updates the rows on show and keeps a copy, which setInsights passes to each row it fills.
void MistakesCard::setEnvironment(const ThemeEnvironment& environment) {
    m_environment = environment;
    for (MistakeRow* row : std::as_const(m_rows))
        row->setEnvironment(environment);
}

void MistakesCard::setInsights(const QList<MistakeInsight>& insights) {
    m_empty->setVisible(insights.isEmpty());
    QHash<QString, MistakeRow*> kept;
    QList<MistakeRow*> ordered;
    for (qsizetype i = 0; i < insights.size(); ++i) {
        // The first row's bar has its own colours: a row is kept only in the same place kind.
        QString key = insights[i].id() + (i == 0 ? QStringLiteral("/first") : QString());
        // With ids a, b, b the keys are "a/first", "b" and "b#2". The suffix holds the position,
        // so a repeated id finds its row again only if it stays at the same index.
        if (kept.contains(key)) // the same id twice: its own row
            key += QLatin1Char('#') + QString::number(i);
        // Taking a row out of m_rows claims it: whatever is still there after the loop belongs to
        // no current insight. If a and b trade the first two places, their keys become "b/first"
        // and "a", neither matches, and both rows are made anew.
        MistakeRow* row = m_rows.take(key);
        if (!row)
            row = new MistakeRow(i == 0, m_tile);
        row->set(insights[i], m_environment);
        kept.insert(key, row);
        ordered.append(row);
    }
    for (MistakeRow* gone : std::as_const(m_rows)) {
        m_column->removeWidget(gone);
        gone->hide();
        gone->deleteLater(); // it may be painting right now
    }
    // Replaces the unclaimed rows, already set for deletion, so m_rows keeps no pointer to them.
    m_rows = std::move(kept);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // Removing a row and putting it back at its index builds the order from the top: after
        // step i, rows 0 to i stand at 2 to 2 + i. Going from a, b, c to a, c, b, step 1 moves c
        // to index 3, which leaves b at 4. The closing stretch stays last, and the empty text
        // keeps index 1 even while hidden.
        m_column->removeWidget(ordered[i]);
        m_column->insertWidget(int(2 + i), ordered[i]); // after the header and the empty text
    }
}

} // namespace corvane
