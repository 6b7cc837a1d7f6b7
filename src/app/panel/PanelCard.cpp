/*
 * Lays out a request's card as a column of header, scrolling body and footer, and keeps the window
 * area it takes in step with its parts. Setters replace a part and end in one sizing step, which
 * limits the scroll area to what the glass height leaves and then settles the layouts from the
 * inside out. A batch postpones that step until its outermost scope closes. Painting draws the
 * halo first and the glass over it, and asks for further frames only for the ring where the halo
 * shows.
 */
#include "panel/PanelCard.h"

#include "design/CorvaneMark.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneType.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/AfterRepaint.h"
#include "designsystem/GlowHalo.h"
#include "designsystem/ScrollIndicator.h"
#include "designsystem/SegmentedTrack.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/TextImages.h"
#include "designsystem/WindowTimeline.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

// With a glass height of 600, a header of 46 and a footer of 70, the body gets 484. With a glass
// height of 150 the difference is 34, so the body gets the floor of 80. While either measure is
// absent, 600 gives 454.
double PanelCardLayout::contentLimit(double maxGlassHeight, std::optional<double> header,
                                     std::optional<double> footer) {
    if (!header || !footer)
        return maxGlassHeight - 146;
    const double limit = maxGlassHeight - *header - *footer;
    // NaN needs its own test: std::max would return it, because every comparison with NaN is
    // false.
    return std::isnan(limit) ? 80 : std::max(limit, 80.0);
}

