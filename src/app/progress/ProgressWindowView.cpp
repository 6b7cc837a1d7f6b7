/*
 * Lays out the progress window from widgets built in the constructor, then fills them from the
 * model through the update methods. A new snapshot runs the four updates in turn; an error or
 * period change touches the header alone, and a review change the review card alone. Input goes
 * the other way: a click on a period, or a first answer in the review card, is handed to the
 * model. The update methods and setEnvironment use the widget pointers unchecked, so the make
 * methods have to run before them.
 */
#include "progress/ProgressWindowView.h"

#include "design/CorvaneWindowPalette.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/Chip.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/PopIn.h"
#include "designsystem/SectionLabel.h"
#include "designsystem/SegmentedTrack.h"
#include "designsystem/TabularText.h"
#include "designsystem/ThemedWidget.h"
#include "menubar/GaugeWidgets.h"
#include "progress/ActivityCard.h"
#include "progress/BadgesCard.h"
#include "progress/MistakesCard.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/ReviewCardView.h"
#include "progress/StyledLabel.h"
#include "settings/SettingsControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace corvane {

namespace {

const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

// Changes the label in place, so the pointer kept in m_stats stays valid. The palette starts as a
// copy of the label's own, which leaves its other colour roles as they were.
void restyle(QLabel* label, const QString& text, double size, QFont::Weight weight, const RGBA& colour) {
    label->setText(text);
    label->setFont(CorvaneType::font(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, toQColor(colour));
    label->setPalette(p);
}

// A tile's figure: its digits at a fixed width, so a changing number keeps its caption in place.
QLabel* figure(QWidget* parent) {
    auto* f = new TabularLabel(QString(), parent);
    QFont font = CorvaneType::font(28, QFont::Bold);
    // Pulls the characters half a pixel closer together: a figure of five characters comes out 2.5
    // pixels narrower.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    f->setFont(font);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, toQColor(givre().textPrimary));
    f->setPalette(p);
    return f;
}

// `top` is a margin inside the label, because the tile's stack has no spacing of its own: captions
// under a figure row pass 4, those within the row pass 0.
QLabel* caption(QWidget* parent, int top) {
    auto* l = styledLabel({}, 12, QFont::Normal, givre().textMuted, parent);
    l->setContentsMargins(0, top, 0, 0);
    return l;
}

// A stat tile: its section label, then a figure row (figure and caption on one baseline), then a lower
// part. The row's widgets are given in order; the tile is read as one element.
GlassCard* statTile(const QString& label, const QList<QWidget*>& figureRow, QWidget* lower, QWidget* parent) {
    // Filled in by make through the out parameter; the tile owns the layout.
    QVBoxLayout* column = nullptr;
    GlassCard* tile = ProgressTile::make(16, 14, 0, parent, &column);
    column->addWidget(new SectionLabel(label, tile));
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : figureRow) {
        // The caller made these widgets under the stats row; they move to the tile that lays them
        // out.
        w->setParent(tile);
        row->addWidget(w, 0, Qt::AlignBaseline);
    }
    // Takes the spare width, so the figure and its caption stay together at the left.
    row->addStretch(1);
    column->addLayout(row);
    lower->setParent(tile);
    column->addWidget(lower);
    // Takes the spare height when a neighbour's wrapped caption makes the row taller, keeping this
    // tile's content at the top.
    column->addStretch(1);
    // The card is at least 70 + 2 * 14 = 98 high, 14 being the padding given to make above. The
    // shadow's room is added because the minimum applies to the widget, which includes it.
    tile->setMinimumHeight(70 + 2 * 14 + ProgressTile::room().top() + ProgressTile::room().bottom());
    tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the four share the row equally
    return tile;
}

} // namespace

