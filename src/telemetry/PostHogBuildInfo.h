#pragma once

#include <QVariantMap>

namespace corvane::PostHogBuildInfo {

// This build's own analytics project, from the CMake options CORVANE_POSTHOG_TOKEN and
// CORVANE_POSTHOG_HOST; empty by default, so that a plain build sends nothing. Keyed like the
// configuration's build pair ("CorvanePostHogToken", "CorvanePostHogHost"), with only the values set.
QVariantMap info();

extern const char* const version;

} // namespace corvane::PostHogBuildInfo
