#pragma once

#include "kit/app/CorvaneError.h"
#include "panel/PanelCard.h"

namespace corvane {

// A failed request: a panel card without the mode picker, with the icon, the French title and detail of
// FailureCardContent, "Fermer" and, where there is one, the way out.
class FailureCard : public PanelCard {
    Q_OBJECT

public:
    FailureCard(const CorvaneError& error, const PanelActions& actions, QWidget* parent = nullptr);
    const CorvaneError& error() const { return m_error; }

private:
    CorvaneError m_error;
};

} // namespace corvane
