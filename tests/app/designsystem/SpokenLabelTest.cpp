/*
 * Checks that marking a widget with a spoken label makes assistive technology read it as a single
 * static text, both for a container of labels and for a label itself.
 */
#include "designsystem/AccessibilityRoles.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SpokenLabelTest, ARichViewIsReadAsOneStaticTextWithTheGivenLabel) {
    QWidget sentence;
    auto* row = new QHBoxLayout(&sentence);
    row->addWidget(new QLabel(QStringLiteral("Je suis")));
    row->addWidget(new QLabel(QStringLiteral("allé")));
    row->addWidget(new QLabel(QStringLiteral("allée")));
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(&sentence);
    ASSERT_EQ(before->childCount(), 3); // an interface made before the mark is replaced

    speakAs(&sentence, QStringLiteral("Je suis allée au marché."));
    // Asked for afresh: the pointer held in before may no longer be valid once the mark has
    // replaced the interface.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&sentence);
    EXPECT_EQ(a11y->role(), QAccessible::StaticText);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Je suis allée au marché."));
    EXPECT_EQ(a11y->childCount(), 0);

    // A widget of a class Qt describes itself (a label) takes the mark too.
    QLabel label(QStringLiteral("**"));
    // The result is not needed; the call makes Qt create and cache the label's own interface,
    // which the mark must then displace.
    QAccessible::queryAccessibleInterface(&label);
    speakAs(&label, QStringLiteral("deux astérisques"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name),
              QStringLiteral("deux astérisques"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->role(), QAccessible::StaticText);
}

} // namespace
} // namespace corvane
