#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/progress/ProgressModel.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace corvane {

class BadgesCard;
class ElidedLabel;
class FlameIcon;
class GlassCard;
class HeatGrid;
class MistakesCard;
class ProgressBar;
class ReviewCardView;
class SegmentedTrack;

// The whole content of the progress window, 940 × 700, always in the light palette:
//
//   [56 pt gap] Progression [Espagnol · B1] error line …        [Semaine|Mois|Tout]
//   [Niveau] [Série] [Précision] [Phrases corrigées]
//   [Activité              ] [Révision du jour]
//   [Tes fautes répétées   ] [Badges          ]
//
// It only lays out what the model's snapshot holds. Its parts are made once and follow the model, so the
// entrance (tiles and cards popping in by index, heat-map days growing in column by column, bars growing)
// plays once when the window is first shown and a reload only updates what changed. Showing the view loads
// the model; an offscreen render never shows it, so a render draws exactly the snapshot it was given.
// Threads: GUI thread; the model must outlive the view.
class ProgressWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{940, 700};

    explicit ProgressWindowView(ProgressModel& progress, QWidget* parent = nullptr);
    // The palette is always the light one; the rest (motion, still pictures, clock) comes from the host.
    void setEnvironment(ThemeEnvironment environment);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Stats {
        GlassCard* level = nullptr;
        QLabel* levelFigure = nullptr;
        QLabel* levelCaption = nullptr;
        ProgressBar* levelBar = nullptr;
        GlassCard* streak = nullptr;
        FlameIcon* flame = nullptr;
        QLabel* streakFigure = nullptr;
        QLabel* streakUnit = nullptr;
        QLabel* record = nullptr;
        GlassCard* precision = nullptr;
        QLabel* precisionFigure = nullptr;
        QLabel* precisionCaption = nullptr;
        GlassCard* sentences = nullptr;
        QLabel* sentencesFigure = nullptr;
        QLabel* translations = nullptr;
    };

    QWidget* makeHeader();
    QWidget* makeStats();
    QWidget* makeColumns();
    void updateHeader();
    void updateStats();
    void updateCards();
    void updateReview();

    ProgressModel& m_progress;
    ThemeEnvironment m_environment{CorvanePalette::givre()};
    QWidget* m_content = nullptr;
    // Header.
    QHBoxLayout* m_headerRow = nullptr;
    QWidget* m_chip = nullptr;
    ElidedLabel* m_error = nullptr;
    SegmentedTrack* m_periods = nullptr;
    Stats m_stats;
    // Columns.
    HeatGrid* m_heat = nullptr;
    MistakesCard* m_mistakes = nullptr;
    ReviewCardView* m_review = nullptr;
    BadgesCard* m_badges = nullptr;
};

} // namespace corvane
