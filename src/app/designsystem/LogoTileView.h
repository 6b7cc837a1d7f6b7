#pragma once

#include <QWidget>

namespace corvane {

// The application's logo as a small view: exactly `side` × `side`, decoration only (hidden from
// accessibility). The drawing itself is the design module's LogoTile.
class LogoTileView : public QWidget {
    Q_OBJECT
public:
    explicit LogoTileView(qreal side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_side;
};

} // namespace corvane
