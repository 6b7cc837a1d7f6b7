/*
 * Builds and paints the menu popover as one column of fixed width: streak and goal tiles, banners,
 * language menu and command rows. A changed snapshot, reminder or environment is stored and
 * followed by refresh, which discards the content and has build make a new tree from the stored
 * state; nothing inside is updated in place. Clicks and shortcuts end in the callbacks of
 * m_actions, while a chosen language goes to the settings, whose change signals lead back to
 * refresh. The small widgets can therefore keep plain copies of their palette and data.
 */
#include "menubar/MenuPopoverView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/CorvaneMenu.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/PopIn.h"
#include "designsystem/ThemedWidget.h"
#include "kit/settings/AppSettings.h"
#include "menubar/GaugeWidgets.h"
#include "menubar/MenuPopoverText.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace corvane {

namespace {

QLabel* label(const QString& text, double size, QFont::Weight weight, const RGBA& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(CorvaneType::font(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(colour));
    l->setPalette(p);
    return l;
}

// One line of text that shrinks down to 0.8 of its size before it is cut.
class ShrinkingLabel : public QWidget {
public:
    ShrinkingLabel(const QString& text, double size, const RGBA& colour, QWidget* parent)
        : QWidget(parent), m_text(text), m_size(size), m_colour(colour) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(text);
    }
    QSize sizeHint() const override {
        const QFontMetrics m(CorvaneType::font(m_size));
        return {m.horizontalAdvance(m_text), m.height()};
    }
    // A minimum width of 0 lets the layout squeeze the label below its text, which is what makes
    // the shrinking in paintEvent happen. The height stays that of the full size, so the line does
    // not jump.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        double size = m_size;
        QFont font = CorvaneType::font(size);
        // Goes down in steps of 0.25 and lands exactly on the floor, which ends the loop: a size
        // of 12 goes 11.75, 11.5 and so on to 9.75, then 9.6. Text that is still too wide is
        // elided below.
        while (QFontMetricsF(font).horizontalAdvance(m_text) > width() && size > m_size * 0.8) {
            size = std::max(m_size * 0.8, size - 0.25);
            font = CorvaneType::font(size);
        }
        p.setFont(font);
        p.setPen(toQColor(m_colour));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    double m_size;
    RGBA m_colour;
};

// The rounded plate behind the header tiles and the update banner: white at 0.62 on a light palette,
// 0.07 on a dark one.
class Tile : public QWidget {
public:
    // Only the darkness is kept, so a tile does not follow a later palette change; it relies on
    // being rebuilt.
    Tile(const CorvanePalette& palette, QWidget* parent) : QWidget(parent), m_dark(palette.isDark) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 16), toQColor(RGBA::white.opacity(m_dark ? 0.07 : 0.62)));
    }

private:
    bool m_dark;
};

// The plate of the review banner. Its gradient comes straight from CorvaneWindowPalette, so unlike
// Tile it needs no theme palette.
class ReviewBanner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& colours = CorvaneWindowPalette::reviewBannerGradient;
        p.fillPath(continuousRoundedRect(rect(), 16), diagonalGradient(colours, rect()));
    }
};

// One dot and letter per day of the week; today ringed. Hidden from accessibility. The strip keeps room
// above its dots for today's ring, which reaches beyond its dot.
class WeekStrip : public QWidget {
public:
    static constexpr double ringRoom = 3;

