/*
 * Paints the listen button, the text being read and the wave with its rate switch. New state
 * arrives through setters or the speech player's signals, which ask for a repaint; the paint
 * methods then ask ListeningLayout how things look at that moment. The playing button also
 * requests its own next frames, while the text and the wave move on when the player reports a
 * change.
 */
#include "panel/ListeningViews.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/KeyCap.h"
#include "designsystem/WindowTimeline.h"
#include "panel/ListeningLayout.h"
#include "panel/SpeechPlayer.h"
#include "results/ResultBody.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace {

constexpr double listenIconSize = 12;
const KeyCapSpec listenKey{QStringLiteral("L"), false, 20, 20, 11};

QFont wordFont() {
    return CorvaneType::font(12, QFont::DemiBold);
}

// The rate switch: the rate on the selected segment fill, inside a track 2 larger on every side.
class RateButton : public PressableButton {
public:
    // A click only runs the callback and leaves the shown rate alone. The text changes when
    // setSlow is called, which ListenWave does after the player reports a change.
    RateButton(std::function<void()> onToggle, QWidget* parent) : PressableButton(parent) {
        setAccessibleName(QStringLiteral("Vitesse de lecture"));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)] {
            if (onToggle)
                onToggle();
        });
    }
    void setSlow(bool isSlow) {
        m_isSlow = isSlow;
        setText(ListeningLayout::rateText(isSlow));
        setAccessibleDescription(ListeningLayout::rateValue(isSlow));
        updateGeometry();
        update();
    }
    // A label 20 wide gives max(34, 32) + 4 = 38, one 30 wide gives 42 + 4 = 46. The added 4 is
    // the track's 2 on each side.
    QSize sizeHint() const override {
        const double label = QFontMetricsF(wordFont()).horizontalAdvance(text());
        return QSize(int(std::ceil(std::max(34.0, label + 12) + 4)), 26 + 4);
    }

protected:
    void paintLabel(QPainter& painter) override {
        const CorvanePalette& palette = environment().palette;
        const QRectF outer(rect());
        painter.fillPath(continuousRoundedRect(outer, 9), toQColor(palette.trackFill));
        // The radius shrinks by the same 2 as the edges, 9 to 7, which keeps the two outlines
        // parallel around the corners.
        const QRectF inner = outer.adjusted(2, 2, -2, -2);
        painter.fillPath(continuousRoundedRect(inner, 7), toQColor(palette.segmentSelectedFill));
        painter.setFont(wordFont());
        painter.setPen(toQColor(palette.segmentSelectedText));
        painter.drawText(inner, Qt::AlignCenter, text());
    }

private:
    bool m_isSlow = false;
};

} // namespace

// m_isPlaying starts as the opposite of the wanted state. Otherwise setPlaying would take its
// early return and leave the button without text or accessible name.
ListenButton::ListenButton(bool isPlaying, QWidget* parent)
    : PressableButton(parent), m_isPlaying(!isPlaying) {
    setCursor(Qt::PointingHandCursor);
    setPlaying(isPlaying);
}

void ListenButton::setPlaying(bool isPlaying) {
    if (isPlaying == m_isPlaying)
        return;
    m_isPlaying = isPlaying;
    // Forgets the last reading's start, so the next playing paint begins the highlight at the
    // first layer again.
    m_playingSince.reset();
    const ListeningLayout::ButtonLook look = ListeningLayout::button(isPlaying);
    setText(look.word);
    setAccessibleName(look.accessibleName);
    updateGeometry();
    update();
}

// Adds up the same widths and gaps that paintLabel steps through with x, so a change to one needs
// the same change in the other. The text measured here is the word that setPlaying stored.
QSize ListenButton::sizeHint() const {
    const double word = QFontMetricsF(wordFont()).horizontalAdvance(text());
    const double wide =
        10 + SymbolIcon::side(listenIconSize) + 8 + word + 8 + KeyCap::size(listenKey).width() + 8;
    return QSize(int(std::ceil(wide)), 30);
}

void ListenButton::paintLabel(QPainter& painter) {
    const CorvanePalette& palette = environment().palette;
    const ListeningLayout::ButtonLook look = ListeningLayout::button(m_isPlaying);
    const QRectF capsule(rect());
    const QPainterPath shape = continuousRoundedRect(capsule, capsule.height() / 2);
    if (m_isPlaying)
        painter.fillPath(shape, verticalGradient(palette.primaryButtonGradient, capsule));
    else
        painter.fillPath(shape, toQColor(palette.accentTintFill));
    const QColor ink = toQColor(m_isPlaying ? palette.primaryButtonText : palette.accentTintText);

    double x = 10;
    const double side = SymbolIcon::side(listenIconSize);
    const QPointF iconCentre(x + side / 2, capsule.center().y());
    if (m_isPlaying) {
        const ThemeEnvironment& env = environment();
        // The first playing paint sets the start time, so that frame is drawn with 0 seconds
        // elapsed.
        if (!m_playingSince)
            m_playingSince = env.now();
        const qsizetype layers = SymbolIcon::layers(look.symbol, QFont::DemiBold).size();
        SymbolIcon::paintLayers(
            painter, look.symbol, iconCentre, listenIconSize, QFont::DemiBold, ink,
            ListeningLayout::iconLayerOpacities(layers, env.now() - *m_playingSince, env.animates()));
        // Each playing paint asks for just one more frame. The loop therefore ends by itself with
        // the first paint that finds the button idle or animation off.
        if (env.animates())
            WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval);
    } else {
        SymbolIcon::paint(painter, look.symbol, iconCentre, listenIconSize, QFont::DemiBold, ink);
    }
    x += side + 8;
    painter.setFont(wordFont());
    painter.setPen(ink);
    const double word = QFontMetricsF(wordFont()).horizontalAdvance(look.word);
    painter.drawText(QRectF(x, 0, word + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter, look.word);
    x += word + 8;
    KeyCapSpec key = listenKey;
    key.onAccent = m_isPlaying;
    const QSizeF cap = KeyCap::size(key);
    KeyCap::paint(painter, QRectF(QPointF(x, (capsule.height() - cap.height()) / 2), cap), key, palette);
}

