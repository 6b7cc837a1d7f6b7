#include "menubar/MenuPopoverView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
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
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        double size = m_size;
        QFont font = CorvaneType::font(size);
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

// One dot and letter per day of the week; today ringed. Hidden from accessibility.
class WeekStrip : public QWidget {
public:
    WeekStrip(const StreakStatus& streak, const CorvanePalette& palette, QWidget* parent)
        : QWidget(parent), m_streak(streak), m_palette(palette) {
        setFixedHeight(14 + 3 + 13);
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
        const double column = (width() - spacing * (n - 1)) / n;
        p.setFont(CorvaneType::font(10, QFont::DemiBold));
        for (int i = 0; i < n; ++i) {
            const auto& day = m_streak.week[i];
            const double cx = i * (column + spacing) + column / 2;
            const QRectF dot(cx - 7, 0, 14, 14);
            if (day.isDone)
                p.setBrush(diagonalGradient(m_palette.streakGradient, dot));
            else
                p.setBrush(toQColor(m_palette.trackFill));
            p.setPen(Qt::NoPen);
            p.drawEllipse(dot);
            if (day.isToday) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(toQColor(m_palette.streakGradient.value(1, m_palette.accent)), 1.5));
                p.drawEllipse(dot.adjusted(-3 + 0.75, -3 + 0.75, 3 - 0.75, 3 - 0.75));
            }
            p.setPen(toQColor(m_palette.textLabel));
            p.drawText(QRectF(cx - column / 2, 17, column, 13), Qt::AlignCenter, day.letter);
        }
    }

private:
    StreakStatus m_streak;
    CorvanePalette m_palette;
};

// The filled call to action of the banners: vertical primary gradient, 32 high, radius 12, 12 pt
// semibold title, 12 pt side padding, no shadow.
class BannerButton : public QWidget {
public:
    BannerButton(const QString& title, const CorvanePalette& palette, std::function<void()> action,
                 QWidget* parent)
        : QWidget(parent), m_title(title), m_palette(palette), m_action(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(title);
        const int textWidth = QFontMetrics(CorvaneType::font(12, QFont::DemiBold)).horizontalAdvance(title);
        setFixedSize(textWidth + 24, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(rect(), 12),
                   verticalGradient(m_palette.primaryButtonGradient, rect()));
        p.setFont(CorvaneType::font(12, QFont::DemiBold));
        p.setPen(toQColor(m_palette.primaryButtonText));
        p.drawText(rect(), Qt::AlignCenter, m_title);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()))
            m_action();
    }

private:
    QString m_title;
    CorvanePalette m_palette;
    std::function<void()> m_action;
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
        if (rect().contains(e->position().toPoint()))
            m_action();
    }

private:
    MenuPopoverText::CommandRow m_row;
    CorvanePalette m_palette;
    std::function<void()> m_action;
};

// The target language's name and an up-down chevron, opening the list of languages.
class LanguageButton : public QWidget {
public:
    LanguageButton(AppSettings& settings, const CorvanePalette& palette, QWidget* parent)
        : QWidget(parent), m_settings(settings), m_palette(palette) {
        setAccessibleName(MenuPopoverText::languageTitle());
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics metrics(CorvaneType::font(13, QFont::DemiBold));
        int widest = 0;
        for (Language l : allCases<Language>())
            widest = std::max(widest, metrics.horizontalAdvance(displayName(l)));
        setFixedSize(widest + 4 + int(SymbolIcon::side(9)) + 2, 24);
    }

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
        const double left = width() - chevron - 4 - textWidth;
        p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        SymbolIcon::paint(p, u"chevron.up.chevron.down", QPointF(width() - chevron / 2, height() / 2.0), 9,
                          QFont::Bold, colour);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        QMenu menu(this);
        for (Language language : MenuPopoverText::targetChoices(m_settings.nativeLanguage()))
            menu.addAction(displayName(language),
                           [this, language] { m_settings.setTargetLanguage(language); });
        menu.exec(mapToGlobal(QPoint(0, height())));
    }

private:
    AppSettings& m_settings;
    CorvanePalette m_palette;
};

} // namespace