    WeekStrip(const StreakStatus& streak, const CorvanePalette& palette, QWidget* parent)
        : QWidget(parent), m_streak(streak), m_palette(palette) {
        // Room for the ring, the dot, a gap and the letter: 3 + 14 + 3 + 13 = 33. paintEvent
        // places the dot at 3 and the letter at 20 with the same numbers, so they have to change
        // together.
        setFixedHeight(int(ringRoom) + 14 + 3 + 13);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int n = int(m_streak.week.size());
        if (n == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double spacing = 4;
        // Shares what is left after the gaps: 7 days in a width of 164 give (164 - 24) / 7 = 20
        // per column, with the first centres at 10 and 34.
        const double column = (width() - spacing * (n - 1)) / n;
        p.setFont(CorvaneType::font(10, QFont::DemiBold));
        for (int i = 0; i < n; ++i) {
            const auto& day = m_streak.week[i];
            const double cx = i * (column + spacing) + column / 2;
            const QRectF dot(cx - 7, ringRoom, 14, 14);
            if (day.isDone)
                p.setBrush(diagonalGradient(m_palette.streakGradient, dot));
            else
                p.setBrush(toQColor(m_palette.trackFill));
            p.setPen(Qt::NoPen);
            p.drawEllipse(dot);
            if (day.isToday) {
                p.setBrush(Qt::NoBrush);
                // Takes the gradient's second colour, or the accent when the gradient has fewer
                // than two.
                p.setPen(QPen(toQColor(m_palette.streakGradient.value(1, m_palette.accent)), 1.5));
                // The ring's outer edge lies 3 beyond the dot. The path is pulled in by 0.75, half
                // the pen, so the stroke ends at the very top of the widget and is not cut off.
                p.drawEllipse(dot.adjusted(-3 + 0.75, -3 + 0.75, 3 - 0.75, 3 - 0.75));
            }
            p.setPen(toQColor(m_palette.textLabel));
            p.drawText(QRectF(cx - column / 2, ringRoom + 17, column, 13), Qt::AlignCenter, day.letter);
        }
    }

private:
    StreakStatus m_streak;
    CorvanePalette m_palette;
};

// A command row: title, and the shortcut label at the right; hover fill; 34 high.
class MenuRow : public QWidget {
public:
    MenuRow(const MenuPopoverText::CommandRow& row, const CorvanePalette& palette,
            std::function<void()> action, QWidget* parent)
        : QWidget(parent), m_row(row), m_palette(palette), m_action(std::move(action)) {
        setFixedHeight(34);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(row.title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillPath(continuousRoundedRect(rect(), 8), toQColor(m_palette.hoverFill));
        const QRectF text = QRectF(rect()).adjusted(10, 0, -10, 0);
        p.setFont(CorvaneType::font(13));
        p.setPen(toQColor(m_row.isMuted ? m_palette.textLabel : m_palette.textPrimary));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_row.title);
        p.setFont(CorvaneType::font(12));
        p.setPen(toQColor(m_palette.textLabel));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, m_row.shortcutLabel);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the row, so a press can still be cancelled by dragging
        // away before letting go.
        if (rect().contains(e->position().toPoint()))
            m_action();
    }

private:
    MenuPopoverText::CommandRow m_row;
    CorvanePalette m_palette;
    std::function<void()> m_action;
};

// The label of the language menu: the target language's name and an up-down chevron.
class LanguageLabel : public QWidget {
public:
    LanguageLabel(AppSettings& settings, const CorvanePalette& palette, QWidget* parent)
        : QWidget(parent), m_settings(settings), m_palette(palette) {
        const QFontMetrics metrics(CorvaneType::font(13, QFont::DemiBold));
        // The width fits the longest language name, not the current one, so the label keeps its
        // size whichever language is chosen.
        int widest = 0;
        for (Language l : allCases<Language>())
            widest = std::max(widest, metrics.horizontalAdvance(displayName(l)));
        m_size = QSize(widest + 4 + int(SymbolIcon::side(9)) + 2, 24);
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = toQColor(m_palette.accentTintText);
        const QFont font = CorvaneType::font(13, QFont::DemiBold);
        p.setFont(font);
        p.setPen(colour);
        const QString name = displayName(m_settings.targetLanguage());
        const double chevron = SymbolIcon::side(9);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(name);
        // Lays the parts out from the right edge: the chevron, a gap of 4, then the name. A short
        // name thus leaves its spare room on the left and the chevron stays in place.
        const double left = width() - chevron - 4 - textWidth;
        p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        SymbolIcon::paint(p, u"chevron.up.chevron.down", QPointF(width() - chevron / 2, height() / 2.0), 9,
                          QFont::Bold, colour);
    }

private:
    // Held by reference and read at each paint, so the settings must outlive this label.
    AppSettings& m_settings;
    CorvanePalette m_palette;
    QSize m_size;
};

// The common look of both banner buttons; only the title differs.
ActionButtonSpec bannerButton(const QString& title) {
    ActionButtonSpec spec;
    spec.title = title;
    spec.height = 32;
    spec.radius = 12;
    spec.fontSize = 12;
    spec.weight = QFont::DemiBold;
    spec.horizontalPadding = 12;
    spec.hasShadow = false;
    return spec;
}

} // namespace

