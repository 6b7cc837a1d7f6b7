#pragma once

#include "designsystem/ThemedWidget.h"
#include "panel/PanelActions.h"
#include "panel/PanelFooterKind.h"

namespace corvane {

// The small status capsule of the footer while work is under way: a small orb disc and the sweeping
// status text on the palette's chip fill. Screen readers read the text.
class PanelStatusPill : public ThemedWidget {
    Q_OBJECT

public:
    explicit PanelStatusPill(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The footer of a result card: an optional notice, then the leading part (status pill, hints, review
// progress or XP chip) and the buttons that PanelFooterContent decided, each reporting to the actions.
class PanelFooter : public ThemedWidget {
    Q_OBJECT

public:
    struct Model {
        PanelFooterKind kind;
        std::optional<QString> status;
        std::optional<qint64> xp;
        bool xpIsDoubled = false;
        std::optional<QString> notice;
        bool operator==(const Model&) const = default;
    };

    PanelFooter(const Model& model, const PanelActions& actions, QWidget* parent = nullptr);
    const Model& model() const { return m_model; }
    // The buttons as built, in order, for tests and accessibility checks.
    QList<QAbstractButton*> buttons() const;

private:
    Model m_model;
};

} // namespace corvane
