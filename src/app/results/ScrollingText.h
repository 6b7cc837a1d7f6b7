#pragma once

#include "results/ScrollingGeometry.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace corvane {

// A height-limited scroll container that keeps a given place of its content in view: short content takes
// its own height and does not scroll; long content stops at the limit and scrolls; every change of the
// focus (a fraction of the content's height) scrolls that place into view, animated over 0.2 s unless
// motion is reduced. With a still backdrop (renders) nothing scrolls and the content is cut at the limit.
// Threads: GUI thread.
class ScrollingText : public QWidget {
    Q_OBJECT
public:
    ScrollingText(QWidget* content, double maxHeight, bool fillsHeight, QWidget* parent = nullptr);

    // A new focus scrolls; the same focus, or none, leaves the scroll where it is. Before the first layout
    // the scroll waits for it and then jumps.
    void setFocusPosition(std::optional<double> focus);
    // The focus the content opens with: recorded, nothing scrolls.
    void setInitialFocus(std::optional<double> focus) { focus_ = focus; }
    // Replaces the content (the previous one is deleted) and keeps the scroll where it was, so a rebuilt
    // list scrolls from its old place, and only when the focus then changes.
    void setContent(QWidget* content);
    // A part of the content that focus scrolls also show whole (a list's current row): the focus brings
    // its place near, this keeps it from being cut at either edge. None by default.
    void setKeptInView(QWidget* part) { keptInView_ = part; }
    ScrollingGeometry geometryAt(int width) const;
    double maximumViewHeight() const { return maxHeight_; }
    int scrollOffset() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollToFocus(bool animated);

    QWidget* content_;
    QScrollArea* area_;
    QVariantAnimation* animation_;
    double maxHeight_;
    bool fillsHeight_;
    std::optional<double> focus_;
    QPointer<QWidget> keptInView_;
    bool scrollPending_ = false;
};

} // namespace corvane