MenuPopoverView::MenuPopoverView(AppSettings& settings, MenuActions actions, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_actions(std::move(actions)) {
    // Gives the first build a palette to work with, as it runs below before any caller can set an
    // environment.
    m_environment.palette = CorvanePalette::givre();
    setFixedWidth(fixedWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(0);
    connect(&m_settings, &AppSettings::targetLanguageChanged, this, &MenuPopoverView::refresh);
    connect(&m_settings, &AppSettings::nativeLanguageChanged, this, &MenuPopoverView::refresh);
    // The shortcuts belong to the view and not to the content, so they are made once and survive a
    // refresh. Making them again in build would leave several on the same keys, and Qt does not
    // activate a shortcut that is ambiguous.
    for (const auto& row : MenuPopoverText::commandRows()) {
        auto* shortcut = new QShortcut(row.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const auto action = row.action;
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            switch (action) {
            case MenuPopoverText::CommandRow::Action::openProgress:
                m_actions.openProgress();
                break;
            case MenuPopoverText::CommandRow::Action::openSettings:
                m_actions.openSettings();
                break;
            case MenuPopoverText::CommandRow::Action::quit:
                m_actions.quit();
                break;
            }
        });
    }
    build();
}

void MenuPopoverView::setSnapshot(const ProgressSnapshot& snapshot) {
    // A rebuild makes new gauges, which grow from empty again when shown, so an unchanged snapshot
    // must not cause one.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    refresh();
}

void MenuPopoverView::setUpdateReminder(const std::optional<QString>& version) {
    if (version == m_updateVersion)
        return;
    m_updateVersion = version;
    refresh();
}

void MenuPopoverView::setEnvironment(const ThemeEnvironment& environment) {
    // There is no comparison here, unlike in the two setters above: each call rebuilds the
    // content.
    m_environment = environment;
    refresh();
}

bool MenuPopoverView::showsStartButton() const {
    return !m_snapshot.dueCards.isEmpty();
}

bool MenuPopoverView::showsUpdateBanner() const {
    return m_updateVersion.has_value();
}

QString MenuPopoverView::streakText() const {
    return QString::number(m_snapshot.streak.current) + QLatin1Char(' ') +
           MenuPopoverText::streakLabel(m_snapshot.streak.current);
}

QString MenuPopoverView::goalAccessibleName() const {
    return MenuPopoverText::goalAccessibleName(m_snapshot.todayCount, m_snapshot.dailyGoal);
}

double MenuPopoverView::ringFraction() const {
    return MenuPopoverText::ringFraction(m_snapshot.todayCount, m_snapshot.dailyGoal);
}

void MenuPopoverView::refresh() {
    // The content is small and changes rarely (a new snapshot, a language): rebuilt whole. The old one
    // goes later: the language menu that asked for this may still be on the stack.
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden at once; a layout skips
        // hidden widgets, and adjustSize below then measures the new content alone.
        m_content->hide();
        m_content->deleteLater();
    }
    build();
    adjustSize();
}

