#pragma once

#include <QWidget>
#include <memory>

namespace corvane {

// The tray popover's picture: the popover's view laid over the pale rounded surface (radius 22, rgb 246,
// 246, 252 at 0.86) that stands for the desktop's popover around it. The view is a child of the same size,
// centred on the surface. GUI thread.
class PopoverBackdrop : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 22;

    explicit PopoverBackdrop(std::unique_ptr<QWidget> content, QWidget* parent = nullptr);

    QWidget& content() const { return *m_content; }
    QSize sizeHint() const override { return m_content->sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace corvane
