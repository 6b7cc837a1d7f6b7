#pragma once

#include "design/CorvanePalette.h"
#include "design/MotionTiming.h"
#include "designsystem/ThemedWidget.h"
#include "kit/models/OnboardingStep.h"
#include "results/ResultParts.h"

#include <QBoxLayout>
#include <QGraphicsEffect>
#include <QPointer>
#include <optional>
#include <variant>

namespace corvane {

class RunText;

// The pieces the onboarding's step views share: the step layout (caption, title, content), the card and
// choice chrome, texts in palette roles, and the entrance of a step. Each reads its palette from the
// themed window content that holds it. Threads: GUI thread.

// Text of the onboarding: the system font at a size and weight (with tracking), in a palette role.
RunText* onboardingText(const QString& text, qreal size, QFont::Weight weight, Role colour,
                        qreal tracking = 0, QWidget* parent = nullptr);

// A colour part way (0...1) from one to another, each channel and the opacity alike.
QColor blend(const RGBA& from, const RGBA& to, double amount);

// The 1-pt separator line between two rows of a card.
QWidget* onboardingDivider();

// Moves a selectable control's on-amount (0 off, 1 on) to `on`: an ease-out over `duration`, at once
// under reduce motion, on a still picture or while hidden; and tells screen readers, and repaints.
void moveSelection(QWidget* control, AnimatedValue& amount, bool on, double duration,
                   const ThemeEnvironment& environment);

// Hands the environment of `widget`'s parent down to it: for content built after its view was themed.
void adoptTheme(QWidget* widget);

// The card chrome: the palette's cardFill behind the content, its cardStroke 1 pt inside the border.
Card* onboardingCard(qreal radius, QMargins padding, int spacing = 0,
                     QBoxLayout::Direction direction = QBoxLayout::TopToBottom);

// A symbol centred on a filled rounded tile (or a circle for a negative radius): the icon tiles of the
// access and sharing steps (decoration, hidden by their step), the granted check mark.
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    using Colour = std::variant<Role, RGBA>;
    SymbolTile(QString symbol, qreal pointSize, QFont::Weight weight, Colour colour, int side, qreal radius,
               Role fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    QFont::Weight m_weight;
    Colour m_colour;
    qreal m_radius;
    Role m_fill;
};

// A selectable choice (language chip, rhythm card): a button whose chrome follows isOn (choice fill and a
// 1.5-pt stroke, with a glow below when it `glows`), its whole rounded rectangle clickable. The children
// of its layout take no mouse events. A change of isOn blends the colours over 0.25 s (at once under
// reduce motion). It carries the selected state for screen readers.
class ChoiceButton : public ThemedButton {
    Q_OBJECT
public:
    ChoiceButton(qreal radius, bool glows, QBoxLayout::Direction direction, QWidget* parent = nullptr);
    QBoxLayout* stack() const { return m_stack; }
    void adopt(QWidget* child);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    qreal m_radius;
    bool m_glows;
    bool m_on = false;
    AnimatedValue m_onAmount;
    QBoxLayout* m_stack;
};

// The frame of a numbered step: its caption, its title (30 pt bold, a header) and its content, 56 pt from
// the sides and 22 pt from the top.
class OnboardingStepLayout : public QWidget {
    Q_OBJECT
public:
    OnboardingStepLayout(OnboardingStep step, const QString& title, QWidget* parent = nullptr);
    // Adds a block of the content below what is there, `topPadding` below it.
    void add(QWidget* block, int topPadding = 0, Qt::Alignment alignment = {});
    QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content;
};

// The entrance of a step: opacity, a horizontal slide along the move and a blur, from progress 0 to 1 on
// the step timing of the environment that holds it. Removes itself when done.
class StepInEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    StepInEffect(QWidget* target, double direction);
    double progress(double now) const;
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> m_target;
    double m_direction;
    std::optional<double> m_start; // set by the first frame
    bool m_reducesMotion = false;
};

// Plays the entrance on a step view that has just been shown; nothing on a still picture.
void stepIn(QWidget* view, double direction);

} // namespace corvane
