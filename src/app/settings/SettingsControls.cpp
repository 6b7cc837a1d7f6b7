/*
 * Builds and paints the widgets of a light-themed settings window: labels, a switch, text buttons,
 * key caps, a drop-down and grouped rows. The switch and the drop-down only emit a signal on a
 * user action; their owner then writes the value back through setOn() or setSelection(), which
 * updates what is shown. Rows hold texts and one control, and groups stack rows with dividers
 * between them. Widgets taken out are hidden, unparented and deleted later, so a signal handler
 * may replace the control that called it.
 */
#include "settings/SettingsControls.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMotion.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/SymbolIcon.h"
#include "designsystem/CorvaneMenu.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/WindowTimeline.h"
#include "kit/text/TextRules.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane {
namespace {

const CorvanePalette& light() {
    return CorvanePalette::givre();
}

// Starts from the widget's own palette so that its other roles stay as they were. QLabel draws
// with WindowText; Text gets the same colour for widgets that draw with that role.
void setTextColour(QWidget* widget, const RGBA& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    widget->setPalette(palette);
}

// The chevron beside a picker's title.
class Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent) : QWidget(parent) { setFixedSize(12, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, u"chevron.up.chevron.down", QRectF(rect()).center(), 9, QFont::DemiBold,
                          toQColor(light().textPrimary));
    }
};

// The closed picker: title and chevron on a white rounded rectangle.
class PickerFace : public QWidget {
public:
    // Writes the label it creates into `title`, a reference to the caller's pointer, so
    // SettingsPicker can change the text later without searching the face's children.
    explicit PickerFace(QLabel*& title) : QWidget(nullptr) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(6);
        title = settingsLabel(QString(), 13, QFont::Normal, light().textPrimary, this);
        layout->addWidget(title);
        layout->addWidget(new Chevron(this));
        setFixedHeight(26);
    }
    QSize sizeHint() const override { return {layout()->sizeHint().width(), 26}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        painter.fillPath(continuousRoundedRect(r, 7), Qt::white);
        strokeInside(painter, r, 7, toQColor(RGBA::hex(0x1C1C28, 0.12)));
    }
};

} // namespace

QLabel* settingsLabel(const QString& text, double pointSize, QFont::Weight weight, const RGBA& colour,
                      QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(CorvaneType::font(pointSize, weight));
    setTextColour(label, colour);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* paneNote(const QString& text, const RGBA& colour, double pointSize, QFont::Weight weight,
                 QWidget* parent) {
    QLabel* note = settingsLabel(text, pointSize, weight, colour, parent);
    note->setWordWrap(true);
    // The negative top margin takes back part of the pane's spacing: 18 - 10 leaves 8.
    note->setContentsMargins(4, -10, 4, 0);
    return note;
}

// takeAt() hands over the item but not its widget, so the two are released separately; it returns
// null once the layout is empty, which ends the loop. For a spacer or a nested layout widget() is
// null and only the item goes: widgets inside a nested layout keep their parent.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void WindowBackdrop::paint(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, toQColor(RGBA::hex(0xEEF1FB)));
    painter.fillRect(rect, toQColor(CorvaneWindowPalette::windowFill));
}

// ---- CorvaneToggle

CorvaneToggle::CorvaneToggle(const QString& label, const RGBA& onFill, const RGBA& offFill, QWidget* parent)
    : ThemedButton(parent), m_onFill(onFill), m_offFill(offFill) {
    setAccessibleName(label);
    // Checkable, so that screen readers announce a check box and its state; the state itself is the
    // bound value's, set through setOn(), never flipped by a click.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // nextCheckState() is empty, so a click leaves the check state equal to m_on and the request
    // is for its opposite.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!m_on); });
    // An assistive technology's toggle action sets the check state: asked of the binding like a click.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        // A change made by setOn() ends here, as m_on already has the new value. Another one is
        // undone first and then passed on as a request: with m_on false, a setChecked(true) from
        // outside goes back to false and emits toggleRequested(true).
        if (checked == m_on)
            return;
        {
            const QSignalBlocker quiet(this);
            setChecked(m_on);
        }
        Q_EMIT toggleRequested(checked);
    });
}

void CorvaneToggle::nextCheckState() {}

