/*
 * Lays out the settings window: a sidebar with search, section buttons and a version footer,
 * beside a scrolling pane that is rebuilt for each section. The route holds the current section,
 * and changes go through it: a button click or a query calls setSection(), and the sectionChanged
 * signal then runs refreshSidebar() and showSection(). The theme environment is handed down to the
 * widgets, with its motion flag kept in step with the settings and the desktop. In a static render
 * the search field is a plain label and panes change without animation.
 */
#include "settings/SettingsView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/LogoTileView.h"
#include "settings/GeneralPane.h"
#include "settings/LanguagesPane.h"
#include "settings/LearningPane.h"
#include "settings/SectionTransition.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsSearch.h"
#include "settings/ShortcutsPane.h"
#include "shell/DesktopAppearance.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {
namespace {

const CorvanePalette& light() {
    return CorvanePalette::givre();
}

// The sidebar's card: translucent white, a soft shadow below, a bright inner edge.
class SidebarCard : public QWidget {
public:
    SidebarCard() { setFixedWidth(220); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        painter.fillPath(continuousRoundedRect(r, 18), toQColor(RGBA::white.opacity(0.55)));
        strokeInside(painter, r, 18, toQColor(RGBA::white.opacity(0.9)));
    }
};

// A rounded fill behind a row of the sidebar (search field, footer).
class FilledRow : public QWidget {
public:
    FilledRow(RGBA fill, qreal radius) : m_fill(fill), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), m_radius), toQColor(m_fill));
    }

private:
    RGBA m_fill;
    qreal m_radius;
};

// An icon with a fixed square frame, for use in a layout. The frame is 1.3 times the symbol size,
// rounded up: 12 gives 15.6, so 16.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, double size, QFont::Weight weight, RGBA colour)
        : m_name(std::move(name)), m_size(size), m_weight(weight), m_colour(colour) {
        setFixedSize(int(std::ceil(size * 1.3)), int(std::ceil(size * 1.3)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, m_name, QRectF(rect()).center(), m_size, m_weight, toQColor(m_colour));
    }

private:
    QString m_name;
    double m_size;
    QFont::Weight m_weight;
    RGBA m_colour;
};

} // namespace

// ---- NavButton

NavButton::NavButton(SettingsSection section, QWidget* parent) : QAbstractButton(parent), m_section(section) {
    setText(SettingsSearch::info(section).title);
    setAccessibleName(text());
    setFont(CorvaneType::font(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(34);
    setCursor(Qt::PointingHandCursor);
    // Publishes the unselected state now, since setSelected(false) returns early on a new button
    // and would not do it.
    setAccessibleSelected(this, false);
}

void NavButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleSelected(this, selected);
    update();
}

QSize NavButton::sizeHint() const {
    return {200, 34};
}

void NavButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void NavButton::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void NavButton::paintEvent(QPaintEvent*) {
    // [tile 22] 10 [title .......]   padded 10 left and right, 34 high
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_selected)
        painter.fillPath(continuousRoundedRect(r, 10), toQColor(CorvaneWindowPalette::navSelectedFill));
    else if (m_hovered)
        painter.fillPath(continuousRoundedRect(r, 10), toQColor(light().hoverFill));
    const SettingsSectionInfo& info = SettingsSearch::info(m_section);
    const QRectF tile(10, (r.height() - 22) / 2, 22, 22);
    painter.fillPath(continuousRoundedRect(tile, 6), toQColor(info.tint));
    SymbolIcon::paint(painter, info.symbol, tile.center(), 11, QFont::Bold, Qt::white);
    QFont font = this->font();
    // 42 is padding, tile and gap (10 + 22 + 10), and 52 adds the right padding; a 200 wide button
    // leaves 148 for the title.
    const QRectF textRect(42, 0, r.width() - 52, r.height());
    // Shrinks down to 85 % before it is cut.
    for (double size = 13; size >= 13 * 0.85 - 0.01; size -= 0.5) {
        // Tries 13, 12.5, 12 and 11.5; the next step, 11, is below the limit of 11.05, which has
        // 0.01 of slack for rounding. A title that still doesn't fit keeps 11.5 and is elided when
        // drawn.
        font = CorvaneType::font(size, QFont::Medium);
        if (QFontMetricsF(font).horizontalAdvance(info.title) <= textRect.width())
            break;
    }
    painter.setFont(font);
    painter.setPen(toQColor(m_selected ? CorvaneWindowPalette::navSelectedText : light().textBody));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(info.title, Qt::ElideRight, textRect.width()));
}

// ---- SettingsView