MenuPopoverView::MenuPopoverView(AppSettings& settings, MenuActions actions, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_actions(std::move(actions)) {
    m_environment.palette = CorvanePalette::givre();
    setFixedWidth(fixedWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(0);
    connect(&m_settings, &AppSettings::targetLanguageChanged, this, &MenuPopoverView::refresh);
    connect(&m_settings, &AppSettings::nativeLanguageChanged, this, &MenuPopoverView::refresh);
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
        m_content->hide();
        m_content->deleteLater();
    }
    build();
    adjustSize();
}

void MenuPopoverView::build() {
    const CorvanePalette& palette = m_environment.palette;
    m_content = new QWidget(this);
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
    streakColumn->setSpacing(10);
    auto* streakLine = new QHBoxLayout;
    streakLine->setSpacing(6);
    auto* flame = new FlameIcon(18, streak);
    flame->setEnvironment(m_environment);
    streakLine->addWidget(flame);
    streakLine->addWidget(
        label(QString::number(m_snapshot.streak.current), 20, QFont::Bold, palette.textPrimary, streak));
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
    ring->setFraction(ringFraction());
    goalRow->addWidget(ring);
    auto* goalText = new QVBoxLayout;
    goalText->setSpacing(0);
    auto* count = new QLabel(goal);
    count->setTextFormat(Qt::RichText);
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
    column->addWidget(header);

    // Review banner, always there; the button only with cards due.
    auto* reviewHolder = new QWidget(m_content);
    auto* reviewMargins = new QVBoxLayout(reviewHolder);
    reviewMargins->setContentsMargins(2, 8, 2, 0);
    auto* review = new ReviewBanner(reviewHolder);
    auto* reviewRow = new QHBoxLayout(review);
    reviewRow->setContentsMargins(12, 12, 12, 12);
    reviewRow->setSpacing(10);
    auto* reviewText = new QVBoxLayout;
    reviewText->setSpacing(2);
    reviewText->addWidget(
        label(MenuPopoverText::reviewTitle(), 13, QFont::Bold, palette.textPrimary, review));
    auto* summary = label(m_snapshot.reviewSummary(), 12, QFont::Normal, palette.textSecondary, review);
    summary->setWordWrap(true);
    reviewText->addWidget(summary);
    reviewRow->addLayout(reviewText, 1);
    if (showsStartButton())
        reviewRow->addWidget(new BannerButton(
            MenuPopoverText::startReview(), palette, [this] { m_actions.startReview(); }, review));
    reviewMargins->addWidget(review);
    column->addWidget(reviewHolder);

    if (m_updateVersion) {
        auto* updateHolder = new QWidget(m_content);
        auto* updateMargins = new QVBoxLayout(updateHolder);
        updateMargins->setContentsMargins(2, 8, 2, 0);
        auto* update = new Tile(palette, updateHolder);
        auto* updateRow = new QHBoxLayout(update);
        updateRow->setContentsMargins(12, 12, 12, 12);
        updateRow->setSpacing(10);
        auto* updateText = new QVBoxLayout;
        updateText->setSpacing(2);
        updateText->addWidget(
            label(MenuPopoverText::updateTitle(), 13, QFont::Bold, palette.textPrimary, update));
        updateText->addWidget(label(MenuPopoverText::updateVersion(*m_updateVersion), 12, QFont::Normal,
                                    palette.textSecondary, update));
        updateRow->addLayout(updateText, 1);
        updateRow->addWidget(new BannerButton(
            MenuPopoverText::installUpdate(), palette, [this] { m_actions.installUpdate(); }, update));
        updateMargins->addWidget(update);
        column->addWidget(updateHolder);
    }

    auto* divider = new QWidget(m_content);
    divider->setFixedHeight(8 + 1 + 6);
    auto* dividerLine = new QFrame(divider);
    dividerLine->setGeometry(10, 8, fixedWidth - 16 - 20, 1);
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
    languageRow->addWidget(new LanguageButton(m_settings, palette, language));
    commandColumn->addWidget(language);
    for (const auto& row : MenuPopoverText::commandRows()) {
        std::function<void()> action;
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
    column->addWidget(commands);
    m_column->addWidget(m_content);
    m_content->show();
}

void MenuPopoverView::paintEvent(QPaintEvent*) {
    // The popover's own surface; the window around it decides whether it may be translucent.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const RGBA fill = m_environment.palette.glassFill.composited(m_environment.palette.referenceBackdrop());
    p.fillPath(continuousRoundedRect(rect(), 14), toQColor(fill));
    p.setPen(QPen(toQColor(m_environment.palette.glassStrokeDim), 1));
    p.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
}

} // namespace corvane
