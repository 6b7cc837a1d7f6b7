/*
 * Checks the decision that brings the telemetry client in line with the user's consent. from()
 * compares the present state, client running and crash handler installed, with the consent and
 * picks one step; appliedTo() then gives the state after that step. The table covers all sixteen
 * combinations of the four flags.
 */
#include "kit/telemetry/TelemetryTransition.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using T = TelemetryTransition;
using State = T::State;

TEST(TelemetryTransition, EveryConsentAgainstEveryClientState) {
    struct Case {
        bool crash, usage, running, handler;
        T expected;
        State after;
    };
    // Either consent is enough to need a running client. The argument of start says whether to
    // install the crash handler: true only when crash reports are wanted and no handler is there
    // yet. A client already running without a handler has to restart to get one, as in {true,
    // false, true, false}. Withdrawing crash consent while usage consent remains changes nothing.
    const Case cases[] = {
        {false, false, false, false, T::none(), {false, false}},
        {false, false, false, true, T::none(), {false, true}},
        {false, false, true, false, T::stop(), {false, false}},
        {false, false, true, true, T::stop(), {false, true}}, // a handler stays installed
        {false, true, false, false, T::start(false), {true, false}},
        {false, true, false, true, T::start(false), {true, true}},
        {false, true, true, false, T::none(), {true, false}},
        {false, true, true, true, T::none(), {true, true}},
        {true, false, false, false, T::start(true), {true, true}},
        {true, true, false, false, T::start(true), {true, true}},
        {true, false, false, true, T::start(false), {true, true}}, // never a second handler
        {true, true, false, true, T::start(false), {true, true}},
        {true, false, true, false, T::restart(), {true, true}},
        {true, true, true, false, T::restart(), {true, true}},
        {true, false, true, true, T::none(), {true, true}},
        {true, true, true, true, T::none(), {true, true}},
    };
    for (const Case& c : cases) {
        const State before{c.running, c.handler};
        // The date plays no part in the transition.
        const TelemetryConsent consent{c.crash, c.usage, QDateTime::currentDateTimeUtc()};
        const T transition = T::from(before, consent);
        // The four digits printed on failure are the row's flags in column order, which identifies
        // the row.
        EXPECT_EQ(transition, c.expected) << c.crash << c.usage << c.running << c.handler;
        EXPECT_EQ(transition.appliedTo(before), c.after) << c.crash << c.usage << c.running << c.handler;
    }
}

} // namespace