ProgressWindowView::ProgressWindowView(ProgressModel& progress, QWidget* parent)
    : QWidget(parent), m_progress(progress) {
    setFixedSize(fixedSize);
    const QMargins room = ProgressTile::room();
    auto* layout = new QVBoxLayout(this);
    // The tiles' widgets reach beyond their cards by their shadows' room: the margins and gaps take it back.
    layout->setContentsMargins(22 - room.left(), 16, 22 - room.right(), 0);
    layout->setSpacing(0);
    // The backdrop is painted by the view itself, while this child carries the theme environment
    // for the header, tiles and columns.
    m_content = new ThemedWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    // The header casts no shadow, so just the tiles' top room is taken back here; between two rows
    // of tiles, verticalGap takes back both.
    column->addSpacing(16 - room.top());
    column->addWidget(makeStats());
    column->addSpacing(ProgressTile::verticalGap(16));
    // The stretch gives the columns whatever height the header and the stats row leave.
    column->addWidget(makeColumns(), 1);
    column->addSpacing(22 - room.bottom());
    layout->addWidget(m_content);

    // One snapshot feeds the chip, the figures, the cards and the review, so they are refreshed
    // together. With `this` as context the connection ends with the view.
    connect(&m_progress, &ProgressModel::snapshotChanged, this, [this] {
        updateHeader();
        updateStats();
        updateCards();
        updateReview();
    });
    connect(&m_progress, &ProgressModel::errorMessageChanged, this, &ProgressWindowView::updateHeader);
    connect(&m_progress, &ProgressModel::periodChanged, this, &ProgressWindowView::updateHeader);
    connect(&m_progress, &ProgressModel::reviewChanged, this, &ProgressWindowView::updateReview);
    // No updateReview here: makeColumns has already given the review card the current session.
    updateHeader();
    updateStats();
    updateCards();
    // Comes last because it reaches into the gauges and cards made above. The parameter is a copy,
    // so passing the member to its own setter does no harm.
    setEnvironment(m_environment);
}

void ProgressWindowView::setEnvironment(ThemeEnvironment environment) {
    // Overwrites whatever palette the host passed, before the environment is stored or handed on.
    environment.palette = givre();
    m_environment = std::move(environment);
    setThemeEnvironment(m_content, m_environment);
    // Gauges take the environment directly; a still picture shows them at their final fraction.
    ThemeEnvironment gauges = m_environment;
    // Changed on a copy: with a static backdrop and reducesMotion false, the gauges get true while
    // m_environment, and so the heat grid, keep false.
    gauges.reducesMotion = gauges.reducesMotion || gauges.usesStaticBackdrop;
    m_stats.levelBar->setEnvironment(gauges);
    m_stats.flame->setEnvironment(gauges);
    m_mistakes->setEnvironment(gauges);
    m_heat->setEnvironment(m_environment);
}

void ProgressWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on each show event, so reopening the window refreshes too. What changes in the model
    // comes back through the constructor's connections.
    m_progress.refresh();
}

void ProgressWindowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A parent paints before its children, so the backdrop lies under the tiles.
    WindowBackdrop::paint(p, rect());
}

QWidget* ProgressWindowView::makeHeader() {
    auto* row = new QWidget(m_content);
    // Kept as a member because updateHeader inserts the language chip into it later.
    m_headerRow = new QHBoxLayout(row);
    // The header lines up with the cards, not with their shadows.
    m_headerRow->setContentsMargins(ProgressTile::room().left(), 0, ProgressTile::room().right(), 0);
    m_headerRow->setSpacing(16);
    m_headerRow->addSpacing(56); // clear of the window's buttons
    m_headerRow->addWidget(
        styledLabel(QStringLiteral("Progression"), 18, QFont::Bold, givre().textPrimary, row));
    m_error = new ElidedLabel(12, QFont::Medium, givre().warningText, row);
    // The stretch lets the error line take the free width, which holds the period track at the
    // right edge even when there is no error.
    m_headerRow->addWidget(m_error, 1);
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Période");
    // The periods travel as ints inside the QVariant; the click handler and setSelection use the
    // same conversion, so the three have to change together.
    spec.segments = {{QVariant::fromValue(int(ProgressPeriod::week)), QStringLiteral("Semaine")},
                     {QVariant::fromValue(int(ProgressPeriod::month)), QStringLiteral("Mois")},
                     {QVariant::fromValue(int(ProgressPeriod::all)), QStringLiteral("Tout")}};
    spec.height = 26;
    spec.fontSize = 12;
    spec.inset = 3;
    m_periods = new SegmentedTrack(spec, row);
    // The click just sets the model's period; the selection is set from the model in updateHeader,
    // when periodChanged arrives.
    connect(m_periods, &SegmentedTrack::segmentClicked, this,
            [this](const QVariant& value) { m_progress.setPeriod(ProgressPeriod(value.toInt())); });
    m_headerRow->addWidget(m_periods);
    return row;
}

