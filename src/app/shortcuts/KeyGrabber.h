#pragma once

#include "shortcuts/KeyCombination.h"

#include <QObject>

namespace corvane {

// A system-wide grab of key combinations: the platform tells us when a grabbed combination goes
// down and when it comes up. Implementations live on the GUI thread and signal there.
class KeyGrabber : public QObject {
    Q_OBJECT

public:
    enum class Result {
        grabbed,
        heldElsewhere, // another program already grabbed the combination
        unsupported,   // the key cannot be grabbed on this desktop
    };

    using QObject::QObject;

    virtual Result grab(const KeyCombination& combination) = 0;
    virtual void ungrab(const KeyCombination& combination) = 0;

Q_SIGNALS:
    // Every press of a grabbed combination, auto-repeats included.
    void pressed(const corvane::KeyCombination& combination);
    // One release per press-and-hold: auto-repeat gives no release of its own.
    void released(const corvane::KeyCombination& combination);
};

} // namespace corvane
