#include "settings/ShortcutRecorder.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/SymbolIcon.h"
#include "designsystem/InsideStroke.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace ShortcutRecording {

Outcome outcome(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return Outcome::cancel;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case 0:
    case Qt::Key_unknown:
        return Outcome::keepRecording;
    default:
        break;
    }
    // Shift alone would steal a capital letter from every other program.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return Outcome::keepRecording;
    return Outcome::record;
}

QString idleText(const ShortcutBinding& binding) {
    using S = ShortcutBinding::State;
    if (binding.state == S::unset || !binding.keys)
        return ShortcutBindingText::notSet();
    if (binding.state == S::bound || binding.state == S::idle)
        return ShortcutBindingText::boundKeys(binding);
    return ShortcutBindingText::notSetWithReason(binding);
}

} // namespace ShortcutRecording

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts& shortcuts, ShortcutName name, QWidget* parent)
    : QWidget(parent), m_shortcuts(&shortcuts), m_name(name) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Raccourci"));
    connect(&shortcuts, &GlobalShortcuts::combinationChanged, this, [this](ShortcutName changed) {
        if (changed == m_name)
            refresh();
    });
    connect(&shortcuts, &GlobalShortcuts::bindingChanged, this, [this](ShortcutName changed) {
        if (changed == m_name)
            refresh();
    });
    refresh();
}

void ShortcutRecorder::refresh() {
    setFixedSize(sizeHint());
    update();
}

QFont ShortcutRecorder::textFont() const {
    const ShortcutBinding::State state =
        m_shortcuts ? m_shortcuts->binding(m_name).state : ShortcutBinding::State::bound;
    const bool unset =
        !m_recording && state != ShortcutBinding::State::bound && state != ShortcutBinding::State::idle;
    return CorvaneType::font(12, m_recording || unset ? QFont::Normal : QFont::DemiBold);
}

QRectF ShortcutRecorder::textRect() const {
    const bool clears = !m_recording && m_shortcuts && m_shortcuts->combination(m_name);
    return QRectF(8, 0, fixedWidth - 8 - (clears ? 28 : 8), height());
}

QSize ShortcutRecorder::sizeHint() const {
    const QRectF room = textRect();
    const QRectF text =
        QFontMetricsF(textFont())
            .boundingRect(QRectF(0, 0, room.width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, shownText());
    return {fixedWidth, std::max(28, int(std::ceil(text.height())) + 10)};
}

QString ShortcutRecorder::shownText() const {
    if (m_recording)
        return QStringLiteral("Tape un raccourci…");
    if (!m_shortcuts)
        return {};
    return ShortcutRecording::idleText(m_shortcuts->binding(m_name));
}

QRectF ShortcutRecorder::clearRect() const {
    if (m_recording || !m_shortcuts || !m_shortcuts->combination(m_name))
        return {};
    return QRectF(fixedWidth - 26, (height() - 24) / 2.0, 24, 24);
}

void ShortcutRecorder::startRecording() {
    m_recording = true;
    setFocus(Qt::OtherFocusReason);
    grabKeyboard(); // a combination the desktop grabs must reach us, not the running binding
    refresh();
}

void ShortcutRecorder::stopRecording() {
    if (!m_recording)
        return;
    m_recording = false;
    releaseKeyboard();
    refresh();
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (clearRect().contains(event->position()) && m_shortcuts) {
        m_shortcuts->setCombination(m_name, std::nullopt);
        return;
    }
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    switch (ShortcutRecording::outcome(event->key(), event->modifiers())) {
    case ShortcutRecording::Outcome::keepRecording:
        break;
    case ShortcutRecording::Outcome::cancel:
        stopRecording();
        break;
    case ShortcutRecording::Outcome::record: {
        const KeyCombination combination = KeyCombination::fromQt(event->key(), event->modifiers());
        stopRecording();
        if (m_shortcuts)
            m_shortcuts->setCombination(m_name, combination);
        break;
    }
    }
    event->accept();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = CorvanePalette::givre();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousRoundedRect(face, 7), Qt::white);
    strokeInside(painter, face, 7,
                 m_recording ? toQColor(CorvaneWindowPalette::toggleOn) : toQColor(RGBA::hex(0x1C1C28, 0.12)),
                 m_recording ? 1.5 : 1);
    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(toQColor(font.weight() == QFont::Normal ? palette.textLabel : palette.textPrimary));
    const QRectF clear = clearRect();
    painter.drawText(textRect(), Qt::AlignCenter | Qt::TextWordWrap, shownText());
    if (!clear.isEmpty())
        SymbolIcon::paint(painter, u"xmark", clear.center(), 9, QFont::Bold, toQColor(palette.textLabel));
}

} // namespace corvane
