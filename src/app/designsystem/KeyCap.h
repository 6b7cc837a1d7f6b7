#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/ThemedWidget.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace corvane {

// A keyboard key with its label ("esc", "Ctrl+C", "↵"), shown as the shortcut hint of a button or section.
// Only a picture: the control it belongs to binds the key and carries the meaning, so the key cap is
// hidden from accessibility.
//
//   ┌────────────┐  height ≥ `height` (or the label's line), width ≥ `minWidth`, 5 pt each side of the label
//   │    esc     │  corner radius height × 0.3; on an accent: no border, a plate of the accent's text colour
//   └────────────┘
struct KeyCapSpec {
    QString label;
    bool onAccent = false; // on the gradient of a primary button
    qreal height = 20;
    qreal minWidth = 20;
    qreal fontSize = 11;

    bool operator==(const KeyCapSpec&) const = default;
};

namespace KeyCap {

inline constexpr qreal labelPadding = 5;

struct Look {
    RGBA label;
    RGBA fill;
    std::optional<RGBA> border; // 1 pt inside the edge; none on an accent
    bool operator==(const Look&) const = default;
};

Look look(const CorvanePalette& palette, bool onAccent);
QFont font(const KeyCapSpec& spec);
QSizeF size(const KeyCapSpec& spec);
qreal cornerRadius(const KeyCapSpec& spec);
void paint(QPainter& painter, const QRectF& rect, const KeyCapSpec& spec, const CorvanePalette& palette);

} // namespace KeyCap

class KeyCapView : public ThemedWidget {
    Q_OBJECT
public:
    explicit KeyCapView(const KeyCapSpec& spec, QWidget* parent = nullptr);
    void setSpec(const KeyCapSpec& spec);
    const KeyCapSpec& spec() const { return m_spec; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeyCapSpec m_spec;
};

} // namespace corvane