SettingsView::SettingsView(Inputs inputs, bool usesStaticBackdrop, QWidget* parent)
    : ThemedWidget(parent), m_inputs(std::move(inputs)), m_static(usesStaticBackdrop) {
    ThemeEnvironment environment;
    environment.palette = light();
    environment.usesStaticBackdrop = usesStaticBackdrop;
    environment.reducesMotion = reducesMotion(m_inputs.settings, m_inputs.appearance);
    // Set early because showSection() reads it through environment() further down;
    // setThemeEnvironment() at the end hands it on once the sidebar and the first pane exist.
    setEnvironment(environment);
    // The default has to be in place before showSection(), which may pass confirmRemoval to a
    // pane. A function given by the caller is kept.
    if (!m_inputs.confirmRemoval)
        m_inputs.confirmRemoval = [this](const QString& size) { return confirmModelRemoval(size, this); };

    setFixedSize(size);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    m_sidebar = buildSidebar();
    layout->addWidget(m_sidebar);

    m_paneHolder = new QWidget;
    m_paneLayout = new QVBoxLayout(m_paneHolder);
    m_paneLayout->setContentsMargins(22, 18, 22, 18);
    m_paneLayout->setSpacing(18);
    // Stays the last item: showSection() inserts its stack at index 0, so the stretch takes the
    // spare height below and keeps short panes at the top.
    m_paneLayout->addStretch(1);
    // Scrolls in the window; a still render shows the top of the pane, cut at the window's edge.
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_paneHolder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns this property on; left on, the holder would paint
    // over the window's backdrop.
    m_paneHolder->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Changes of section arrive here whether they come from a click, a search or code outside the
    // view, so neither setQuery() nor the buttons call showSection() themselves.
    connect(&m_inputs.route, &SettingsRoute::sectionChanged, this, [this] {
        refreshSidebar();
        showSection();
    });
    const auto followMotion = [this] {
        ThemeEnvironment changed = this->environment();
        changed.reducesMotion = reducesMotion(m_inputs.settings, m_inputs.appearance);
        setThemeEnvironment(this, changed);
    };
    connect(&m_inputs.settings, &AppSettings::animationLevelChanged, this, followMotion);
    if (m_inputs.appearance)
        connect(m_inputs.appearance, &DesktopAppearance::changed, this, followMotion);
    // The route has sent no signal to this view yet, so the first display is started by hand.
    refreshSidebar();
    showSection();
    setThemeEnvironment(this, environment);
}

// Also fills m_buttons, m_noMatch and, unless static, m_search, so it must run before
// refreshSidebar(), and only once.
QWidget* SettingsView::buildSidebar() {
    auto* card = new SidebarCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(2);
    column->addSpacing(28);

    auto* search = new FilledRow(light().hoverFill, 9);
    search->setFixedHeight(30);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), 12, QFont::DemiBold, light().textLabel));
    // m_search is not created in a static render, which is why setQuery() tests it.
    if (m_static) {
        searchRow->addWidget(
            settingsLabel(QStringLiteral("Rechercher"), 13, QFont::Normal, light().textLabel));
        searchRow->addStretch(1);
    } else {
        m_search = new QLineEdit;
        m_search->setPlaceholderText(QStringLiteral("Rechercher"));
        m_search->setAccessibleName(QStringLiteral("Rechercher dans les réglages"));
        m_search->setFrame(false);
        m_search->setFont(CorvaneType::font(13));
        QPalette p = m_search->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, toQColor(light().textPrimary));
        p.setColor(QPalette::PlaceholderText, toQColor(light().textLabel));
        m_search->setPalette(p);
        connect(m_search, &QLineEdit::textChanged, this, &SettingsView::setQuery);
        searchRow->addWidget(m_search, 1);
    }
    column->addWidget(search);
    column->addSpacing(10);

    for (SettingsSection section : allCases<SettingsSection>()) {
        auto* button = new NavButton(section);
        connect(button, &QAbstractButton::clicked, this,
                [this, section] { m_inputs.route.setSection(section); });
        column->addWidget(button);
        m_buttons.append(button);
    }
    m_noMatch =
        settingsLabel(QStringLiteral("Aucun réglage ne correspond."), 12, QFont::Normal, light().textLabel);
    m_noMatch->setContentsMargins(10, 10, 10, 10);
    column->addWidget(m_noMatch);
    column->addStretch(1);

    auto* footer = new FilledRow(RGBA::white.opacity(0.55), 12);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 10, 10, 10);
    footerRow->setSpacing(10);
    footerRow->addWidget(new LogoTileView(30));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(settingsLabel(QStringLiteral("Corvane"), 13, QFont::DemiBold, light().textPrimary));
    names->addWidget(
        settingsLabel(QStringLiteral("Version ") + m_inputs.version, 11, QFont::Normal, light().textLabel));
    footerRow->addLayout(names);
    footerRow->addStretch(1);
    column->addWidget(footer);
    return card;
}

