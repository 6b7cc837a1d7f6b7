#pragma once

#include <QFont>
#include <QString>

namespace corvane {

// Font sizes (points) and tracking. Inter stands for the system font and Noto Color Emoji for emoji
// (both installed by scripts/install-deps and asked for by family name).
struct CorvaneType {
    static constexpr double label = 11; // small upper-case labels
    static constexpr double caption = 12;
    static constexpr double body = 13;
    static constexpr double bodyLarge = 14;
    static constexpr double source = 15; // the quoted source text
    static constexpr double correctedSentence = 17;
    static constexpr double headerSegment = 12.5; // panel header's mode picker
    static constexpr double result = 19;          // result text, light palette
    static constexpr double resultGraphite = 20;  // result text, dark palette
    static constexpr double orbStatus = 14;       // status words beside the loading orb
    static constexpr double stat = 28;            // large figures of the progress window
    static constexpr double windowTitle = 20;
    static constexpr double labelTracking = 0.66; // letter spacing of small upper-case labels, points

    static constexpr const char* systemFamily = "Inter";
    static constexpr const char* emojiFamily = "Noto Color Emoji";

    // The system font at a size in design points (logical pixels, as every metric), with a weight; emoji
    // fall back to the emoji family. Qt's point is 1/72 inch at 96 dpi logical resolution, so the QFont's
    // point size is 3/4 of the design size: text then matches the metrics on every screen and image.
    static QFont font(double pointSize, QFont::Weight weight = QFont::Normal);
    // The upper-case section label font: `label`, semibold, tracked by `labelTracking`.
    static QFont sectionLabelFont();
    // Section labels show their text upper-cased (accented letters too: é gives É).
    static QString sectionLabelText(const QString& text);
};

} // namespace corvane
