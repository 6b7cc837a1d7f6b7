#pragma once

#include "shortcuts/KeyGrabber.h"

#include <algorithm>
#include <vector>

namespace corvane::test {

// Grabs whatever is asked except what "another program" holds, or, answering later, binds per name and
// keeps every request until answer() is called, as a desktop service that asks the person first.
class FakeKeyGrabber final : public KeyGrabber {
public:
    std::vector<KeyCombination> heldElsewhere;
    std::vector<KeyCombination> grabbed;
    bool answersLater = false;
    std::vector<ShortcutName> asked;
    KeysOwner owner = KeysOwner::corvane;
    QString desktopKeys; // the desktop's words for the keys it bound, when it chose them
    int dialogs = 0;

    bool bindsPerName() const override { return answersLater; }
    QString boundKeysText(ShortcutName) const override { return desktopKeys; }
    KeysOwner keysOwner() const override { return owner; }
    void openKeysDialog() override { ++dialogs; }
    Result bind(ShortcutName name, const KeyCombination& c) override {
        if (!answersLater)
            return grab(c);
        asked.push_back(name);
        return Result::pending;
    }
    void unbind(ShortcutName name, const KeyCombination& c) override {
        std::erase(asked, name);
        std::erase(grabbed, c);
    }
    Result grab(const KeyCombination& c) override {
        if (std::find(heldElsewhere.begin(), heldElsewhere.end(), c) != heldElsewhere.end())
            return Result::heldElsewhere;
        grabbed.push_back(c);
        return Result::grabbed;
    }
    void ungrab(const KeyCombination& c) override { std::erase(grabbed, c); }
    void tap(const KeyCombination& c) { Q_EMIT released(c); }
    void fire(ShortcutName name) {
        Q_EMIT namedPressed(name);
        Q_EMIT namedReleased(name);
    }
    void answer(ShortcutName name, Result result, const QString& detail = {}) {
        std::erase(asked, name);
        Q_EMIT settled(name, result, detail);
    }
};

} // namespace corvane::test