void ProgressWindowView::updateHeader() {
    const auto& snapshot = m_progress.snapshot();
    // Deleting the chip also drops its item from the layout, so the indices below are those of a
    // row without a chip. On the first call the pointer is null and nothing happens.
    delete m_chip;
    m_chip = nullptr;
    if (snapshot.primaryLanguage) {
        m_chip = new ChipView({ProgressText::languageChip(*snapshot.primaryLanguage), RGBA::hex(0x3730A3),
                               givre().accentTintFill, 12, QFont::DemiBold},
                              m_error->parentWidget());
        // Goes right before the error line: with the spacer at 0, the title at 1 and the error at
        // 2, the chip takes 2 and the error moves to 3.
        m_headerRow->insertWidget(m_headerRow->indexOf(m_error), m_chip);
        // A child added to a parent already on screen starts hidden.
        m_chip->show();
    }
    // One line with a tail ellipsis; the tooltip has it all.
    const auto& error = m_progress.errorMessage();
    // Without an error the empty string clears text, tooltip and accessible name alike, so none of
    // them keeps an old message.
    m_error->setFullText(error.value_or(QString()));
    m_error->setToolTip(error.value_or(QString()));
    m_error->setAccessibleName(error.value_or(QString()));
    m_periods->setSelection(QVariant::fromValue(int(m_progress.period())));
}

QWidget* ProgressWindowView::makeStats() {
    auto* row = new QWidget(m_content);
    // Keeps the row at the height its tiles ask for; the columns below get the rest.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0); // negative gaps go in as spacers: a negative spacing means the style's
    auto& s = m_stats;

    s.levelFigure = figure(row);
    s.levelCaption = caption(row, 0);
    s.levelBar = new ProgressBar(
        {CorvaneWindowPalette::levelGradient[0], CorvaneWindowPalette::levelGradient[1]}, 6, row);
    // The 8 above the bar is its gap from the figure row, since the stack adds none.
    s.levelBar->setContentsMargins(0, 8, 0, 0);
    s.level = statTile(QStringLiteral("Niveau"), {s.levelFigure, s.levelCaption}, s.levelBar, row);

    s.flame = new FlameIcon(20, row);
    s.streakFigure = figure(row);
    s.streakUnit = caption(row, 0);
    s.record = caption(row, 4);
    s.record->setWordWrap(true);
    s.streak = statTile(QStringLiteral("Série"), {s.flame, s.streakFigure, s.streakUnit}, s.record, row);

    s.precisionFigure = figure(row);
    s.precisionCaption = caption(row, 4);
    s.precisionCaption->setWordWrap(true); // the hint is longer than a narrow tile
    s.precision = statTile(QStringLiteral("Précision"), {s.precisionFigure}, s.precisionCaption, row);

    s.sentencesFigure = figure(row);
    s.translations = caption(row, 4);
    s.translations->setWordWrap(true);
    s.sentences = statTile(QStringLiteral("Phrases corrigées"), {s.sentencesFigure}, s.translations, row);

    int index = 0;
    // The spacer goes before each tile but the first, giving three gaps. The cards have 940 - 2 *
    // 22 = 896 across, so each is about (896 - 3 * 10) / 4 = 216 wide. The index also sets the
    // pop-in order, 0 to 3.
    for (GlassCard* tile : {s.level, s.streak, s.precision, s.sentences}) {
        if (index > 0)
            layout->addSpacing(ProgressTile::horizontalGap(10));
        layout->addWidget(tile, 1);
        popIn(tile, index++);
    }
    return row;
}

