#pragma once

class QWidget;
class QAccessibleInterface;
class QString;
class QObject;

namespace corvane {

// The quick menu card as assistive technologies see it: one element named "Corvane" holding one
// button per row (header and separators are skipped), named by the row's title alone (not its
// shortcut), whose press action activates the row as a click would. Installed once as a factory for
// QuickMenuView.
QAccessibleInterface* quickMenuAccessible(const QString& className, QObject* object);

} // namespace corvane
