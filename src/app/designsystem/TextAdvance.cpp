#include "designsystem/TextAdvance.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <utility>

namespace corvane {

namespace {

// Emptied before the application ends: a font must not outlive the font database.
QHash<std::pair<QFont, QString>, qreal>& known() {
    static auto* const cache = [] {
        auto* made = new QHash<std::pair<QFont, QString>, qreal>;
        qAddPostRoutine([] { known().clear(); });
        return made;
    }();
    return *cache;
}

} // namespace

qreal textAdvance(const QFont& font, const QString& text) {
    std::pair<QFont, QString> key(font, text);
    if (const auto hit = known().constFind(key); hit != known().cend())
        return *hit;
    if (known().size() >= 512) // labels, not prose: a full cache means something measures changing texts
        known().clear();
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    known().insert(std::move(key), advance);
    return advance;
}

} // namespace corvane
