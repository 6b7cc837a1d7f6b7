#pragma once

#include "designsystem/GlassSurface.h"
#include "designsystem/GlowHalo.h"
#include "kit/models/WritingMode.h"
#include "panel/PanelActions.h"

#include <optional>

class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace corvane {

class IconButton;
class SegmentedTrack;

namespace PanelCardLayout {
// The body's height limit: the glass height less the header and the footer, never below 80; before they
// are measured, a fixed allowance of 146.
double contentLimit(double maxGlassHeight, std::optional<double> header, std::optional<double> footer);
} // namespace PanelCardLayout

// The glass card of a request: header (mode picker or brand, swap, close), the body in a scroll area that
// takes the body's height up to the limit, and the footer. The card's width is fixed; its height follows
// the body. On a static backdrop the body is shown whole, without a scroll area. The card's glow halo lies
// behind its glass, inset by 8 and blurred outwards into the card's margins, which leave it room; it shows
// wherever the glass does not cover it opaquely, so a still picture of the card shows it too.
//
//   ┌──────────────────────────────────────────┐
//   │16 [Corriger|Traduire|Reformuler]  ⇄  ✕ 12│ header, 12 above, 2 below
//   │20  body (scrolls beyond the limit)     20│ 16 above
//   │16  footer                              16│ 20 above, 16 below
//   └──────────────────────────────────────────┘
class PanelCard : public GlassCard {
    Q_OBJECT

public:
    explicit PanelCard(const PanelActions& actions, QWidget* parent = nullptr);

    void setMode(std::optional<WritingMode> mode);
    void setCardWidth(double width);
    void setOffersSwap(bool offers);
    // Takes ownership; the previous body or footer is deleted (after the next repaint, while the card shows).
    void setBody(QWidget* body);
    void setFooter(QWidget* footer);
    // A notice above the body (none: no notice); owned like the body.
    void setBanner(QWidget* banner);
    QWidget* banner() const { return m_banner; }
    QWidget* body() const { return m_body; }
    QWidget* footerWidget() const { return m_footer; }
    // Sizes the card again after the body changed in place.
    void fitToBody();

    // Holds the sizing of the card while several of its parts change, then sizes it once. Nests.
    class Batch {
    public:
        explicit Batch(PanelCard& card) : m_card(card) { ++card.m_batchDepth; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PanelCard& m_card;
    };

    // The body's height limit at the moment, and the height its scroll area takes.
    double contentLimit() const;
    double scrollHeight() const;
    bool scrolls() const;

    // The halo's style, and the rectangle its gradient fills, in the card's coordinates.
    static const GlowHaloStyle& haloStyle();
    QRectF haloRect() const;

protected:
    void environmentChanged(const ThemeEnvironment& previous) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildHeader();
    void retire(QWidget* old);

    PanelActions m_actions;
    std::optional<WritingMode> m_mode;
    bool m_offersSwap = false;
    QWidget* m_content;
    QWidget* m_header;
    SegmentedTrack* m_picker = nullptr; // the mode picker, when the header shows it
    QHBoxLayout* m_headerLayout;
    QScrollArea* m_scroll;
    QWidget* m_bodyFrame;
    QWidget* m_body = nullptr;
    QWidget* m_banner = nullptr;
    int m_batchDepth = 0;
    bool m_fitPending = false;
    QWidget* m_footerFrame;
    QWidget* m_footer = nullptr;
};

} // namespace corvane
