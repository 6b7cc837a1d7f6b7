#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/Chip.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/KeyCap.h"
#include "designsystem/TabularText.h"
#include "kit/learning/RuleStatus.h"
#include "results/RunText.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

namespace corvane {

// The small painted pieces the result bodies are built from: cards, chips, key caps, buttons, placeholder
// bars and captions. Each paints with palette roles of the body that holds it.

// A rounded card holding a vertical stack: the result card (card fill, bordered) or the soft card. On a
// glass card's opaque middle, the glass leaves the inside of its plain middle to it (GlassPane).
class Card : public QWidget, public GlassPane {
    Q_OBJECT
public:
    struct Look {
        Role fill = &CorvanePalette::cardFill;
        std::optional<Role> stroke = &CorvanePalette::cardStroke;
        qreal strokeWidth = 1;
        qreal radius = 16;
        QMargins padding{16, 14, 16, 14};
    };
    // The result card: the card fill with its border, or a fill of its own and no border.
    static Look result(std::optional<Role> fill = std::nullopt);
    static Look soft(Role fill = &CorvanePalette::softCardFill);

    Card(Look look, int spacing, QWidget* parent = nullptr);
    QVBoxLayout* stack() const { return stack_; }
    void setLook(Look look);
    std::optional<QRectF> paneFill() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QVBoxLayout* stack_;
};

// A chip whose colours are palette roles: it follows the theme it is handed.
class RoleChip : public ChipView {
    Q_OBJECT
public:
    RoleChip(QString text, Role foreground, Role background, qreal fontSize = 11, QWidget* parent = nullptr);
    QString text() const { return spec().text; }

protected:
    void environmentChanged(const ThemeEnvironment& previous) override;

private:
    ChipSpec specFor(const CorvanePalette& palette) const;

    QString text_;
    Role foreground_;
    Role background_;
    qreal fontSize_;
};

// A key cap off the accent, 20 pt high, at least 20 wide, label 11 pt.
KeyCapView* keyCap(const QString& label);

// A button painted as a rounded shape (fill, optional border) around a row of child widgets, which
// take no mouse events of their own: the whole rectangle is the hit area.
class ShapeButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        std::optional<Role> fill;
        std::optional<Role> stroke;
        qreal strokeWidth = 1;
        qreal radius = 12; // a negative radius draws a capsule
        QMargins padding{12, 0, 12, 0};
        int minHeight = 0;
    };
    ShapeButton(Look look, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    // Children added to the row after construction must be made transparent to the mouse.
    void adopt(QWidget* child);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QHBoxLayout* row_;
};

// A painted symbol of the shared symbol table, as a fixed-size widget.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, qreal pointSize, QFont::Weight weight, Role colour, QSize box,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    qreal pointSize_;
    QFont::Weight weight_;
    Role colour_;
};

// A rounded placeholder bar spanning a fraction of the available width; hidden from accessibility. From
// the moment it is shown it pulses (SkeletonPulse) on its window's timeline, unless the theme is still.
class SkeletonBar : public QWidget {
    Q_OBJECT
public:
    SkeletonBar(qreal widthFraction, int height, QWidget* parent = nullptr);
    qreal widthFraction() const { return fraction_; }
    // When it first came on screen, on the theme's clock; none before.
    std::optional<double> shownAt() const { return shownAt_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal fraction_;
    std::optional<double> shownAt_;
};

// Fills a rounded shape (a negative radius: a capsule) and strokes its border inside its edge, as the cards
// and shape buttons here do; `keep` false for a colour that changes with every frame. `left`: the pixels of
// its plain middle that a glass card left to it (GlassCard::leftTo).
void paintShape(QPainter& painter, const QRectF& rect, qreal radius, std::optional<QColor> fill,
                std::optional<QColor> stroke, qreal strokeWidth, bool keep = true,
                const std::optional<GaussianShadow::LeftMiddle>& left = std::nullopt);
// The part of a shape filled with its colour alone: its plain middle (rows between the curved ends of a
// tall shape) less the stroke at its sides; none when the shape has no plain middle.
std::optional<QRectF> plainMiddle(const QRectF& rect, qreal radius, qreal strokeWidth);

// Text in one colour: a RunText of a single run.
RunText* textView(const QString& text, qreal size, QFont::Weight weight, Role colour,
                  QWidget* parent = nullptr);
// The small upper-case caption of a section.
RunText* sectionLabel(const QString& text, QWidget* parent = nullptr);
// A section title with an optional key hint on its trailing side; 18 pt above and 8 below.
QWidget* sectionHeader(const QString& title, const QString& key = {}, const QString& hint = {});
// Placeholder bars of the given width fractions stacked with a spacing, inside margins.
QWidget* skeletonBlock(std::initializer_list<qreal> fractions, int barHeight, int spacing, QMargins margins);
// A soft card of three placeholder lines, read as its caption (which is not drawn).
QWidget* skeletonCard(const QString& caption);
// The review state of a rule or note; the "+ Réviser plus tard" button calls onAdd. None for nothing.
QWidget* reviewStatusLink(RuleStatus::Review review, std::function<void()> onAdd);
// Rows and columns with given spacing and no margins.
QHBoxLayout* hbox(int spacing = 8);
QVBoxLayout* vbox(int spacing = 0);
// Adds a widget with padding above it (spacing in a stack whose own spacing is 0).
void addWithTopPadding(QBoxLayout* layout, QWidget* widget, int padding);

// Weights of the design's type ramp.
namespace FontWeight {
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;
} // namespace FontWeight

} // namespace corvane

namespace corvane {
// A secondary button without key hint.
QAbstractButton* secondaryButton(const QString& title, int height, qreal radius, qreal fontSize,
                                 int horizontalPadding);
// The solid, high-contrast action button with an optional key cap beside its title.
ShapeButton* inkButton(const QString& title, int height, const QString& keyHint = {});

// The key of an ink button: 11 pt semibold on a plate of the button's ink at 0.22, at least 20 x 20,
// radius 6. Hidden from accessibility: the button reads its title.
class InkKeyBadge : public QWidget {
    Q_OBJECT
public:
    explicit InkKeyBadge(const QString& key, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString key_;
};
// A row that takes the whole width: a stretch of at least `minimum` between its leading and trailing parts.
void addFlexibleSpace(QBoxLayout* layout, int minimum = 8);
} // namespace corvane
