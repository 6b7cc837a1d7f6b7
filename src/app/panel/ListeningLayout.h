#pragma once

#include "kit/models/SpokenText.h"
#include "results/StyledRun.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The decisions of the listening views (listen button, karaoke text, listen wave), without drawing.
namespace ListeningLayout {

// The listen button: its symbol, word and spoken label, playing or not.
struct ButtonLook {
    QString symbol;
    QString word;
    QString accessibleName;
    bool isPlaying = false;
    bool operator==(const ButtonLook&) const = default;
};
ButtonLook button(bool isPlaying);

// The playing button's wave symbol lights its layers one after another and around again, the others
// dimmed: a highlight moves across the layers, one layer every iconLayerStep seconds, so each layer rises
// to full strength as its turn comes and falls back as the next one's comes. `elapsed`: seconds since the
// reading started. A still symbol (motion reduced, a still picture) has every layer at full strength.
inline constexpr double iconLayerStep = 0.15;
inline constexpr double iconDimmedOpacity = 0.35;
std::vector<double> iconLayerOpacities(qsizetype layerCount, double elapsed, bool animates);

// The rate button's text and its accessible value.
QString rateText(bool isSlow);
QString rateValue(bool isSlow);

// The text being read, rebuilt from its words joined by single spaces, each word coloured by whether it
// was spoken, is being spoken or is still to come.
struct KaraokeRange {
    qsizetype start = 0;
    qsizetype length = 0;
    Ink ink = Ink::textLabel;
    bool operator==(const KaraokeRange&) const = default;
};
struct Karaoke {
    QString text;
    QList<KaraokeRange> ranges; // one per word, in order
};
Karaoke karaoke(const SpokenText& spoken, qsizetype location);

// The wave: 72 bars shaped like the text (trimmed), each h × 30 + 3 high for a height h, sharing the
// width with 2 between them, vertically centred in a band 36 high.
inline constexpr int barCount = 72;
inline constexpr double waveHeight = 36;
std::vector<double> waveHeights(const QString& text);
QList<QRectF> waveBars(const std::vector<double>& heights, double width);
// How far the lit bars reach, 0 to 1: the spoken position's share of the text when this text is being
// read (isReading), else 0.
double waveProgress(bool isReading, const std::optional<SpokenText>& spoken, qsizetype location);

} // namespace ListeningLayout

} // namespace corvane
