#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/learning/ProgressSnapshot.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace corvane {

class GlassCard;
class MistakeRow;

// "Tes fautes répétées": one row per insight in the given order (title, count and trend, example, bar),
// each row one accessible element; the empty text when there is none. Rows are matched across snapshots
// by the insight's id: a kept row updates its texts and its bar glides from the fraction it shows to the
// new one, instead of growing again from empty. Threads: GUI thread.
class MistakesCard : public QWidget {
    Q_OBJECT
public:
    explicit MistakesCard(QWidget* parent = nullptr);

    void setInsights(const QList<MistakeInsight>& insights);
    void setEnvironment(const ThemeEnvironment& environment);
    GlassCard* tile() const { return m_tile; }

private:
    GlassCard* m_tile = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_empty = nullptr;
    QHash<QString, MistakeRow*> m_rows; // insight id (and first-row mark) -> its row, in no order
    ThemeEnvironment m_environment;
};

} // namespace corvane
