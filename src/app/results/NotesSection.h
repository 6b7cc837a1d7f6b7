#pragma once

#include "results/NotesPlan.h"

#include <QBoxLayout>
#include <functional>

namespace corvane {

// The learning notes of a translation or rephrasing, added straight to a body's stack (no wrapper): a
// section header and one card per note, or the header and a placeholder card while they are written, or
// nothing. A note's review-later control calls onReviseLater with its position.
void addNotesSection(QBoxLayout* stack, const QString& title, const QString& tag, const NotesPlan& plan,
                     std::function<void(int)> onReviseLater);

} // namespace corvane
