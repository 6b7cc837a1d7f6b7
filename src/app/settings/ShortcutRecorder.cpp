/*
 * Turns key presses into a stored shortcut for one name and draws that shortcut's current state.
 * The free functions decide from plain values what a key or a binding means, and the widget asks
 * them afresh for every text, frame and click instead of caching a face. A recorded combination
 * goes to GlobalShortcuts, whose change signals lead back to refresh(). While m_recording is set,
 * the recording text replaces the face, and link, note and clear mark have empty frames. Whatever
 * changes that flag or the face must end in refresh(), which also recomputes the height.
 */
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
    // Shift is left out of the mask, so Shift+Escape cancels too, while Ctrl+Escape falls through
    // and is recorded.
    if (key == Qt::Key_Escape && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return Outcome::cancel;
    // Modifier keys arrive as key presses of their own, so they are filtered before the modifier
    // test. For Ctrl+Shift+K, Control and Shift each keep recording, and K then records with both
    // modifiers held.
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
    // Either sign of an empty binding is enough, so the branches below can count on keys being
    // present.
    if (binding.state == S::unset || !binding.keys)
        return ShortcutBindingText::notSet();
    if (binding.state == S::bound || binding.state == S::idle)
        return ShortcutBindingText::boundKeys(binding);
    return ShortcutBindingText::notSetWithReason(binding);
}

Face face(const ShortcutBinding& binding, KeyGrabber::KeysOwner owner, bool showsReason) {
    using S = ShortcutBinding::State;
    using O = KeyGrabber::KeysOwner;
    const bool works = binding.state == S::bound || binding.state == S::idle;
    Face out;
    // Only a binding that has keys but does not work is shortened when the host shows the reason;
    // every other case reads as idleText() gives it.
    out.text = showsReason || works || !binding.keys ? idleText(binding) : ShortcutBindingText::notSet();
    // The clear mark depends on the keys alone, so a combination that could not be grabbed can
    // still be removed. The click keeps its default, record.
    if (owner == O::corvane) {
        out.clears = binding.keys.has_value();
        return out;
    }
    // States matched by none of these branches, such as unset or idle, keep Click::record, so the
    // person can still propose keys to the desktop.
    if (binding.state == S::pending) {
        out.click = Click::nothing;
    } else if (binding.state == S::bound && owner == O::desktopDialog) {
        out.link = QStringLiteral("Modifier");
        out.click = Click::openDesktopDialog;
    } else if (binding.state == S::bound) {
        out.note = QStringLiteral("À changer dans les réglages de raccourcis du bureau.");
        out.click = Click::nothing;
    }
    return out;
}

QString recordingText(KeyGrabber::KeysOwner owner) {
    return owner == KeyGrabber::KeysOwner::corvane
               ? QStringLiteral("Tape un raccourci…")
               : QStringLiteral("Tape le raccourci à proposer au bureau…");
}

} // namespace ShortcutRecording

namespace {

constexpr double linkGap = 8;

QFont noteFont() {
    return CorvaneType::font(10.5);
}

QFont linkFont() {
    return CorvaneType::font(12, QFont::DemiBold);
}

} // namespace

ShortcutRecorder::ShortcutRecorder(GlobalShortcuts& shortcuts, ShortcutName name, QWidget* parent)
    : QWidget(parent), m_shortcuts(&shortcuts), m_name(name) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Raccourci"));
    // The signals serve all names, hence the filter. Keys and binding state are announced
    // separately, and the face depends on both.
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

void ShortcutRecorder::setShowsReason(bool shows) {
    m_showsReason = shows;
    refresh();
}

ShortcutRecording::Face ShortcutRecorder::face() const {
    // The QPointer turns null once GlobalShortcuts is destroyed; the recorder then shows no text
    // and ignores clicks.
    if (!m_shortcuts)
        return {{}, {}, {}, false, ShortcutRecording::Click::nothing};
    return ShortcutRecording::face(m_shortcuts->binding(m_name), m_shortcuts->keysOwner(), m_showsReason);
}

void ShortcutRecorder::refresh() {
    const ShortcutRecording::Face now = face();
    // While recording, the hand stays whatever the face says, because a click then stops the
    // recording.
    setCursor(now.click == ShortcutRecording::Click::nothing && !m_recording ? Qt::ArrowCursor
                                                                             : Qt::PointingHandCursor);
    setAccessibleDescription(now.note.isEmpty() ? now.text : now.text + u' ' + now.note);
    // sizeHint() reads only the width of textRect(), never its height, so fixing the size here
    // does not feed back into the measure.
    setFixedSize(sizeHint());
    update();
}

QFont ShortcutRecorder::textFont() const {
    const ShortcutBinding::State state =
        m_shortcuts ? m_shortcuts->binding(m_name).state : ShortcutBinding::State::bound;
    const bool unset =
        !m_recording && state != ShortcutBinding::State::bound && state != ShortcutBinding::State::idle;
    // The weight carries meaning beyond the look: paintEvent() picks the label colour for Normal
    // and the primary colour for DemiBold.
    return CorvaneType::font(12, m_recording || unset ? QFont::Normal : QFont::DemiBold);
}

