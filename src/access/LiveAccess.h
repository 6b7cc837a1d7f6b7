#pragma once

#include "access/AtspiSelectionService.h"
#include "access/DesktopProbe.h"

namespace corvane::LiveAccess {

// The live selection service over the accessibility bus, with the clipboard and the synthetic keys the
// session's backends name (X11's QClipboard and XTest by default). Needs a QGuiApplication; called once by
// the application environment, which keeps the service.
std::shared_ptr<AtspiSelectionService> selectionService(const DesktopBackends& backends = {});

} // namespace corvane::LiveAccess
