#pragma once

#include <QWidget>
#include <memory>

namespace corvane {

// Shows a whole window's content clipped to a rounded rectangle, for still pictures: the content is drawn
// into an image of the painter's pixel ratio and laid through the clip. The content is owned, not a child,
// so it is drawn once. GUI thread.
class RoundedClip : public QWidget {
    Q_OBJECT

public:
    RoundedClip(std::unique_ptr<QWidget> content, QSize size, double radius, QWidget* parent = nullptr);
    ~RoundedClip() override;

    QWidget& content() const { return *m_content; }
    QSize sizeHint() const override { return m_content->size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QWidget> m_content;
    double m_radius;
};

} // namespace corvane