void CorvaneToggle::setOn(bool on) {
    if (on == m_on)
        return;
    // Stored before setChecked(), whose toggled signal is compared with m_on and would otherwise
    // come back as a user request.
    m_on = on;
    setChecked(on);
    const ThemeEnvironment& env = environment();
    // A switch that isn't visible jumps too, so a window opens with its knobs in place instead of
    // sliding.
    if (env.reducesMotion || env.usesStaticBackdrop || !isVisible())
        m_knob.setImmediately(on ? 1 : 0);
    else
        m_knob.animateTo(on ? 1 : 0, env.now(), MotionTiming::spring(Spring{0.35, 0.6}));
    update();
}

bool CorvaneToggle::hitButton(const QPoint& pos) const {
    return continuousRoundedRect(QRectF(rect()), 12).contains(pos);
}

void CorvaneToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const double now = environment().now();
    const double t = m_knob.value(now);
    // The spring can overshoot, so t may leave the range 0 to 1. The knob follows t as it is and
    // swings past its stop, while the colour mix uses the clamped copy to stay between the two
    // fills.
    const double blend = std::clamp(t, 0.0, 1.0);
    const QColor on = toQColor(m_onFill);
    const QColor off = toQColor(m_offFill);
    const QColor fill = QColor::fromRgbF(float(off.redF() + (on.redF() - off.redF()) * blend),
                                         float(off.greenF() + (on.greenF() - off.greenF()) * blend),
                                         float(off.blueF() + (on.blueF() - off.blueF()) * blend),
                                         float(off.alphaF() + (on.alphaF() - off.alphaF()) * blend));
    const QRectF track(0, 0, 42, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, 12, 12);
    // Travels 18: from x = 2 when off to x = 20 when on, where the right edge is at 40 and leaves
    // the same margin of 2 in the 42 wide track.
    const QRectF knob(2 + t * 18, 2, 20, 20);
    GaussianShadow::paint(painter, knob, ShadowSpec{10, 1.5, QPointF(0, 1), QColor(0, 0, 0, 64)});
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    // Each painted frame asks for the next while the spring moves, so the requests stop by
    // themselves once it has settled.
    if (m_knob.isAnimating(now))
        WindowTimeline::of(this)->requestFrame(this);
}

// ---- LinkButton