namespace {

QString modeTitle(WritingMode mode) {
    switch (mode) {
    case WritingMode::correct:
        return QStringLiteral("Corriger");
    case WritingMode::translate:
        return QStringLiteral("Traduire");
    case WritingMode::rephrase:
        return QStringLiteral("Reformuler");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so the compiler
    // can warn when a mode is added.
    return {};
}

// The header's mode picker: one segment per mode, in the order of the modes.
SegmentedTrackSpec modePickerSpec() {
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Mode");
    for (WritingMode mode : {WritingMode::correct, WritingMode::translate, WritingMode::rephrase})
        spec.segments.append({QVariant::fromValue(mode), modeTitle(mode)});
    spec.height = CorvaneMetrics::headerSegmentHeight;
    spec.fontSize = CorvaneType::headerSegment;
    spec.inset = CorvaneMetrics::headerTrackInset;
    spec.segmentPadding = CorvaneMetrics::headerSegmentPadding;
    return spec;
}

// The brand in place of the picker: the logo tile and the product's name.
class Brand : public ThemedWidget {
public:
    explicit Brand(QWidget* parent) : ThemedWidget(parent) {
        // The width is tile, gap of 8 and text advance, rounded up. The paint method uses the same
        // font and gap, so a change to one must be made in both.
        setFixedSize(int(std::ceil(CorvaneMetrics::logoTile + 8 +
                                   TextImages::advance(CorvaneType::font(14, QFont::DemiBold), name()))),
                     int(CorvaneMetrics::logoTile));
        setAccessibleName(name());
    }
    static QString name() { return QStringLiteral("Corvane"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        LogoTile::paint(painter, QRectF(0, 0, CorvaneMetrics::logoTile, CorvaneMetrics::logoTile));
        painter.setFont(CorvaneType::font(14, QFont::DemiBold));
        painter.setPen(toQColor(environment().palette.textPrimary));
        TextImages::draw(painter, QRectF(CorvaneMetrics::logoTile + 8, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name());
    }
};

} // namespace

// Each widget is the parent of later ones, so the initialisers rely on the order in which the
// header declares the members. The body frame starts without a parent and belongs to the scroll
// area once that receives it.
PanelCard::PanelCard(const PanelActions& actions, QWidget* parent)
    : GlassCard(GlassStyle{CorvaneMetrics::panelRadius, 30, 18, std::nullopt}, parent), m_actions(actions),
      m_content(new QWidget(this)), m_header(new QWidget(m_content)),
      m_headerLayout(new QHBoxLayout(m_header)), m_scroll(new QScrollArea(m_content)),
      m_bodyFrame(new QWidget), m_footerFrame(new QWidget(m_content)) {
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerLayout->setContentsMargins(16, 12, 12, 2);
    m_headerLayout->setSpacing(8);
    column->addWidget(m_header);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The glass shows through the scroll area.
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    ScrollIndicator::install(m_scroll,
                             [this] { return ScrollIndicator::thumbColour(environment().palette); });
    auto* bodyLayout = new QVBoxLayout(m_bodyFrame);
    bodyLayout->setContentsMargins(20, 16, 20, 0);
    bodyLayout->setSpacing(0);
    m_scroll->setWidget(m_bodyFrame);
    m_bodyFrame->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    auto* footerLayout = new QVBoxLayout(m_footerFrame);
    footerLayout->setContentsMargins(16, 20, 16, 16);
    column->addWidget(m_footerFrame);

    // The halo reaches beyond the glass by its spread less its inset: the margins leave it that room too.
    const int reach = int(std::ceil(GlowHalo::spread(haloStyle()) - CorvaneMetrics::panelGlowInset));
    const QMargins room = contentsMargins();
    setContentsMargins(std::max(room.left(), reach), std::max(room.top(), reach),
                       std::max(room.right(), reach), std::max(room.bottom(), reach));

    setContent(m_content);
    setCardWidth(CorvaneMetrics::panelWidth);
    // Comes last because it ends by sizing the card, which needs the frames, their layouts and the
    // width set above.
    rebuildHeader();
}

void PanelCard::setMode(std::optional<WritingMode> mode) {
    // The constructor has already built the brand header, so a first call without a mode stops
    // here.
    if (mode == m_mode && m_headerLayout->count() > 0)
        return;
    // Only a change from one mode to another keeps the picker. Going to or from no mode exchanges
    // it for the brand, which takes a rebuild.
    const bool keepsPicker = m_picker && mode && m_mode;
    m_mode = mode;
    if (keepsPicker) // the plate slides to the new mode
        m_picker->setSelection(QVariant::fromValue(*mode));
    else
        rebuildHeader();
}

void PanelCard::setOffersSwap(bool offers) {
    if (offers == m_offersSwap)
        return;
    m_offersSwap = offers;
    rebuildHeader();
}

void PanelCard::setCardWidth(double width) {
    const int fixed = int(std::round(width));
    // An unchanged width skips the sizing step. The fixed width set here is also what the height
    // measurements read back as the minimum width.
    if (m_content->minimumWidth() == fixed && m_content->maximumWidth() == fixed)
        return;
    m_content->setFixedWidth(fixed);
    fitToBody();
}

void PanelCard::rebuildHeader() {
    // Taking an item out of a layout leaves both the item and its widget to the caller, so both
    // are deleted. The stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_headerLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old picker was deleted with the items; a pointer left over would make setMode call into
    // a dead widget.
    m_picker = nullptr;
    if (m_mode) {
        m_picker = new SegmentedTrack(modePickerSpec(), m_header);
        m_picker->setSelection(QVariant::fromValue(*m_mode));
        connect(m_picker, &SegmentedTrack::segmentClicked, this,
                [this](const QVariant& value) { m_actions.switchMode(value.value<WritingMode>()); });
        m_headerLayout->addWidget(m_picker);
    } else {
        m_headerLayout->addWidget(new Brand(m_header));
    }
    m_headerLayout->addStretch(1);
    if (m_offersSwap) {
        auto* swap = new IconButton(IconButtonSpec{QStringLiteral("arrow.left.arrow.right"),
                                                   QStringLiteral("Inverser les langues"),
                                                   28,
                                                   {},
                                                   10,
                                                   {}},
                                    m_header);
        connect(swap, &QAbstractButton::clicked, this, [this] { m_actions.swapLanguages(); });
        m_headerLayout->addWidget(swap);
    }
    auto* close = new IconButton(
        IconButtonSpec{QStringLiteral("xmark"), QStringLiteral("Fermer (Échap)"), 28, {}, 11, {}}, m_header);
    connect(close, &QAbstractButton::clicked, this, [this] { m_actions.dismiss(); });
    m_headerLayout->addWidget(close);
    fitToBody();
}

void PanelCard::retire(QWidget* old) {
    if (!old)
        return;
    // Deleting a view's widgets costs about as much as building them: a body or footer replaced while the
    // card shows goes after the frame that shows its successor, out of its layout and out of sight until
    // then (moved off the card, where nothing paints it; hiding it would walk its whole tree). One that
    // holds the keyboard focus goes at once, and the focus with it.
    const QWidget* focus = QApplication::focusWidget();
    if (!isVisible() || (focus && (focus == old || old->isAncestorOf(focus)))) {
        delete old;
        return;
    }
    if (QLayout* layout = old->parentWidget() ? old->parentWidget()->layout() : nullptr)
        layout->removeWidget(old);
    // Moved by its own size plus 1000, so no part of it reaches back into the visible area,
    // however large it is.
    old->move(-old->width() - 1000, -old->height() - 1000);
    // The widget is still a child of its frame and dies with the card if that goes first; the
    // guarded pointer is null then, and deleting it does nothing.
    runAfterRepaint(this, [old = QPointer<QWidget>(old)] { delete old.data(); });
}

void PanelCard::setBody(QWidget* body) {
    // The new body must not be the one already set, since that one is retired first. Null leaves
    // the card without a body.
    retire(m_body);
    m_body = body;
    if (body) {
        m_bodyFrame->layout()->addWidget(body);
        body->show(); // a widget moved to another parent comes hidden
    }
    fitToBody();
}

void PanelCard::setBanner(QWidget* banner) {
    delete m_banner;
    m_banner = banner;
    if (banner) {
        // Index 0 keeps the notice above the body whichever of the two is set first, because
        // bodies are appended at the end. Unlike a body, a replaced notice is deleted at once.
        static_cast<QVBoxLayout*>(m_bodyFrame->layout())->insertWidget(0, banner);
        banner->show();
    }
    fitToBody();
}

void PanelCard::setFooter(QWidget* footer) {
    retire(m_footer);
    m_footer = footer;
    if (footer) {
        m_footerFrame->layout()->addWidget(footer);
        footer->show();
    }
    fitToBody();
}

double PanelCard::contentLimit() const {
    // Before the first layout the content may have no width yet; the fixed width then stands in
    // for it.
    const int width = m_content->width() > 0 ? m_content->width() : m_content->minimumWidth();
    // Wrapped text has a height only for a given width, so a widget that depends on its width is
    // asked with the card's width and the others for their size hint.
    const auto measured = [width](QWidget* w) {
        return double(w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height());
    };
    return PanelCardLayout::contentLimit(environment().maxGlassHeight, measured(m_header),
                                         measured(m_footerFrame));
}

double PanelCard::scrollHeight() const {
    const int width = m_content->minimumWidth();
    const double bodyHeight = m_bodyFrame->hasHeightForWidth() ? m_bodyFrame->heightForWidth(width)
                                                               : m_bodyFrame->sizeHint().height();
    // A static backdrop shows the body at full height, so the limit is not applied.
    if (environment().usesStaticBackdrop)
        return bodyHeight;
    return std::min(bodyHeight, contentLimit());
}

bool PanelCard::scrolls() const {
    // The scroll bar policy is the one left by the last sizing, so during a batch the answer can
    // lag behind the body.
    return !environment().usesStaticBackdrop && scrollHeight() < m_bodyFrame->sizeHint().height() &&
           m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// With two nested batches the inner one takes the depth from 2 to 1 and does nothing; the outer
// one reaches 0 and sizes the card once, and only if a sizing was asked for meanwhile. The batch
// keeps a reference, so the card must outlive it.
PanelCard::Batch::~Batch() {
    if (--m_card.m_batchDepth == 0 && m_card.m_fitPending)
        m_card.fitToBody();
}

// Every setter that changes the size ends here. Inside a batch the request is only noted, however
// many there are.
void PanelCard::fitToBody() {
    if (m_batchDepth > 0) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    const int width = m_content->minimumWidth();
    const double bodyHeight = m_bodyFrame->hasHeightForWidth() ? m_bodyFrame->heightForWidth(width)
                                                               : m_bodyFrame->sizeHint().height();
    const double height = scrollHeight();
    // A body of 700 under a limit of 484 overflows and scrolls in 484; a body of 300 takes its 300
    // and needs no bar.
    const bool overflows = !environment().usesStaticBackdrop && bodyHeight > height;
    // Always on when it overflows: the indicator takes no width (see ScrollIndicator).
    m_scroll->setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Rounded up, so a fractional height does not cut the body's last pixel row.
    m_scroll->setFixedHeight(int(std::ceil(height)));
    // Nothing is shown yet when a card is built: settle the layouts now so that the size is right at once.
    for (QWidget* w : {m_header, m_footerFrame, m_content})
        if (w->layout())
            w->layout()->activate();
    // The header and footer layouts are activated before the content's, and the content is sized
    // before the card, because each outer size is computed from the inner ones.
    m_content->adjustSize();
    if (layout())
        layout()->activate();
    adjustSize();
}

const GlowHaloStyle& PanelCard::haloStyle() {
    // One shared instance, so the margins reserved in the constructor and the halo painted later
    // follow the same blur.
    static const GlowHaloStyle style{28, CorvaneMetrics::panelGlowBlur, {}, {}};
    return style;
}

QRectF PanelCard::haloRect() const {
    // Each edge moves inwards: with an inset of 8, glass 400 wide gives a halo rectangle 384 wide.
    const double inset = CorvaneMetrics::panelGlowInset;
    return cardRect().adjusted(inset, inset, -inset, -inset);
}

void PanelCard::paintEvent(QPaintEvent* event) {
    {
        // Behind the glass: where it covers the halo opaquely there is nothing to colour.
        const QRegion visible = QRegion(rect()) - opaqueRegion();
        // Limits the painting to the part this event asks for. When it is empty the halo is
        // skipped, but the next frame is still requested below, so a repaint of the glass alone
        // does not stop the animation.
        const QRegion exposed = visible & event->region();
        if (!exposed.isEmpty()) {
            QPainter painter(this);
            GlowHalo::paint(painter, haloRect(), haloStyle(), environment(), environment().now(), exposed);
        }
        // Its next frame repaints the ring it shows in, not the whole card.
        if (GlowHalo::turns(haloStyle(), environment()))
            WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval, visible);
    }
    // Drawn after the halo so that the glass lies over it. The halo's painter has ended by now, as
    // a widget takes one active painter at a time.
    GlassCard::paintEvent(event);
}

void PanelCard::environmentChanged(const ThemeEnvironment& previous) {
    GlassCard::environmentChanged(previous);
    // The height limit and the static backdrop both come from the environment, so a change there
    // can alter the card's height.
    fitToBody();
}

} // namespace corvane
