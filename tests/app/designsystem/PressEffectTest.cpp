#include "designsystem/PressEffect.h"

#include "design/AnimationClock.h"
#include "designsystem/ThemedWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;

namespace {

// A button made of a child label, inside a themed host on a manual clock.
struct Pressable {
    std::shared_ptr<ManualAnimationClock> clock = std::make_shared<ManualAnimationClock>(100);
    ThemedWidget host;
    QPushButton* button = new QPushButton(&host);

    explicit Pressable(bool reducesMotion) {
        ThemeEnvironment environment;
        environment.clock = clock;
        environment.reducesMotion = reducesMotion;
        setThemeEnvironment(&host, environment);
        new QLabel(QStringLiteral("Réviser"), button);
        button->resize(120, 32);
        PressEffect::install(button);
    }
    PressEffect* effect() const { return qobject_cast<PressEffect*>(button->graphicsEffect()); }
};

} // namespace

// Held, the whole button shrinks to 0.96 and dims to 0.9 over 0.12 s; released it comes back and then
// draws itself again. Under reduce motion it keeps its size and dims at once.
TEST(PressEffect, AHeldButtonShrinksAndDimsThenLetsGo) {
    Pressable p(false);
    EXPECT_EQ(p.effect(), nullptr) << "no effect at rest";
    QTest::mousePress(p.button, Qt::LeftButton);
    ASSERT_TRUE(p.effect());
    EXPECT_DOUBLE_EQ(p.effect()->feedback().scale(p.clock->now()), 1);
    p.clock->advance(PressFeedback::duration);
    EXPECT_DOUBLE_EQ(p.effect()->feedback().scale(p.clock->now()), 0.96);
    EXPECT_DOUBLE_EQ(p.effect()->feedback().opacity(p.clock->now()), 0.9);

    QTest::mouseRelease(p.button, Qt::LeftButton);
    p.clock->advance(PressFeedback::duration);
    EXPECT_DOUBLE_EQ(p.effect()->feedback().scale(p.clock->now()), 1);
    p.host.grab(); // a frame at rest hands the button back
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.effect() == nullptr; }));

    Pressable reduced(true);
    QTest::mousePress(reduced.button, Qt::LeftButton);
    ASSERT_TRUE(reduced.effect());
    EXPECT_DOUBLE_EQ(reduced.effect()->feedback().scale(reduced.clock->now()), 1);
    EXPECT_DOUBLE_EQ(reduced.effect()->feedback().opacity(reduced.clock->now()), 0.9);
    QTest::mouseRelease(reduced.button, Qt::LeftButton);
}
