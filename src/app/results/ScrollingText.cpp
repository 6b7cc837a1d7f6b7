#include "results/ScrollingText.h"

#include "designsystem/ScrollIndicator.h"
#include "results/ResultBody.h"

#include <QEasingCurve>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

namespace corvane {

namespace {
constexpr int focusScrollMilliseconds = 200; // ease-in-out, like the panel's other short moves
}

ScrollingText::ScrollingText(QWidget* content, double maxHeight, bool fillsHeight, QWidget* parent)
    : QWidget(parent), content_(content), area_(new QScrollArea(this)),
      animation_(new QVariantAnimation(this)), maxHeight_(maxHeight), fillsHeight_(fillsHeight) {
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidget(content_);
    // Transparent without a style sheet on the area: one there would restyle every widget of the content.
    area_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false); // setWidget turned it on
    ScrollIndicator::install(
        area_, [this] { return ScrollIndicator::thumbColour(ResultBody::themeOf(this).palette); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    animation_->setDuration(focusScrollMilliseconds);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { area_->verticalScrollBar()->setValue(value.toInt()); });
}

ScrollingGeometry ScrollingText::geometryAt(int width) const {
    const int contentHeight =
        content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    return {maxHeight_, fillsHeight_, double(std::max(contentHeight, 0))};
}

int ScrollingText::heightForWidth(int width) const {
    if (fillsHeight_) // the limit whatever the content: no need to lay it out at this width
        return int(std::ceil(maxHeight_));
    const bool still = ResultBody::themeOf(this).usesStaticBackdrop;
    return int(std::ceil(geometryAt(width).viewportHeight(still)));
}

QSize ScrollingText::sizeHint() const {
    const int width = std::max(content_->sizeHint().width(), 1);
    return {width, heightForWidth(width)};
}

void ScrollingText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    area_->setGeometry(rect());
    const bool still = ResultBody::themeOf(this).usesStaticBackdrop;
    const bool scrolls = !still && (fillsHeight_ || geometryAt(width()).isScrollable());
    // Always on, not as needed: the indicator takes no width, and a scroll area that may need a bar measures
    // its content once more at a narrower width for it.
    area_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!scrolls)
        area_->verticalScrollBar()->setValue(0); // cut at the limit (or at full height) from the top
    else if (scrollPending_)
        scrollToFocus(false);
    scrollPending_ = false;
}

void ScrollingText::setContent(QWidget* content) {
    if (content == content_)
        return;
    // Where a running scroll was going: that is where the old content stood.
    const int offset =
        animation_->state() == QAbstractAnimation::Running ? animation_->endValue().toInt() : scrollOffset();
    animation_->stop();
    area_->setWidget(content); // deletes the old content and scrolls to the top
    content_ = content;
    content_->setAutoFillBackground(false);
    area_->verticalScrollBar()->setValue(offset);
    updateGeometry();
}

void ScrollingText::setFocusPosition(std::optional<double> focus) {
    const bool changed = focus && focus != focus_;
    focus_ = focus;
    if (!changed)
        return;
    if (width() == 0 || !isVisible())
        scrollPending_ = true;
    else
        scrollToFocus(!ResultBody::themeOf(this).reducesMotion);
}

void ScrollingText::scrollToFocus(bool animated) {
    const ThemeEnvironment& theme = ResultBody::themeOf(this);
    if (theme.usesStaticBackdrop || !focus_)
        return;
    const ScrollingGeometry geometry = geometryAt(width());
    double offset = geometry.offset(*focus_, height());
    if (keptInView_ && content_->isAncestorOf(keptInView_)) {
        if (content_->layout())
            content_->layout()->activate(); // a content just set has not placed its parts yet
        const int top = keptInView_->mapTo(content_, QPoint(0, 0)).y();
        offset = geometry.keepingInView(offset, top, top + keptInView_->height(), height());
    }
    const int target = int(std::lround(offset));
    animation_->stop();
    if (!animated) {
        area_->verticalScrollBar()->setValue(target);
        return;
    }
    animation_->setStartValue(area_->verticalScrollBar()->value());
    animation_->setEndValue(target);
    animation_->start();
}

int ScrollingText::scrollOffset() const {
    return area_->verticalScrollBar()->value();
}

} // namespace corvane
