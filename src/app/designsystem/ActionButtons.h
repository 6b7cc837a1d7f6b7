#pragma once

#include "design/RGBA.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/KeyCap.h"
#include "designsystem/PressableButton.h"

#include <QFont>
#include <QLinearGradient>
#include <optional>

namespace corvane {

class ShapeShadowEffect;

// The ready-made buttons of every window and panel. They only draw a key hint: the screen binds the key.
//
//   ┌─────────────────────────────┐   horizontalPadding | title (one line, never truncated: the button
//   │ pad  Remplacer  [↵]   pad   │   widens) | 8 pt | key cap (20 high, 20 wide at least) | padding;
//   └─────────────────────────────┘   height fixed, content centred, clicks on the whole rectangle.
struct ActionButtonSpec {
    QString title;
    std::optional<QString> keyHint; // present, even empty: a key cap after the title
    qreal height = 38;
    qreal radius = 12;
    qreal fontSize = 13;
    QFont::Weight weight = QFont::DemiBold; // primary only: a secondary title is always semibold
    qreal horizontalPadding = 14;
    bool hasShadow = true; // primary only

    bool operator==(const ActionButtonSpec&) const = default;
};

namespace ActionButton {

inline constexpr qreal keyGap = 8;
// The key cap of a button's hint.
KeyCapSpec keyCap(const QString& hint, bool onAccent);

struct Layout {
    QSizeF size;
    QRectF title;
    std::optional<QRectF> keyCap;
};
// What a layout measures of the title's and key cap's text.
struct Measures {
    qreal titleWidth = 0;
    qreal lineHeight = 0;
    std::optional<QSizeF> keyCap;
};
Measures measure(const ActionButtonSpec& spec, const QFont& titleFont, bool onAccent);
// Where title and key cap go in a button of the given width (at least the ideal one), content centred.
Layout layout(const ActionButtonSpec& spec, const Measures& measures, qreal width = 0);
Layout layout(const ActionButtonSpec& spec, const QFont& titleFont, bool onAccent, qreal width = 0);

// The primary fill: the palette's gradient, diagonal on a dark palette, vertical on a light one.
QLinearGradient primaryGradient(const CorvanePalette& palette, const QRectF& rect);
ShadowSpec primaryShadow(const ActionButtonSpec& spec, const CorvanePalette& palette);

} // namespace ActionButton

// What the primary and secondary buttons share: a title, an optional key cap and a size that follows
// them (never smaller, so a long title widens the button instead of being cut).
class TitledActionButton : public PressableButton {
    Q_OBJECT
public:
    void setSpec(const ActionButtonSpec& spec);
    const ActionButtonSpec& spec() const { return m_spec; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    TitledActionButton(const ActionButtonSpec& spec, bool onAccent, QWidget* parent);
    virtual QFont titleFont() const = 0;
    virtual void specChanged() {}
    // Paints the title in `colour` and the key cap, laid out in the button's width.
    void paintContent(QPainter& painter, const RGBA& colour);

private:
    // Measured once per spec (the title's font follows from it): layouts ask the size hint again and again.
    const ActionButton::Measures& measures() const;

    ActionButtonSpec m_spec;
    bool m_onAccent;
    mutable std::optional<ActionButton::Measures> m_measures;
};

// The filled call to action of a screen.
class PrimaryActionButton : public TitledActionButton {
    Q_OBJECT
public:
    explicit PrimaryActionButton(const ActionButtonSpec& spec, QWidget* parent = nullptr);

protected:
    QFont titleFont() const override;
    void specChanged() override;
    void paintLabel(QPainter& painter) override;
    void environmentChanged(const ThemeEnvironment& previous) override;
};

// The quieter companion: control fill and a 1-pt border, semibold title, no shadow.
class SecondaryActionButton : public TitledActionButton {
    Q_OBJECT
public:
    explicit SecondaryActionButton(const ActionButtonSpec& spec, QWidget* parent = nullptr);

protected:
    QFont titleFont() const override;
    void paintLabel(QPainter& painter) override;
};

// A small square or round button showing one symbol; its label is both its accessible name and tooltip.
struct IconButtonSpec {
    QString systemName;
    QString label;
    qreal size = 28;
    std::optional<qreal> cornerRadius; // absent: size / 2, a circle
    qreal iconSize = 11;
    std::optional<RGBA> fill; // absent: the palette's hoverFill

    bool operator==(const IconButtonSpec&) const = default;
};

class IconButton : public PressableButton {
    Q_OBJECT
public:
    explicit IconButton(const IconButtonSpec& spec, QWidget* parent = nullptr);
    void setSpec(const IconButtonSpec& spec);
    const IconButtonSpec& spec() const { return m_spec; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static qreal cornerRadius(const IconButtonSpec& spec);
    static RGBA fill(const IconButtonSpec& spec, const CorvanePalette& palette);

protected:
    void paintLabel(QPainter& painter) override;

private:
    IconButtonSpec m_spec;
};

} // namespace corvane
