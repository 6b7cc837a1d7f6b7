/*
 * Pins the order of access requests, the system prompt first and then the settings pane; choosing
 * a step records no prompt.
 */
#include "access/AccessibilityPermission.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(AccessRequestStep, PromptsFirstThenOpensTheSettings) {
    EXPECT_EQ(nextAccessRequestStep(false), AccessRequestStep::systemPrompt);
    EXPECT_EQ(nextAccessRequestStep(true), AccessRequestStep::settingsPane);
    EXPECT_FALSE(AccessibilityPermission::hasPromptedThisLaunch());
}
