#pragma once

#include "designsystem/GaussianShadow.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/ThemedWidget.h"

#include <QStringList>

namespace corvane {

// The pieces the pill and the footer's status pill share, as painter helpers.
namespace StatusText {
QFont font(double size);
// Where the bright band of the sweep is at `now` (seconds of the reference clock): from 1.25 down to
// -0.25 every 1.6 s, so every status text on screen sweeps in step.
double sweepCentre(double now);
// One status line: plain textLabel when still, else the sweeping highlight.
void paint(QPainter& painter, const QRectF& rect, const QString& text, double size,
           const ThemeEnvironment& environment);
} // namespace StatusText

namespace OrbDisc {
// The dark disc (in a square `disc`) with its shadow and the composing orb (always on the dark theme).
// Without its shadow when the shadow is drawn by someone else (a view's shadow effect).
void paint(QPainter& painter, const QRectF& disc, double orbSize, const ThemeEnvironment& environment,
           bool withShadow = true);
// The disc's shadow at a diameter.
ShadowSpec shadow(double diameter);
} // namespace OrbDisc

// The loading pill: the orb in its dark disc, then the status words cycling through the languages, on a
// glass capsule 46 high; as wide as the widest word, so it never changes width while the words cycle.
// Screen readers read only its spoken label.
//
//   ┌────────────────────────────────────────┐
//   │5│(orb 36)│10│ Je relis ta phrase…  │18 │  46 high, radius 23
//   └────────────────────────────────────────┘
class LoadingPill : public GlassCard {
    Q_OBJECT

public:
    explicit LoadingPill(QWidget* parent = nullptr);
    void setWords(const QStringList& words, const QString& spokenLabel);
    const QStringList& words() const { return m_words; }
    // Restarts the word cycle (the pill came on screen).
    void restart();

private:
    class Content;
    Content* m_content;
    QStringList m_words;
};

} // namespace corvane
