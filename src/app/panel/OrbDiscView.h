#pragma once

#include "designsystem/ThemedWidget.h"

namespace corvane {

// The composing orb in its dark disc as a view of its own, `diameter` square, for a row laid out by others
// (the wide body's paragraph progress). Its shadow is drawn beyond its square by a shadow effect, so the
// layout keeps the disc's size. The orb turns while the environment animates.
// Threads: GUI thread.
class OrbDiscView : public ThemedWidget {
    Q_OBJECT

public:
    OrbDiscView(double diameter, double orbSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_orbSize;
};

} // namespace corvane
