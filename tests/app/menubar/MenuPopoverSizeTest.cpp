#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "menubar/MenuPopoverView.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace corvane;

// The popover is as wide as its hint says, and as high as its content at that width: the status item
// places and sizes its window by the hint, so a wider hint put it off-centre under the icon and a
// shorter one cut wrapped lines.
TEST(MenuPopoverSize, TheHintIsTheFixedWidthAndTheHeightOfTheWrappedContent) {
    auto store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    MenuPopoverView view{settings, MenuActions{}};
    ProgressSnapshot snapshot;
    snapshot.todayCount = 3;
    snapshot.dailyGoal = 5;
    view.setSnapshot(snapshot);
    view.setUpdateReminder(QStringLiteral("1.4.2"));
    ThemeEnvironment environment;
    environment.palette = CorvanePalette::givre();
    environment.usesStaticBackdrop = true;
    view.setEnvironment(environment);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.adjustSize();

    EXPECT_EQ(view.sizeHint().width(), MenuPopoverView::fixedWidth);
    EXPECT_EQ(view.size(), view.sizeHint());
    bool wraps = false;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->wordWrap())
            continue;
        wraps = wraps || label->heightForWidth(label->width()) > label->sizeHint().height();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->text().toStdString() << ": every wrapped line shows";
    }
    EXPECT_TRUE(wraps) << "the fixture has a label that needs more than its one-line height";
}
