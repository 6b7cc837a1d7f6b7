#pragma once

#include "designsystem/PressableButton.h"
#include "designsystem/TextBlock.h"
#include "designsystem/ThemedWidget.h"
#include "kit/models/SpokenText.h"

#include <QPointer>

namespace corvane {

class SpeechPlayer;

// The listen button of a translation: a capsule 30 high with the speaker (or the wave while playing),
// "Écouter" (or "Lecture") and the L key cap; the primary gradient while playing, the accent tint
// otherwise. While playing, the wave's bars light up one after another (ListeningLayout's icon layers),
// from the moment the reading started, on the window's clock.
//
//   (10 🔊 8 Écouter 8 [L] 8)
class ListenButton : public PressableButton {
    Q_OBJECT

public:
    explicit ListenButton(bool isPlaying, QWidget* parent = nullptr);
    void setPlaying(bool isPlaying);
    bool isPlaying() const { return m_isPlaying; }
    QSize sizeHint() const override;

protected:
    void paintLabel(QPainter& painter) override;

private:
    bool m_isPlaying;
    std::optional<double> m_playingSince; // clock time of the first frame drawn playing
};

// The translation being read, each word coloured by the spoken position (spoken, speaking, to come), in
// the font of the text it covers with 3 of line spacing; as high as its lines. Screen readers read the
// spoken text.
class KaraokeText : public ThemedWidget {
    Q_OBJECT

public:
    KaraokeText(const SpokenText& spoken, qsizetype location, const QFont& font, QWidget* parent = nullptr);
    // The text the player reads, following its spoken position word by word. The player holds a spoken
    // text.
    static KaraokeText* following(SpeechPlayer& player, const QFont& font, QWidget* parent = nullptr);
    // A new spoken position recolours the words; the text keeps its layout.
    void setLocation(qsizetype location);
    qsizetype location() const { return m_location; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpokenText m_spoken;
    qsizetype m_location;
    mutable TextBlock m_text;
};

// The wave below a translation: 72 idle bars shaped like the text and, over them, the same bars lit from
// the leading edge as far as the player has read this text; then the rate button ("1×" / "0,6×"). Follows
// the player's reading word by word, without animation. The wave is hidden from accessibility.
//
//   ▁▃▅▇▅▃▁▂▄▆▄▂▁ … 72 bars, 36 high  10  [ 1× ]
class ListenWave : public ThemedWidget {
    Q_OBJECT

public:
    ListenWave(const QString& text, SpeechPlayer* player, std::function<void()> onToggleRate,
               QWidget* parent = nullptr);
    // The lit share at the moment.
    double progress() const;
    QAbstractButton* rateButton() const { return m_rate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void playerChanged();

    QString m_text;
    QPointer<SpeechPlayer> m_player;
    std::vector<double> m_heights; // from the text alone, so both layers share one shape
    QAbstractButton* m_rate;
};

} // namespace corvane