// Makes the whole content from the current state, top to bottom, and adds it to the outer column.
// It does not remove earlier content, so after the first time it has to be reached through
// refresh.
void MenuPopoverView::build() {
    const CorvanePalette& palette = m_environment.palette;
    m_content = new ThemedWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: streak tile and goal tile sharing the width.
    auto* header = new QWidget(m_content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(2, 0, 2, 0);
    headerRow->setSpacing(8);

    auto* streak = new Tile(palette, header);
    auto* streakColumn = new QVBoxLayout(streak);
    streakColumn->setContentsMargins(12, 12, 12, 12);
    // The strip already holds 3 of empty room above its dots, so the layout adds only 7 to reach
    // the wanted 10.
    streakColumn->setSpacing(10 - int(WeekStrip::ringRoom)); // 10 above the dots
    auto* streakLine = new QHBoxLayout;
    streakLine->setSpacing(6);
    auto* flame = new FlameIcon(18, streak);
    flame->setEnvironment(m_environment);
    streakLine->addWidget(flame);
    streakLine->addWidget(
        label(QString::number(m_snapshot.streak.current), 20, QFont::Bold, palette.textPrimary, streak));
    // Takes the stretch of the line, so this text gives way when space runs short while the flame
    // and the number keep their size.
    streakLine->addWidget(new ShrinkingLabel(MenuPopoverText::streakLabel(m_snapshot.streak.current), 12,
                                             palette.textMuted, streak),
                          1);
    streakColumn->addLayout(streakLine);
    streakColumn->addWidget(new WeekStrip(m_snapshot.streak, palette, streak));
    streak->setAccessibleName(streakText());
    headerRow->addWidget(streak, 1);

    auto* goal = new Tile(palette, header);
    auto* goalRow = new QHBoxLayout(goal);
    goalRow->setContentsMargins(12, 12, 12, 12);
    goalRow->setSpacing(10);
    auto* ring = new ProgressRing(5, palette.success, goal);
    ring->setEnvironment(m_environment);
    ring->setFixedSize(40, 40);
    // The ring is not visible yet, so this only stores the value; the growth starts when the
    // popover shows it, on the clock handed over just above.
    ring->setFraction(ringFraction());
    goalRow->addWidget(ring);
    auto* goalText = new QVBoxLayout;
    goalText->setSpacing(0);
    auto* count = new QLabel(goal);
    count->setTextFormat(Qt::RichText);
    // Two spans let one label mix sizes and colours, as in a large "3" before a small "/5". Each
    // arg call fills the lowest marker left, in both places for the family in %1, so the calls
    // have to stay in the order of the numbers.
    count->setText(
        QStringLiteral(
            "<span style=\"font-family:'%1'; font-size:%2pt; font-weight:700; color:%3\">%4</span>"
            "<span style=\"font-family:'%1'; font-size:%5pt; font-weight:600; color:%6\">/%7</span>")
            .arg(QLatin1String(CorvaneType::systemFamily))
            .arg(CorvaneType::font(20).pointSizeF())
            .arg(toQColor(palette.textPrimary).name(QColor::HexArgb))
            .arg(m_snapshot.todayCount)
            .arg(CorvaneType::font(13).pointSizeF())
            .arg(toQColor(palette.textMuted).name(QColor::HexArgb))
            .arg(m_snapshot.dailyGoal));
    goalText->addWidget(count);
    auto* caption = label(MenuPopoverText::goalCaption(), 12, QFont::Normal, palette.textMuted, goal);
    caption->setWordWrap(true);
    goalText->addWidget(caption);
    goalRow->addLayout(goalText, 1);
    goal->setAccessibleName(goalAccessibleName());
    headerRow->addWidget(goal, 1);
    popIn(header, 1);
    column->addWidget(header);

    // Review banner, always there; the button only with cards due. Update banner only with a reminder.
    const auto addBanner = [&](QWidget* plate, const QString& title, const QString& detail,
                               std::optional<QString> button, std::function<void()> action) {
        // The plate's own layout margins pad its content, so the space around the plate needs this
        // outer widget. It also makes the gap and the plate pop in as one.
        auto* holder = new QWidget(m_content);
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(2, 8, 2, 0);
        // Callers create the plate without a parent; from here on the holder owns it, and it goes
        // away with the rest of the content.
        plate->setParent(holder);
        auto* row = new QHBoxLayout(plate);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(label(title, 13, QFont::Bold, palette.textPrimary, plate));
        auto* second = label(detail, 12, QFont::Normal, palette.textSecondary, plate);
        second->setWordWrap(true);
        text->addWidget(second);
        row->addLayout(text, 1);
        // Without a button title the action is left unconnected, so passing one along does no
        // harm.
        if (button) {
            auto* primary = new PrimaryActionButton(bannerButton(*button), plate);
            connect(primary, &QAbstractButton::clicked, this, std::move(action));
            row->addWidget(primary);
        }
        margins->addWidget(plate);
        popIn(holder, 2);
        column->addWidget(holder);
    };
    // The summary is shown even when no card is due; in that case only the button is missing.
    addBanner(new ReviewBanner(nullptr), MenuPopoverText::reviewTitle(), m_snapshot.reviewSummary(),
              showsStartButton() ? std::optional(MenuPopoverText::startReview()) : std::nullopt,
              [this] { m_actions.startReview(); });
    if (m_updateVersion)
        addBanner(new Tile(palette, nullptr), MenuPopoverText::updateTitle(),
                  MenuPopoverText::updateVersion(*m_updateVersion), MenuPopoverText::installUpdate(),
                  [this] { m_actions.installUpdate(); });

    auto* divider = new QWidget(m_content);
    // 8 above the line, 1 for the line and 6 below it, 15 in all.
    divider->setFixedHeight(8 + 1 + 6);
    auto* dividerLine = new QFrame(divider);
    // Placed by hand, as the divider has no layout. The width is the view's, less the outer
    // margins of 8 on each side and an indent of 10 at both ends.
    dividerLine->setGeometry(10, 8, fixedWidth - 16 - 20, 1);
    // Without this the frame would not fill itself with the Window colour set below, and the line
    // would not show.
    dividerLine->setAutoFillBackground(true);
    QPalette linePalette = dividerLine->palette();
    linePalette.setColor(QPalette::Window, toQColor(palette.separator));
    dividerLine->setPalette(linePalette);
    column->addWidget(divider);

    auto* commands = new QWidget(m_content);
    auto* commandColumn = new QVBoxLayout(commands);
    commandColumn->setContentsMargins(2, 0, 2, 2);
    commandColumn->setSpacing(2);
    auto* language = new QWidget(commands);
    language->setFixedHeight(34);
    auto* languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(10, 0, 10, 0);
    languageRow->addWidget(
        label(MenuPopoverText::languageTitle(), 13, QFont::Normal, palette.textPrimary, language));
    languageRow->addStretch(1);
    auto* languageMenu = new CorvaneMenu(new LanguageLabel(m_settings, palette, nullptr), language);
    languageMenu->setAccessibleName(MenuPopoverText::languageTitle());
    // The choices depend on the native language, which is why a change of that setting also
    // triggers a refresh.
    for (Language choice : MenuPopoverText::targetChoices(m_settings.nativeLanguage()))
        languageMenu->menu()->addAction(displayName(choice), this,
                                        [this, choice] { m_settings.setTargetLanguage(choice); });
    languageRow->addWidget(languageMenu);
    commandColumn->addWidget(language);
    for (const auto& row : MenuPopoverText::commandRows()) {
        std::function<void()> action;
        // Mirrors the switch in the constructor that serves the shortcuts; a new command needs a
        // case in both, or its row and its keys would behave differently. The lambdas look up
        // m_actions when they run.
        switch (row.action) {
        case MenuPopoverText::CommandRow::Action::openProgress:
            action = [this] { m_actions.openProgress(); };
            break;
        case MenuPopoverText::CommandRow::Action::openSettings:
            action = [this] { m_actions.openSettings(); };
            break;
        case MenuPopoverText::CommandRow::Action::quit:
            action = [this] { m_actions.quit(); };
            break;
        }
        commandColumn->addWidget(new MenuRow(row, palette, action, commands));
    }
    popIn(commands, 3);
    column->addWidget(commands);
    m_column->addWidget(m_content);
    setThemeEnvironment(m_content, m_environment);
    // A child added to a parent that is already visible starts hidden. Without this call the
    // adjustSize in refresh would measure an empty column.
    m_content->show();
}

QSize MenuPopoverView::sizeHint() const {
    // The wrapped captions grow taller as they get narrower, so the height has to be asked for at
    // the fixed width; the plain hint could assume another width and come out wrong.
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(fixedWidth)
                                                     : m_column->totalSizeHint().height();
    return {fixedWidth, height};
}

void MenuPopoverView::setPaintsSurface(bool paints) {
    if (paints == m_paintsSurface)
        return;
    m_paintsSurface = paints;
    update();
}

void MenuPopoverView::paintEvent(QPaintEvent*) {
    // With the surface turned off the view draws no background or border of its own, and only its
    // child widgets appear.
    if (!m_paintsSurface)
        return;
    // The popover's own surface; the window around it decides whether it may be translucent.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassStyle style{cornerRadius, 0, 0, std::nullopt};
    const auto backdrop = GlassSurface::backdrop(m_environment, testAttribute(Qt::WA_TranslucentBackground));
    GlassSurface::paintBackground(p, rect(), style, m_environment.palette, backdrop);
    // Drawn after the background, which would otherwise cover the edge.
    GlassSurface::paintBorder(p, rect(), style, m_environment.palette);
}

} // namespace corvane
