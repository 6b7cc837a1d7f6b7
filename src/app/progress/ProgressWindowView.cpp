#include "progress/ProgressWindowView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "designsystem/Chip.h"
#include "designsystem/SectionLabel.h"
#include "designsystem/SegmentedTrack.h"
#include "designsystem/ThemedWidget.h"
#include "kit/learning/Calendar.h"
#include "menubar/GaugeWidgets.h"
#include "progress/ProgressText.h"
#include "progress/ReviewCardView.h"
#include "progress/StyledLabel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

namespace corvane {

namespace {

const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

QList<RGBA> stops(const std::array<RGBA, 2>& colours) {
    return {colours[0], colours[1]};
}

// A light glass tile: a translucent white plate with a hairline border.
class Tile : public QWidget {
public:
    Tile(qreal radius, int padding, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_padding(padding) {}
    QMargins padding() const { return {m_padding, m_padding, m_padding, m_padding}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillPath(continuousRoundedRect(r, m_radius), toQColor(RGBA::white.opacity(0.62)));
        p.setPen(QPen(toQColor(RGBA::white.opacity(0.9)), 1));
        p.drawPath(continuousRoundedRect(r, m_radius));
    }

private:
    qreal m_radius;
    int m_padding;
};

QHBoxLayout* titleRow(const QString& title, QWidget* trailing, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(styledLabel(title, 14, QFont::Bold, givre().textPrimary, parent));
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    return row;
}

QWidget* statTile(const QString& caption, QLayout* upper, QWidget* lower, QWidget* parent) {
    auto* tile = new Tile(16, 14, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(tile->padding());
    column->setSpacing(0);
    auto* section = new SectionLabel(caption, tile);
    column->addWidget(section);
    column->addSpacing(6);
    column->addLayout(upper);
    column->addWidget(lower);
    column->addStretch(1);
    tile->setMinimumHeight(70 + 28);
    tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the four share the row equally
    tile->setAccessibleName(caption);
    return tile;
}

QHBoxLayout* figureRow(QWidget* leading, const QString& figure, const QString& caption, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignBaseline);
    auto* f = styledLabel(figure, 28, QFont::Bold, givre().textPrimary, parent);
    QFont font = f->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    f->setFont(font);
    row->addWidget(f, 0, Qt::AlignBaseline);
    if (!caption.isEmpty())
        row->addWidget(styledLabel(caption, 12, QFont::Normal, givre().textMuted, parent), 0,
                       Qt::AlignBaseline);
    row->addStretch(1);
    return row;
}

QLabel* caption(const QString& text, QWidget* parent, int top = 4) {
    auto* l = styledLabel(text, 12, QFont::Normal, givre().textMuted, parent);
    l->setContentsMargins(0, top, 0, 0);
    return l;
}

// 20 weeks of days, one column per week, Monday on top.
class HeatGrid : public QWidget {
public:
    HeatGrid(QList<HeatCell> cells, QWidget* parent) : QWidget(parent), m_cells(std::move(cells)) {
        setFixedHeight(7 * 13 + 6 * 4);
        setAccessibleName(ProgressText::heatSummary(m_cells));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(e);
            for (qsizetype i = 0; i < m_cells.size(); ++i)
                if (cellRect(i).contains(help->pos()))
                    if (auto tip = ProgressText::heatTooltip(m_cells[i])) {
                        QToolTip::showText(help->globalPos(), *tip, this);
                        return true;
                    }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < m_cells.size(); ++i)
            if (auto colour = ProgressText::heatColour(m_cells[i]))
                p.fillPath(continuousRoundedRect(cellRect(i), 4), toQColor(*colour));
    }

private:
    QRectF cellRect(qsizetype i) const { return {double(i / 7) * 17, double(i % 7) * 17, 13, 13}; }
    QList<HeatCell> m_cells;
};

class Legend : public QWidget {
public:
    explicit Legend(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(styledLabel(QStringLiteral("Moins"), 11, QFont::Normal, givre().textMuted, this));
        row->addSpacing(5 * 10 + 4 * 4);
        row->addWidget(styledLabel(QStringLiteral("Plus"), 11, QFont::Normal, givre().textMuted, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto* first = layout()->itemAt(0)->widget();
        double x = first->geometry().right() + 1 + 4;
        for (const RGBA& colour : CorvaneWindowPalette::heatLevels) {
            p.fillPath(continuousRoundedRect(QRectF(x, height() / 2.0 - 5, 10, 10), 3), toQColor(colour));
            x += 14;
        }
    }
};

QWidget* activityCard(const QList<HeatCell>& cells, QWidget* parent) {
    auto* tile = new Tile(18, 16, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(tile->padding());
    column->setSpacing(12);
    column->addLayout(titleRow(QStringLiteral("Activité"), new Legend(tile), tile));
    column->addWidget(new HeatGrid(cells, tile));
    return tile;
}

QWidget* mistakesCard(const QList<MistakeInsight>& insights, QWidget* parent) {
    const auto& text = givre();
    auto* tile = new Tile(18, 16, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(tile->padding());
    column->setSpacing(12);
    column->addLayout(titleRow(
        QStringLiteral("Tes fautes répétées"),
        styledLabel(QStringLiteral("30 derniers jours"), 12, QFont::Normal, text.textMuted, tile), tile));
    if (insights.isEmpty()) {
        auto* empty = styledLabel(ProgressText::mistakesEmptyText(), 13, QFont::Normal, text.textMuted, tile);
        empty->setWordWrap(true);
        column->addWidget(empty);
    }
    for (qsizetype i = 0; i < insights.size(); ++i) {
        const auto& insight = insights[i];
        auto* row = new QVBoxLayout;
        row->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->addWidget(styledLabel(insight.title(), 13, QFont::DemiBold, text.textPrimary, tile));
        top->addStretch(1);
        auto* count = styledLabel(
            QStringLiteral("<span style='color:%1'>%2</span><span style='color:%3;font-weight:600'>%4</span>")
                .arg(toQColor(text.textMuted).name(QColor::HexArgb),
                     ProgressText::mistakeCountText(insight.count).toHtmlEscaped(),
                     toQColor(ProgressText::trendColour(insight.trend, text)).name(QColor::HexArgb),
                     label(insight.trend).toHtmlEscaped()),
            13, QFont::Normal, text.textMuted, tile);
        count->setTextFormat(Qt::RichText);
        count->setAccessibleName(ProgressText::mistakeCountText(insight.count) + label(insight.trend));
        top->addWidget(count);
        row->addLayout(top);
        if (!insight.example.isEmpty()) {
            auto* example = styledLabel(insight.example, 12, QFont::Normal, text.textLabel, tile);
            example->setContentsMargins(0, 2, 0, 0);
            example->setMinimumWidth(0);
            example->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(example);
        }
        row->addSpacing(6);
        auto* bar = new ProgressBar(stops(ProgressText::mistakeBarGradient(i)), 6, tile);
        bar->setFraction(insight.share);
        row->addWidget(bar);
        column->addLayout(row);
    }
    column->addStretch(1);
    return tile;
}

// One medal and its caption.
class Medal : public QWidget {
public:
    Medal(BadgeProgress badge, QWidget* parent) : QWidget(parent), m_badge(std::move(badge)) {
        setAccessibleName(ProgressText::badgeAccessibleName(m_badge));
        setMinimumHeight(48 + 6 + 3 * 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF medal(width() / 2.0 - 24, 0, 48, 48);
        const auto path = continuousRoundedRect(medal, 16);
        const bool earned = m_badge.isEarned;
        const auto gradient = ProgressText::medalGradient(m_badge.badge.family);
        if (earned)
            p.fillPath(path, diagonalGradient(gradient, medal));
        else
            p.fillPath(path, toQColor(CorvaneWindowPalette::medalLockedFill));
        p.setPen(
            QPen(toQColor(earned ? RGBA::white.opacity(0.4) : CorvaneWindowPalette::medalLockedStroke), 1.5));
        p.drawPath(continuousRoundedRect(medal.adjusted(0.75, 0.75, -0.75, -0.75), 15.25));
        SymbolIcon::paint(p, ProgressText::medalSymbol(m_badge), medal.center(), earned ? 19 : 16,
                          QFont::DemiBold, toQColor(earned ? RGBA::white : givre().textLabel));
        p.setFont(CorvaneType::font(11, QFont::DemiBold));
        p.setPen(toQColor(earned ? givre().textPrimary : givre().textMuted));
        p.drawText(QRectF(0, 54, width(), height() - 54), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   ProgressText::badgeCaption(m_badge));
    }

private:
    BadgeProgress m_badge;
};

QWidget* badgesCard(const QList<BadgeProgress>& badges, qint64 earned, QWidget* parent) {
    auto* tile = new Tile(18, 16, parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(tile->padding());
    column->setSpacing(14);
    column->addLayout(titleRow(QStringLiteral("Badges"),
                               styledLabel(ProgressText::badgesHeader(earned, badges.size()), 12,
                                           QFont::Normal, givre().textMuted, tile),
                               tile));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    const auto shown = ProgressText::visibleBadges(badges);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    for (qsizetype i = 0; i < shown.size(); ++i)
        grid->addWidget(new Medal(shown[i], tile), int(i / 4), int(i % 4));
    column->addLayout(grid);
    column->addStretch(1);
    return tile;
}

} // namespace

ProgressWindowView::ProgressWindowView(ProgressModel& progress, QWidget* parent)
    : QWidget(parent), m_progress(progress) {
    setFixedSize(fixedSize);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(22, 16, 22, 22);
    for (auto signal : {&ProgressModel::snapshotChanged, &ProgressModel::errorMessageChanged,
                        &ProgressModel::periodChanged, &ProgressModel::reviewChanged})
        connect(&m_progress, signal, this, &ProgressWindowView::rebuild);
    rebuild();
}

void ProgressWindowView::setEnvironment(ThemeEnvironment environment) {
    environment.palette = givre();
    m_environment = std::move(environment);
    rebuild();
}

void ProgressWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_progress.refresh();
}

void ProgressWindowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(CorvaneWindowPalette::windowFill.opacity(1)));
}

void ProgressWindowView::rebuild() {
    if (m_content) {
        // Deferred: the rebuild may come from a click inside the old content.
        m_content->hide();
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(header());
    column->addWidget(stats());
    column->addWidget(columns(), 1);
    m_layout->addWidget(m_content);
    setThemeEnvironment(m_content, m_environment);
    // Gauges take the environment directly; a still picture shows them at their final fraction.
    ThemeEnvironment gauges = m_environment;
    gauges.reducesMotion = gauges.reducesMotion || gauges.usesStaticBackdrop;
    for (auto* gauge : m_content->findChildren<AnimatedGauge*>())
        gauge->setEnvironment(gauges);
    for (auto* flame : m_content->findChildren<FlameIcon*>())
        flame->setEnvironment(gauges);
}

QWidget* ProgressWindowView::header() {
    const auto& snapshot = m_progress.snapshot();
    auto* row = new QWidget(m_content);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addSpacing(56);
    layout->addWidget(styledLabel(QStringLiteral("Progression"), 18, QFont::Bold, givre().textPrimary, row));
    if (snapshot.primaryLanguage)
        layout->addWidget(new ChipView({ProgressText::languageChip(*snapshot.primaryLanguage),
                                        RGBA::hex(0x3730A3), givre().accentTintFill, 12, QFont::DemiBold},
                                       row));
    if (const auto& error = m_progress.errorMessage()) {
        auto* line = styledLabel(*error, 12, QFont::Medium, givre().warningText, row);
        line->setToolTip(*error);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setMinimumWidth(40);
        layout->addWidget(line, 1);
    } else {
        layout->addStretch(1);
    }
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Période");
    spec.segments = {{QVariant::fromValue(int(ProgressPeriod::week)), QStringLiteral("Semaine")},
                     {QVariant::fromValue(int(ProgressPeriod::month)), QStringLiteral("Mois")},
                     {QVariant::fromValue(int(ProgressPeriod::all)), QStringLiteral("Tout")}};
    spec.height = 26;
    spec.fontSize = 12;
    spec.inset = 3;
    auto* track = new SegmentedTrack(spec, row);
    track->setSelection(QVariant::fromValue(int(m_progress.period())));
    connect(track, &SegmentedTrack::segmentClicked, this,
            [this](const QVariant& value) { m_progress.setPeriod(ProgressPeriod(value.toInt())); });
    layout->addWidget(track);
    return row;
}

QWidget* ProgressWindowView::stats() {
    const auto& s = m_progress.snapshot();
    const auto& text = givre();
    auto* row = new QWidget(m_content);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* bar = new ProgressBar(stops(CorvaneWindowPalette::levelGradient), 6, row);
    bar->setFraction(s.level.fraction());
    bar->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(
        statTile(QStringLiteral("Niveau"),
                 figureRow(nullptr, QString::number(s.level.level), ProgressText::levelCaption(s.level), row),
                 bar, row),
        1);
    layout->addWidget(statTile(QStringLiteral("Série"),
                               figureRow(new FlameIcon(20, row), QString::number(s.streak.current),
                                         ProgressText::dayUnit(s.streak.current), row),
                               caption(ProgressText::recordLine(s.streak.longest), row), row),
                      1);
    const auto precision = ProgressText::precisionCaption(s.precision, text);
    auto* precisionLine = styledLabel(precision.text, 12, precision.isDelta ? QFont::DemiBold : QFont::Normal,
                                      precision.colour, row);
    precisionLine->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(statTile(QStringLiteral("Précision"),
                               figureRow(nullptr, ProgressText::precisionFigure(s.precision), {}, row),
                               precisionLine, row),
                      1);
    layout->addWidget(statTile(QStringLiteral("Phrases corrigées"),
                               figureRow(nullptr, ProgressText::grouped(s.sentences), {}, row),
                               caption(ProgressText::translationsCaption(s.translations), row), row),
                      1);
    return row;
}

QWidget* ProgressWindowView::columns() {
    const auto& s = m_progress.snapshot();
    auto* row = new QWidget(m_content);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(activityCard(s.heat, row));
    left->addWidget(mistakesCard(s.insights, row), 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(new ReviewCardView(
        m_progress.currentReview(), [this]() -> QCoro::Task<> { co_await m_progress.reviewAnswered(); },
        row));
    right->addWidget(badgesCard(s.badges, s.earnedBadgeCount(), row), 1);
    auto* rightBox = new QWidget(row);
    rightBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    rightBox->setFixedWidth(388);
    layout->addLayout(left, 1);
    layout->addWidget(rightBox);
    return row;
}

} // namespace corvane
