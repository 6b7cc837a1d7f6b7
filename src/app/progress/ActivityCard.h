#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/learning/ProgressSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

namespace corvane {

class GlassCard;

// The 20 weeks of days of the "Activité" card, one column per week, Monday on top, each day a 13-pt square
// in its level's colour with its count as tooltip; one accessible element giving the 20-week total.
// Each day grows in once, column by column, when the grid is first shown; a reload that keeps a day keeps
// it whole, and only days new to the grid grow in. Threads: GUI thread.
class HeatGrid : public QWidget {
    Q_OBJECT
public:
    explicit HeatGrid(QWidget* parent = nullptr);

    void setCells(QList<HeatCell> cells);
    const QList<HeatCell>& cells() const { return m_cells; }
    // Clock, reduce motion and still pictures; the window hands it down.
    void setEnvironment(const ThemeEnvironment& environment);
    QRectF cellRect(qsizetype index) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startEntrances();

    QList<HeatCell> m_cells;
    ThemeEnvironment m_environment;
    QHash<QDateTime, double> m_enteredAt; // day -> clock time its entrance started
};

// The "Activité" card: title row with the legend, then the grid, on a glass tile.
GlassCard* makeActivityCard(HeatGrid* grid, QWidget* parent);

} // namespace corvane
