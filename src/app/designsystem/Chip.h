#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/ThemedWidget.h"

#include <QFont>
#include <QString>
#include <optional>

class QPainter;

namespace corvane {

// A one-line capsule badge (result cards, rule tags, the challenge, the review card, progress header).
// Horizontal padding is 0.75 × the font size, vertical 3 pt; text that does not fit is elided, never
// wrapped. Screen readers read its text.
struct ChipSpec {
    QString text;
    std::optional<RGBA> foreground; // absent: the palette's textSecondary
    std::optional<RGBA> background; // absent: the palette's chipFill
    qreal fontSize = 11;
    QFont::Weight weight = QFont::Medium;

    bool operator==(const ChipSpec&) const = default;
};

namespace Chip {

inline constexpr qreal verticalPadding = 3;

qreal horizontalPadding(const ChipSpec& spec);
RGBA foreground(const ChipSpec& spec, const CorvanePalette& palette);
RGBA background(const ChipSpec& spec, const CorvanePalette& palette);
QFont font(const ChipSpec& spec);
// The chip's ideal size: the whole text on one line plus the paddings.
QSizeF size(const ChipSpec& spec);
// The text as drawn in a chip `width` wide (elided at the end when it does not fit). `ideal`, the chip's
// size() when the caller has it, spares measuring a text that plainly fits.
QString shownText(const ChipSpec& spec, qreal width, std::optional<QSizeF> ideal = std::nullopt);
void paint(QPainter& painter, const QRectF& rect, const ChipSpec& spec, const CorvanePalette& palette,
           std::optional<QSizeF> ideal = std::nullopt);

} // namespace Chip

class ChipView : public ThemedWidget {
    Q_OBJECT
public:
    explicit ChipView(const ChipSpec& spec, QWidget* parent = nullptr);
    void setSpec(const ChipSpec& spec);
    const ChipSpec& spec() const { return m_spec; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QSizeF& idealSize() const;

    ChipSpec m_spec;
    mutable std::optional<QSizeF> m_ideal; // Chip::size(m_spec), measured once per spec
};

} // namespace corvane