LinkButton::LinkButton(const QString& title, const RGBA& colour, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour) {
    setText(title);
    setFont(CorvaneType::font(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setTitle(const QString& title, const RGBA& colour) {
    m_colour = colour;
    setText(title);
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The 12 and 8 are the 6 and 4 paddings that paintEvent() takes off on both sides. toSize()
    // rounds to nearest, so the extra pixel keeps a title from being cut: an advance of 50.4 gives
    // 62.4, then 62, then 63, which leaves 51 for the text.
    return QSizeF(metrics.horizontalAdvance(text()) + 12, metrics.height() + 8).toSize() + QSize(1, 0);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(toQColor(m_colour));
    painter.drawText(QRectF(rect()).adjusted(6, 4, -6, -4), Qt::AlignCenter, text());
}

// ---- ShortcutCaps

ShortcutCaps::ShortcutCaps(const QStringList& keys, QWidget* parent) : QWidget(parent), m_keys(keys) {
    setAccessibleName(keys.join(QLatin1Char(' ')));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Serves both the size hint and the painting, so the font measured here must stay the one
// paintEvent() draws with.
QList<QRectF> ShortcutCaps::capRects() const {
    const QFontMetricsF metrics(CorvaneType::font(12, QFont::DemiBold));
    QList<QRectF> rects;
    qreal x = 0;
    for (const QString& key : m_keys) {
        const qreal minimum = text::graphemeCount(key) > 1 ? 64 : 26;
        // The minimum gives way to long names: an advance of 80 makes a cap 94 wide. Two narrow
        // single-character keys sit at x = 0 and x = 32.
        const qreal width = std::max(minimum, metrics.horizontalAdvance(key) + 14);
        rects.append(QRectF(x, 0, width, 26));
        x += width + 6;
    }
    return rects;
}

QSize ShortcutCaps::sizeHint() const {
    const QList<QRectF> rects = capRects();
    if (rects.isEmpty())
        return {0, 0};
    // Ends at the last cap's right edge, without the gap that capRects() adds after it: caps of 26
    // and 64 give 26 + 6 + 64 = 96.
    return QSize(int(std::ceil(rects.back().right())), 28); // the lip hangs 1.5 below
}

void ShortcutCaps::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(CorvaneType::font(12, QFont::DemiBold));
    const QList<QRectF> rects = capRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF cap = rects[i];
        painter.fillPath(continuousRoundedRect(cap.translated(0, 1.5), 7),
                         toQColor(RGBA::hex(0x1C1C28, 0.16)));
        painter.fillPath(continuousRoundedRect(cap, 7), Qt::white);
        strokeInside(painter, cap, 7, toQColor(RGBA::hex(0x1C1C28, 0.12)));
        painter.setPen(toQColor(light().textBody));
        painter.drawText(cap, Qt::AlignCenter, m_keys[i]);
    }
}

// ---- SettingsPicker

SettingsPicker::SettingsPicker(const QString& label, Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new CorvaneMenu(new PickerFace(m_title), this);
    m_menu->setAccessibleName(label);
    layout->addWidget(m_menu);
    // The actions are added in the order of m_options, and refresh() pairs the two lists by index.
    // A separator or another action put among them would shift the check marks.
    for (const auto& [value, title] : m_options) {
        QAction* action = m_menu->menu()->addAction(title);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, value = value] { Q_EMIT chosen(value); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

// Refreshes even when the value is unchanged, because Qt flips a checkable action's mark when it
// is triggered: choosing the current option again unticks it until this call restores it.
void SettingsPicker::setSelection(const QVariant& value) {
    m_selection = value;
    refresh();
}

QString SettingsPicker::shownTitle() const {
    for (const auto& [value, title] : m_options)
        if (value == m_selection)
            return title;
    return {};
}

void SettingsPicker::refresh() {
    m_title->setText(shownTitle());
    const QList<QAction*> actions = m_menu->menu()->actions();
    for (int i = 0; i < actions.size() && i < m_options.size(); ++i)
        actions[i]->setChecked(m_options[i].first == m_selection);
    // Comes after setText(), since the size depends on the title's width.
    setFixedSize(m_menu->label()->sizeHint());
}

// ---- SettingsRow, RowDivider, SettingsGroup

SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& hint, QWidget* control,
                         QWidget* parent)
    : QWidget(parent), m_control(control) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = settingsLabel(title, 13, QFont::Medium, light().textPrimary, this);
    m_hint = settingsLabel(hint.value_or(QString()), 12, QFont::Normal, light().textLabel, this);
    m_hint->setWordWrap(true);
    m_hint->setVisible(hint.has_value());
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    m_layout->addLayout(texts, 1);
    if (control)
        m_layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    setMinimumHeight(48);
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A wrapped hint needs its height for the width it got; the layout's minimum would cut it.
    if (!m_hint->isHidden() && m_hint->width() > 0) {
        // The comparison with the current minimum stops a loop, as a new minimum starts another
        // layout pass that can resize the row again.
        const int needed = m_hint->heightForWidth(m_hint->width());
        if (needed != m_hint->minimumHeight())
            m_hint->setMinimumHeight(needed);
    }
}

// A hint of nullopt hides the label, while an empty string leaves it visible and part of the
// layout.
void SettingsRow::setTexts(const QString& title, const std::optional<QString>& hint) {
    m_title->setText(title);
    m_hint->setText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
}

// The row owns its control: the former one is deleted, so callers must drop their pointer to it
// and must not pass the same control again. Null leaves the row without a control.
void SettingsRow::setControl(QWidget* control) {
    if (m_control) {
        m_layout->removeWidget(m_control);
        m_control->hide();
        m_control->setParent(nullptr); // gone from the row at once, deleted once its events are done
        m_control->deleteLater();
    }
    m_control = control;
    if (control)
        m_layout->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
}

RowDivider::RowDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(CorvaneWindowPalette::rowSeparator));
}

namespace {
class GroupBox : public QWidget {
public:
    explicit GroupBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        painter.fillPath(continuousRoundedRect(r, 14), toQColor(CorvaneWindowPalette::groupFill));
        strokeInside(painter, r, 14, toQColor(CorvaneWindowPalette::groupStroke));
    }
};
} // namespace

SettingsGroup::SettingsGroup(const std::optional<QString>& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (title) {
        m_heading = settingsLabel(*title, 12, QFont::DemiBold, light().textLabel, this);
        m_heading->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(m_heading);
    }
    m_box = new GroupBox(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_box);
}

// Looks at the item count, dividers included, since only zero matters: three rows end as row,
// divider, row, divider, row. A hidden row still counts, so the row added after it gets a divider
// as well.
RowDivider* SettingsGroup::addRow(QWidget* row) {
    RowDivider* divider = nullptr;
    if (m_rows->count() > 0) {
        divider = new RowDivider(m_box);
        m_rows->addWidget(divider);
    }
    row->setParent(m_box);
    m_rows->addWidget(row);
    return divider;
}

} // namespace corvane