// The location only affects the colours: the karaoke text is the same for each position, so m_text
// is built once here and never rebuilt.
KaraokeText::KaraokeText(const SpokenText& spoken, qsizetype location, const QFont& font, QWidget* parent)
    : ThemedWidget(parent), m_spoken(spoken), m_location(location),
      m_text(ListeningLayout::karaoke(spoken, location).text, font, 3) {
    setAccessibleName(spoken.text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Dereferences the spoken text unchecked, so the player must hold one when this is called. The
// label is the connection's context object and the player its sender: when either is destroyed the
// connection goes too, and the captured references are not used afterwards.
KaraokeText* KaraokeText::following(SpeechPlayer& player, const QFont& font, QWidget* parent) {
    auto* karaoke = new KaraokeText(*player.spoken(), player.location(), font, parent);
    connect(&player, &SpeechPlayer::locationChanged, karaoke,
            [karaoke, &player] { karaoke->setLocation(player.location()); });
    return karaoke;
}

void KaraokeText::setLocation(qsizetype location) {
    if (location == m_location)
        return;
    m_location = location;
    update();
}

// Laying out m_text is what yields the height, so asking for a height changes the stored layout
// even though the method is const. The width is kept at 1 or more.
int KaraokeText::heightForWidth(int width) const {
    return int(std::ceil(m_text.layout(std::max(1, width))));
}

QSize KaraokeText::sizeHint() const {
    const int width = int(std::ceil(m_text.idealWidth()));
    return QSize(width, heightForWidth(width));
}

void KaraokeText::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = environment().palette;
    // A size query may have left the text wrapped for another width, so it is laid out again at
    // the real one before drawing.
    m_text.layout(width());
    QList<TextBlock::ColouredRange> ranges;
    // For "le chat" the ranges start as 0 with length 2 and 3 with length 4; the next loop
    // stretches the first to length 3, over the space.
    for (const ListeningLayout::KaraokeRange& range : ListeningLayout::karaoke(m_spoken, m_location).ranges)
        ranges.append({int(range.start), int(range.length), inkColour(range.ink, palette)});
    // The single spaces between words take the colour of the word before them.
    for (qsizetype i = 0; i + 1 < ranges.size(); ++i)
        ranges[i].length = ranges[i + 1].start - ranges[i].start;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_text.draw(painter, QPointF(0, 0), ranges);
}

ListenWave::ListenWave(const QString& text, SpeechPlayer* player, std::function<void()> onToggleRate,
                       QWidget* parent)
    : ThemedWidget(parent), m_text(text), m_player(player), m_heights(ListeningLayout::waveHeights(text)),
      m_rate(new RateButton(std::move(onToggleRate), this)) {
    setFixedHeight(int(ListeningLayout::waveHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretch pushes the rate button to the trailing edge. The wave has no widget of its own:
    // paintEvent draws it in the room left free.
    row->addStretch(1);
    row->addWidget(m_rate, 0, Qt::AlignVCenter);
    // Without a player the wave stays idle and the switch shows the normal rate.
    if (player) {
        for (auto signal : {&SpeechPlayer::isPlayingChanged, &SpeechPlayer::spokenChanged,
                            &SpeechPlayer::locationChanged, &SpeechPlayer::isSlowChanged})
            connect(player, signal, this, &ListenWave::playerChanged);
    }
    // No signal has arrived yet, so this first call gives the rate button its text.
    playerChanged();
}

// m_player is a QPointer and turns null when the player is deleted, which brings the share back to
// 0.
double ListenWave::progress() const {
    if (!m_player)
        return 0;
    return ListeningLayout::waveProgress(m_player->isReading(m_text), m_player->spoken(),
                                         m_player->location());
}

void ListenWave::playerChanged() {
    // The cast holds because the constructor stores a RateButton in m_rate and nothing replaces
    // it.
    static_cast<RateButton*>(m_rate)->setSlow(m_player && m_player->isSlow());
    update();
}

void ListenWave::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    update();
}

void ListenWave::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = environment().palette;
    // Measured from where the layout put the button, so the wave gives way when the rate text gets
    // wider. A button at 300 leaves 290; one closer than 10 to the left edge leaves 0.
    const double waveWidth = std::max(0, m_rate->geometry().left() - 10);
    const QList<QRectF> bars = ListeningLayout::waveBars(m_heights, waveWidth);
    QPainterPath shape;
    for (const QRectF& bar : bars)
        shape.addPath(continuousRoundedRect(bar, bar.width() / 2));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, toQColor(palette.waveIdle));
    // At 0.5 with a wave 290 wide the clip ends at 145, even if that cuts through a bar.
    const double p = progress();
    if (p <= 0)
        return;
    // The lit layer is the same shape, shown from the leading edge as far as the reading has got.
    painter.setClipRect(QRectF(0, 0, p * waveWidth, height()));
    painter.fillPath(shape, verticalGradient(palette.waveGradient, QRectF(0, 0, waveWidth, height())));
}

} // namespace corvane
