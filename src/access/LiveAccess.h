#pragma once

#include "access/AtspiSelectionService.h"

namespace corvane::LiveAccess {

// The live selection service over the accessibility bus, the desktop's clipboard and XTest. Needs a
// QGuiApplication; called once by the application environment, which keeps the service.
std::shared_ptr<AtspiSelectionService> selectionService();

} // namespace corvane::LiveAccess
