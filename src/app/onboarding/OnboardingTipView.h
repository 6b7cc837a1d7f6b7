#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/ThemedWidget.h"
#include "shortcuts/ShortcutKeys.h"

#include <functional>
#include <optional>

namespace corvane {

class RunText;

// The small card shown under the tray icon once an onboarding is finished: where Corvane now lives, how
// to use it (with the keys of the correct shortcut in bold when they work, else "Non défini", why, and
// where to choose another), and a button to replay the
// onboarding. 320 wide; a long message grows it in height only. The host (the status item) shows it in
// its popup, closes it first on replay, and passes the onboarding's palette.
class OnboardingTipView : public ThemedWidget {
    Q_OBJECT
public:
    OnboardingTipView(const ShortcutBinding& shortcut, std::function<void()> onReplay,
                      const CorvanePalette& palette, QWidget* parent = nullptr);

    // What the status item's tip factory expects: the tip in the onboarding's palette.
    static QWidget* make(const ShortcutBinding& shortcut, std::function<void()> onReplay);

    RunText* message() const { return m_message; }
    QAbstractButton* replayButton() const { return m_replay; }

private:
    RunText* m_message;
    QAbstractButton* m_replay;
};

} // namespace corvane
