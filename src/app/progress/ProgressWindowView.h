#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/progress/ProgressModel.h"

#include <QWidget>

class QVBoxLayout;

namespace corvane {

// The whole content of the progress window, 940 × 700, always in the light palette:
//
//   [56 pt gap] Progression [Espagnol · B1] error line …        [Semaine|Mois|Tout]
//   [Niveau] [Série] [Précision] [Phrases corrigées]
//   [Activité              ] [Révision du jour]
//   [Tes fautes répétées   ] [Badges          ]
//
// It only lays out what the model's snapshot holds and rebuilds when the model changes. Showing the
// view loads the model; an offscreen render never shows it, so a render draws exactly the snapshot it was
// given. Threads: GUI thread; the model must outlive the view.
class ProgressWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{940, 700};

    explicit ProgressWindowView(ProgressModel& progress, QWidget* parent = nullptr);
    // The palette is always the light one; the rest (motion, still pictures) comes from the host.
    void setEnvironment(ThemeEnvironment environment);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* header();
    QWidget* stats();
    QWidget* columns();

    ProgressModel& m_progress;
    ThemeEnvironment m_environment{CorvanePalette::givre()};
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace corvane
