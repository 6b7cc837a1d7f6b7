/*
 * Turns the state of a reading into plain values for the listening views to paint: labels, layer
 * opacities, coloured word ranges and bar rectangles. The functions keep no state of their own, so
 * a view can call them again at each paint with the position or time of that moment.
 */
#include "panel/ListeningLayout.h"

#include "kit/text/TextRules.h"

#include <algorithm>
#include <cmath>

namespace corvane::ListeningLayout {

ButtonLook button(bool isPlaying) {
    if (isPlaying)
        return {QStringLiteral("waveform"), QStringLiteral("Lecture"),
                QStringLiteral("Lecture en cours, arrêter"), true};
    return {QStringLiteral("speaker.wave.2"), QStringLiteral("Écouter"),
            QStringLiteral("Écouter la traduction"), false};
}

std::vector<double> iconLayerOpacities(qsizetype layerCount, double elapsed, bool animates) {
    std::vector<double> out(std::size_t(std::max<qsizetype>(layerCount, 0)), 1.0);
    if (!animates || layerCount <= 0)
        return out;
    const double n = double(layerCount);
    // Where the highlight stands, in layers: layer i is fully lit at i + 0.5.
    double at = std::fmod(std::max(elapsed, 0.0) / iconLayerStep, n);
    // With 3 layers and 0.15 s elapsed the highlight stands at 1.0, half a layer from the centres
    // of layers 0 and 1: both get 0.35 + 0.65 × 0.5 = 0.675, while layer 2 stays at 0.35.
    for (qsizetype i = 0; i < layerCount; ++i) {
        double distance = std::abs(at - (double(i) + 0.5));
        distance = std::min(distance, n - distance); // the last layer hands over to the first
        const double lit = std::clamp(1 - distance, 0.0, 1.0);
        out[std::size_t(i)] = iconDimmedOpacity + (1 - iconDimmedOpacity) * lit;
    }
    return out;
}

QString rateText(bool isSlow) {
    return isSlow ? QStringLiteral("0,6×") : QStringLiteral("1×");
}

QString rateValue(bool isSlow) {
    return isSlow ? QStringLiteral("lente") : QStringLiteral("normale");
}

Karaoke karaoke(const SpokenText& spoken, qsizetype location) {
    // Without a current word for this location, the words all keep textLabel.
    const std::optional<std::size_t> current = spoken.wordIndex(location);
    Karaoke out;
    for (std::size_t j = 0; j < spoken.words.size(); ++j) {
        if (j > 0)
            out.text += u' ';
        Ink ink = Ink::textLabel;
        if (current && j < *current)
            ink = Ink::textStrong;
        else if (current && j == *current)
            ink = Ink::accent;
        // The range starts at the text's size before the word is appended, so the joining space
        // belongs to no range.
        out.ranges.append({out.text.size(), spoken.words[j].text.size(), ink});
        out.text += spoken.words[j].text;
    }
    return out;
}

std::vector<double> waveHeights(const QString& text) {
    return SpokenText(text::trimmed(text)).wave(barCount);
}

QList<QRectF> waveBars(const std::vector<double>& heights, double width) {
    constexpr double spacing = 2;
    const qsizetype count = qsizetype(heights.size());
    QList<QRectF> bars;
    if (count == 0)
        return bars;
    // A width of 214 gives 72 bars (214 - 142) / 72 = 1 each. When the gaps alone need more than
    // the width, the bars get width 0 instead of a negative one.
    const double barWidth = std::max(0.0, (width - spacing * double(count - 1)) / double(count));
    for (qsizetype i = 0; i < count; ++i) {
        // A height of 0 still shows a bar 3 high; a height of 1 gives 33, with 1.5 free above and
        // below.
        const double h = heights[std::size_t(i)] * 30 + 3;
        bars.append(QRectF(double(i) * (barWidth + spacing), (waveHeight - h) / 2, barWidth, h));
    }
    return bars;
}

double waveProgress(bool isReading, const std::optional<SpokenText>& spoken, qsizetype location) {
    // The length test also keeps the division below from dividing by zero.
    if (!isReading || !spoken || spoken->length < 1)
        return 0;
    return std::clamp(double(location) / double(spoken->length), 0.0, 1.0);
}

} // namespace corvane::ListeningLayout