void ProgressWindowView::updateStats() {
    const auto& snapshot = m_progress.snapshot();
    auto& s = m_stats;
    s.levelFigure->setText(QString::number(snapshot.level.level));
    s.levelCaption->setText(ProgressText::levelCaption(snapshot.level));
    s.levelBar->setFraction(snapshot.level.fraction());
    // Reads the texts back from the labels, so it has to follow the setText calls; what is spoken
    // then matches what is shown.
    speakAs(s.level,
            ProgressText::spoken({QStringLiteral("Niveau"), s.levelFigure->text(), s.levelCaption->text()}));

    s.streakFigure->setText(QString::number(snapshot.streak.current));
    s.streakUnit->setText(ProgressText::dayUnit(snapshot.streak.current));
    s.record->setText(ProgressText::recordLine(snapshot.streak.longest));
    speakAs(s.streak, ProgressText::spoken({QStringLiteral("Série"),
                                            s.streakFigure->text() + QLatin1Char(' ') + s.streakUnit->text(),
                                            s.record->text()}));

    const auto precision = ProgressText::precisionCaption(snapshot.precision, givre());
    s.precisionFigure->setText(ProgressText::precisionFigure(snapshot.precision));
    // Weight and colour depend on the value here, unlike in the other captions, so the label is
    // restyled with each snapshot.
    restyle(s.precisionCaption, precision.text, 12, precision.isDelta ? QFont::DemiBold : QFont::Normal,
            precision.colour);
    speakAs(s.precision,
            ProgressText::spoken({QStringLiteral("Précision"), s.precisionFigure->text(), precision.text}));

    s.sentencesFigure->setText(ProgressText::grouped(snapshot.sentences));
    s.translations->setText(ProgressText::translationsCaption(snapshot.translations));
    speakAs(s.sentences, ProgressText::spoken({QStringLiteral("Phrases corrigées"), s.sentencesFigure->text(),
                                               s.translations->text()}));
}

QWidget* ProgressWindowView::makeColumns() {
    auto* row = new QWidget(m_content);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QMargins room = ProgressTile::room();

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    m_heat = new HeatGrid(row);
    GlassCard* activity = makeActivityCard(m_heat, row);
    // The pop-in index carries on from the stats: this card shares 3 with the last stat tile, the
    // mistakes and review cards share 4, and the badges come in at 5.
    popIn(activity, 3);
    left->addWidget(activity);
    left->addSpacing(ProgressTile::verticalGap(12));
    m_mistakes = new MistakesCard(row);
    popIn(m_mistakes->tile(), 4);
    left->addWidget(m_mistakes, 1);

    // A widget rather than a bare layout, so that the column's width can be fixed.
    auto* rightBox = new QWidget(row);
    auto* right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // The callback captures the view, which owns the card through rightBox; the card runs it after
    // a first pick.
    m_review = new ReviewCardView(
        m_progress.currentReview(), [this]() -> QCoro::Task<> { co_await m_progress.reviewAnswered(); },
        rightBox);
    popIn(m_review, 4);
    right->addWidget(m_review);
    right->addSpacing(ProgressTile::verticalGap(12));
    m_badges = new BadgesCard(rightBox);
    popIn(m_badges->tile(), 5);
    // The review card keeps its own height, so the badges take what is left and shrink as the
    // review grows.
    right->addWidget(m_badges, 1);
    // The cards are 388 wide here, which leaves 896 - 388 - 12 = 496 for those on the left.
    rightBox->setFixedWidth(388 + room.left() + room.right());

    layout->addLayout(left, 1);
    layout->addSpacing(ProgressTile::horizontalGap(12));
    layout->addWidget(rightBox);
    return row;
}

void ProgressWindowView::updateCards() {
    const auto& snapshot = m_progress.snapshot();
    m_heat->setCells(snapshot.heat);
    m_mistakes->setInsights(snapshot.insights);
    m_badges->setBadges(snapshot.badges, snapshot.earnedBadgeCount());
}

void ProgressWindowView::updateReview() {
    // Also runs for each snapshot; setSession returns early for the session it already has, so a
    // reload does not rebuild the card in the middle of an answer.
    m_review->setSession(m_progress.currentReview());
}

} // namespace corvane
