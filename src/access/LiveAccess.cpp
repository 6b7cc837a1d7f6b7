#include "access/LiveAccess.h"

#include "access/SystemClipboard.h"
#include "access/SystemFocusAccess.h"
#include "access/SystemKeyboard.h"

#include <QGuiApplication>

namespace corvane::LiveAccess {

std::shared_ptr<AtspiSelectionService> selectionService() {
    return std::make_shared<AtspiSelectionService>(
        std::make_shared<SystemFocusAccess>(AtspiBus::shared()),
        std::make_shared<SystemClipboard>(QGuiApplication::clipboard()), std::make_shared<SystemKeyboard>());
}

} // namespace corvane::LiveAccess
