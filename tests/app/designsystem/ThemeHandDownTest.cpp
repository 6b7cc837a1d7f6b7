#include "designsystem/DesignRender.h"
#include "designsystem/ThemedWidget.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A view that builds its content again when its environment changes, as the result bodies do.
class Rebuilding : public ThemedWidget {
public:
    explicit Rebuilding(QWidget* parent) : ThemedWidget(parent) { build(); }
    QPointer<ThemedWidget> content;

protected:
    void environmentChanged(const ThemeEnvironment&) override { build(); }

private:
    void build() {
        delete content;
        content = new ThemedWidget(this);
        new ThemedWidget(content); // a child of the old content, further down the list, goes with it
    }
};

} // namespace

TEST(ThemeHandDown, AViewThatRebuildsItsChildrenWhileTheEnvironmentIsHandedDown) {
    ThemedWidget root;
    auto* view = new Rebuilding(&root);
    auto* sibling = new ThemedWidget(&root);
    const ThemeEnvironment dark = test::stillEnvironment(CorvanePalette::graphite());
    setThemeEnvironment(&root, dark); // handing it down must not visit the deleted content
    EXPECT_EQ(view->environment().palette, dark.palette);
    EXPECT_EQ(sibling->environment().palette, dark.palette);
    ASSERT_TRUE(view->content);
    EXPECT_EQ(view->content->environment().palette, dark.palette) << "the new content takes it too";
}