void SettingsView::setQuery(const QString& query) {
    if (query == m_query)
        return;
    // Stored before setText(), whose textChanged signal calls back into this method and then stops
    // at the equality test above. When the user typed the text the field already has it, so
    // setText() is skipped and the cursor isn't disturbed.
    m_query = query;
    if (m_search && m_search->text() != query)
        m_search->setText(query);
    const QList<SettingsSection> visible = SettingsSearch::visibleSections(m_query);
    refreshSidebar();
    // Moves only when the current section is filtered out and another one matches. Clearing the
    // query afterwards doesn't bring back the earlier section.
    if (const auto next = SettingsSearch::sectionAfterQueryChange(visible, m_inputs.route.section()))
        m_inputs.route.setSection(*next);
}

QList<NavButton*> SettingsView::visibleButtons() const {
    QList<NavButton*> shown;
    // isHidden() reads the button's own flag; isVisible() would be false for all of them until the
    // window is shown.
    for (NavButton* button : m_buttons)
        if (!button->isHidden())
            shown.append(button);
    return shown;
}

void SettingsView::refreshSidebar() {
    const QList<SettingsSection> visible = SettingsSearch::visibleSections(m_query);
    for (NavButton* button : m_buttons) {
        button->setVisible(visible.contains(button->section()));
        button->setSelected(button->section() == m_inputs.route.section());
    }
    m_noMatch->setVisible(visible.isEmpty());
}

// Makes a new pane without a parent; the column in showSection() adopts it. There is no default
// case, so a compiler can warn about a section that isn't handled, and the model pane is returned
// after the switch so that every path returns a widget.
QWidget* SettingsView::makePane(SettingsSection section) {
    AppSettings& settings = m_inputs.settings;
    switch (section) {
    case SettingsSection::general:
        return new GeneralPane(settings, m_inputs.updates, m_inputs.version,
                               m_inputs.actions.checkForUpdates);
    case SettingsSection::shortcuts:
        return new ShortcutsPane(settings, m_static ? nullptr : m_inputs.shortcuts, m_inputs.seesRightClicks);
    case SettingsSection::languages:
        return new LanguagesPane(settings);
    case SettingsSection::learning:
        return new LearningPane(settings);
    case SettingsSection::model:
        break;
    }
    return new ModelPane(settings, m_inputs.catalog, m_inputs.journal, m_inputs.actions,
                         m_inputs.confirmRemoval);
}

// Rebuilds the title and the pane on each call, even for the same section, so m_stack, m_paneTitle
// and m_pane point to new widgets afterwards and older pointers to them must not be kept.
void SettingsView::showSection() {
    const SettingsSection section = m_inputs.route.section();
    const ThemeEnvironment& env = environment();
    // False during the constructor, as the view isn't visible yet, so the first pane appears at
    // once.
    const bool animates = !env.reducesMotion && !env.usesStaticBackdrop && env.clock && isVisible();
    if (m_stack) {
        if (animates) {
            // Its own drawing only: the window's backdrop shows through while it fades.
            QPixmap picture(m_stack->size() * devicePixelRatioF());
            // The pixmap has one pixel per device pixel, and the ratio maps it back to logical
            // size: a 600 by 400 stack at ratio 2 makes a 1200 by 800 pixmap that still draws at
            // 600 by 400.
            picture.setDevicePixelRatio(devicePixelRatioF());
            picture.fill(Qt::transparent);
            m_stack->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            // Done before the stack is removed, while its geometry still tells where the picture
            // belongs in the holder.
            new LeavingPane(picture, m_stack->geometry(), env.clock, m_paneHolder);
        }
        m_paneLayout->removeWidget(m_stack);
        m_stack->hide();
        // Deletion is put off because the change may come from a widget inside this very pane,
        // whose handler is still running.
        m_stack->setParent(nullptr);
        m_stack->deleteLater(); // a new pane drops the old one's state
    }
    // The section's title and its pane, one stack replaced as a whole.
    m_stack = new QWidget;
    auto* column = new QVBoxLayout(m_stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_paneTitle = settingsLabel(SettingsSearch::info(section).title, CorvaneType::windowTitle, QFont::Bold,
                                light().textPrimary, m_stack);
    column->addWidget(m_paneTitle);
    m_pane = makePane(section);
    column->addWidget(m_pane);
    m_paneLayout->insertWidget(0, m_stack);
    // These widgets are newer than the last time the environment was handed out, so it is passed
    // to them here.
    setThemeEnvironment(m_stack, env);
    if (animates)
        m_stack->setGraphicsEffect(new ArrivingPaneEffect(m_stack, env.clock));
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    WindowBackdrop::paint(painter, rect());
    // The sidebar's shadow falls outside its card, so the window draws it.
    GaussianShadow::paint(painter, m_sidebar->geometry(),
                          ShadowSpec{18, 14, QPointF(0, 8), toQColor(RGBA::hex(0x1C1C3C, 0.18)), true});
}

} // namespace corvane
