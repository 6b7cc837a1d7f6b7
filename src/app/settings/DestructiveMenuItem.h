#pragma once

class QAction;
class QMenu;

namespace corvane {

// A menu entry whose action cannot be taken back ("Ne plus apprendre"): its text is drawn in the light
// palette's danger colour, except while highlighted, where the menu's own highlight colours keep it
// legible. The mark lives on the action; the menu draws it through a style of its own.
// Threads: GUI thread.
void markDestructive(QMenu& menu, QAction* action);
bool isDestructive(const QAction* action);

} // namespace corvane