double ShortcutRecorder::noteHeight() const {
    const QString note = m_recording ? QString() : face().note;
    if (note.isEmpty())
        return 0;
    // Measured with the same width (200 - 16 = 184), font and flags as the note is painted with,
    // so the lines wrap alike. The 1000 is just ample height.
    return std::ceil(
        QFontMetricsF(noteFont())
            .boundingRect(QRectF(0, 0, fixedWidth - 16, 1000), Qt::AlignCenter | Qt::TextWordWrap, note)
            .height());
}

QRectF ShortcutRecorder::linkRect() const {
    const QString link = m_recording ? QString() : face().link;
    if (link.isEmpty())
        return {};
    const double width = std::ceil(QFontMetricsF(linkFont()).horizontalAdvance(link));
    // The right edge stays at 192: a link 50 wide starts at 142.
    return QRectF(fixedWidth - 8 - width, 0, width, height());
}

QRectF ShortcutRecorder::textRect() const {
    const bool clears = !m_recording && face().clears;
    const QRectF link = linkRect();
    // Room kept free at the right. With a link starting at 142 it is 200 - 142 + 8 = 66, so the
    // text is 126 wide and ends at 134, 8 short of the link. With the clear mark the text ends at
    // 172, just before the mark's frame at 174.
    const double right = clears ? 28 : link.isEmpty() ? 8 : fixedWidth - link.left() + linkGap;
    const double note = noteHeight();
    // Over a note, the text keeps to the top and leaves a line's gap above it.
    return QRectF(8, note > 0 ? 4 : 0, fixedWidth - 8 - right, height() - (note > 0 ? note + 10 : 0));
}

QRectF ShortcutRecorder::noteRect() const {
    const double note = noteHeight();
    if (note <= 0)
        return {};
    return QRectF(8, height() - 5 - note, fixedWidth - 16, note);
}

QSize ShortcutRecorder::sizeHint() const {
    const QRectF room = textRect();
    const QRectF text =
        QFontMetricsF(textFont())
            .boundingRect(QRectF(0, 0, room.width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, shownText());
    const double note = noteHeight();
    // A text 15 high needs 25 and gets the minimum of 28. With a note 26 high it becomes 15 + 10 +
    // 30 = 55: the text then spans 4 to 23 and the note 24 to 50.
    return {fixedWidth, std::max(28, int(std::ceil(text.height())) + 10 + (note > 0 ? int(note) + 4 : 0))};
}

QString ShortcutRecorder::shownText() const {
    if (m_recording)
        return ShortcutRecording::recordingText(m_shortcuts ? m_shortcuts->keysOwner()
                                                            : KeyGrabber::KeysOwner::corvane);
    return face().text;
}

// The frame is larger than the painted mark to make it easier to hit. An empty rectangle contains
// no point, so mousePressEvent() needs no separate check for a hidden mark.
QRectF ShortcutRecorder::clearRect() const {
    if (m_recording || !face().clears)
        return {};
    return QRectF(fixedWidth - 26, (height() - 24) / 2.0, 24, 24);
}

void ShortcutRecorder::startRecording() {
    m_recording = true;
    // Holding the focus is what lets a later loss of it reach focusOutEvent() and end the
    // recording.
    setFocus(Qt::OtherFocusReason);
    grabKeyboard(); // a combination the desktop grabs must reach us, not the running binding
    refresh();
}

void ShortcutRecorder::stopRecording() {
    // Every focus loss comes through here, recording or not; the guard keeps releaseKeyboard()
    // paired with the grab in startRecording().
    if (!m_recording)
        return;
    m_recording = false;
    releaseKeyboard();
    refresh();
}

void ShortcutRecorder::activate() {
    // A click during a recording abandons it and leaves the stored combination as it was.
    if (m_recording) {
        stopRecording();
        return;
    }
    switch (face().click) {
    case ShortcutRecording::Click::record:
        startRecording();
        break;
    case ShortcutRecording::Click::openDesktopDialog:
        if (m_shortcuts)
            m_shortcuts->openKeysDialog();
        break;
    case ShortcutRecording::Click::nothing:
        break;
    }
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Tested before activate(), since the mark lies inside the recorder and the same press would
    // otherwise start a recording.
    if (clearRect().contains(event->position()) && m_shortcuts) {
        m_shortcuts->setCombination(m_name, std::nullopt);
        return;
    }
    activate();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    // When idle, Space and Return act like a click, and other keys go to the base class, which
    // lets them travel on to the parent.
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
            activate();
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
        // Recording ends before the combination is stored, so the keyboard is released and any
        // refresh() set off by the change draws the new keys, not the recording prompt.
        stopRecording();
        if (m_shortcuts)
            m_shortcuts->setCombination(m_name, combination);
        break;
    }
    }
    // Keys that merely keep the recording waiting are accepted too, so a plain letter does not
    // reach the parent widgets.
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
    if (m_recording)
        return;
    // The local rectangle named face hides the method, hence the explicit this.
    const ShortcutRecording::Face shown = this->face();
    if (const QRectF link = linkRect(); !link.isEmpty()) {
        painter.setFont(linkFont());
        painter.setPen(toQColor(palette.accent));
        painter.drawText(link, Qt::AlignVCenter | Qt::AlignRight, shown.link);
    }
    if (const QRectF note = noteRect(); !note.isEmpty()) {
        painter.setFont(noteFont());
        painter.setPen(toQColor(palette.textLabel));
        painter.drawText(note, Qt::AlignCenter | Qt::TextWordWrap, shown.note);
    }
}

} // namespace corvane
