/*
 * Covers the two steps behind animating a correction: finding the smallest replaced pieces with
 * their places in both texts, then turning these and their measured frames into a scene. Frames
 * are matched to changes by index, and a frame may be absent. The scene keeps old pieces as ghosts
 * and the frames of new pieces as arrivals.
 */
#include "kit/diff/ReplacementPlan.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

ReplacementChange change(const char16_t* old, qsizetype oldAt, qsizetype oldLength, const char16_t* now,
                         qsizetype newAt, qsizetype newLength) {
    return {QString::fromUtf16(old), QString::fromUtf16(now), {oldAt, oldLength}, {newAt, newLength}};
}

} // namespace

TEST(ReplacementPlan, LocatesNarrowedChangesInUtf16) {
    struct Case {
        const char16_t* from;
        const char16_t* to;
        QList<ReplacementChange> expected;
    };
    // Letters shared at both ends of a changed word are dropped: "recieve" and "receive" share
    // "rec" and "ve", leaving "ie" and "ei" at 3. Each offset counts in its own text, so after "s"
    // grows to "ve" the old 6 becomes 7. The emoji takes two UTF-16 units, which puts "se" at 4.
    // Spacing edits give no change.
    const Case cases[] = {
        {u"same words", u"same words", {}},
        {u"same  words", u"same\nwords", {}},
        {u"recieve", u"receive", {change(u"ie", 3, 2, u"ei", 3, 2)}},
        {u"I recieve it", u"I receive it", {change(u"ie", 5, 2, u"ei", 5, 2)}},
        {u"cat", u"cats", {change(u"", 3, 0, u"s", 3, 1)}},
        {u"colour", u"color", {change(u"u", 4, 1, u"", 4, 0)}},
        {u"big", u"large", {change(u"big", 0, 3, u"large", 0, 5)}},
        {u"the cat", u"a cat", {change(u"the", 0, 3, u"a", 0, 1)}},
        {u"Hello world", u"Hello, world", {change(u"", 6, 0, u",", 5, 1)}},
        {u"Hello world!", u"Hello world", {change(u"!", 11, 1, u"", 11, 0)}},
        {u"Je vais \u00e0 la plage", u"Je vais \u00e0 plage", {change(u"la", 10, 2, u"", 10, 0)}},
        {u"I has went", u"I have gone", {change(u"s", 4, 1, u"ve", 4, 2), change(u"went", 6, 4, u"gone", 7, 4)}},
        {u"😀 tset", u"😀 test", {change(u"se", 4, 2, u"es", 4, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.from).toStdString());
        EXPECT_EQ(ReplacementPlan::changes(QString::fromUtf16(c.from), QString::fromUtf16(c.to)), c.expected);
    }
}

TEST(ReplacementScene, BuildsGhostsAndArrivalsFromKnownFrames) {
    const QList<ReplacementChange> changes{change(u"big", 0, 3, u"large", 0, 5), change(u"!", 11, 1, u"", 11, 0),
                                           change(u"", 3, 0, u"s", 3, 1)};
    // The third change has no old frame and the list of new frames is one short, so it adds
    // nothing. The ghost flag is true for "!", which has no new text, and false for "big", which
    // is replaced.
    const ReplacementScene scene(changes, {QRectF(0, 0, 10, 10), QRectF(40, 0, 5, 10), std::nullopt},
                                 {QRectF(0, 20, 12, 10), std::nullopt});
    EXPECT_EQ(scene.ghosts, (QList<ReplacementScene::Ghost>{{"big", QRectF(0, 0, 10, 10), false},
                                                            {"!", QRectF(40, 0, 5, 10), true}}));
    EXPECT_EQ(scene.arrivals, (QList<QRectF>{QRectF(0, 20, 12, 10)}));
    // The union of ghosts and arrivals: the right edge is 40 + 5 and the bottom edge 20 + 10.
    EXPECT_EQ(scene.bounds(), QRectF(0, 0, 45, 30));

    // A missing old frame drops the ghost but not the arrival.
    const ReplacementScene absentOld({change(u"a", 0, 1, u"b", 0, 1)}, {std::nullopt}, {QRectF(1, 1, 2, 2)});
    EXPECT_TRUE(absentOld.ghosts.isEmpty());
    EXPECT_EQ(absentOld.arrivals.size(), 1);

    const ReplacementScene empty(changes, {}, {});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bounds().isNull());
}
