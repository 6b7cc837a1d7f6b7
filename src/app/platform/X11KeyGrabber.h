#pragma once

#include "shortcuts/KeyGrabber.h"

#include <QSocketNotifier>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

namespace corvane {

// Global shortcuts as passive key grabs on the X root window, on a connection of this object's own.
// Each combination is grabbed four times, with and without Num Lock and Caps Lock, so the lock keys do
// not hide it. Detectable auto-repeat is asked of the server, so holding a combination gives repeated
// presses and one release. A grab that another client already holds fails with BadAccess: grab()
// reports it and keeps nothing of that combination.
//
// Threads: GUI thread (the connection is read from the event loop through a socket notifier).
class X11KeyGrabber final : public KeyGrabber {
    Q_OBJECT

public:
    // Null when no X server answers (a Wayland-only session).
    static std::unique_ptr<X11KeyGrabber> open(QObject* parent = nullptr);
    ~X11KeyGrabber() override;

    Result grab(const KeyCombination& combination) override;
    void ungrab(const KeyCombination& combination) override;

    // Whether the server honours detectable auto-repeat (all XKB servers do).
    bool hasDetectableAutoRepeat() const { return m_detectableAutoRepeat; }

private:
    struct Grab {
        KeyCombination combination;
        unsigned keycode;
        unsigned mask;
    };

    X11KeyGrabber(Display* display, QObject* parent);
    void readEvents();
    void grabVariants(const Grab& grab, bool on);
    std::optional<Grab> resolve(const KeyCombination& combination) const;
    unsigned lockMasks() const;

    Display* m_display;
    unsigned long m_root;
    unsigned m_numLockMask = 0;
    bool m_detectableAutoRepeat = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<Grab> m_grabs;
    std::optional<Grab> m_down; // the grabbed combination whose key is held
};

} // namespace corvane
