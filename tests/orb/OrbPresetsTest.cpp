/*
 * Checks how a state and a size become an animation preset: resolvePreset picks the mode and
 * speed, then scales the counts and radii of the mode's base profile, and scaleCounts is also
 * tried alone with small factors. The first test compares presets with a table of expected
 * numbers, through a helper that looks only at the keys a row lists. The rest covers labels and
 * raw values, lookups of one preset from several threads, and the rule that a frame is drawn at
 * the time passed in.
 */
#include "orb/OrbPresets.h"

#include <gtest/gtest.h>
#include <thread>

namespace corvane::orb {
namespace {

// Only the keys in expected are looked up, so a table row may list a few options and leave the
// rest unchecked. A missing key ends this helper through ASSERT_NE, which returns from here and
// not from the calling test, so later cases still run.
void expectOptions(const OrbOptions& actual, const OrbOptions& expected, const std::string& what) {
    for (const auto& [key, value] : expected) {
        const auto it = actual.find(key);
        ASSERT_NE(it, actual.end()) << what << " " << key;
        EXPECT_NEAR(it->second, value, 1e-9) << what << " " << key;
    }
}

TEST(OrbPresetsTest, ResolutionScalesCountsAndRadii) {
    struct Case {
        OrbState state;
        OrbSize size;
        OrbMode mode;
        double speed;
        OrbOptions expected;
    };
    // The mode follows the state alone, while the size changes speed and counts: connecting is a
    // web at both sizes, with nodeN 41 and signals 7 at px64 but 8 and 1 at px20.
    const Case cases[] = {
        {OrbState::working, OrbSize::px64, OrbMode::orbits, 1.885, baseProfile(OrbMode::orbits)},
        {OrbState::working,
         OrbSize::px20,
         OrbMode::orbits,
         3.9,
         {{"orbitN", 3},
          {"ghostN", 10},
          {"ghostR", 2.16},
          {"ghostA", 0.5},
          {"particles", 3},
          {"partR", 2.88},
          {"partRDepth", 3.84},
          {"rsPow", 0.6},
          {"rMin", 0.3}}},
        {OrbState::searching,
         OrbSize::px64,
         OrbMode::globe,
         2.015,
         {{"latRings", 11},
          {"lonDensity", 29},
          {"rBase", 0.69},
          {"rDepth", 1.955},
          {"scanMul", 4.08},
          {"dimBase", 0.45}}},
        {OrbState::composing,
         OrbSize::px64,
         OrbMode::ribbon,
         2.34,
         {{"lanes", 3},
          {"segs", 44},
          {"ghostN", 38},
          {"rBase", 0.935},
          {"spin", 0},
          {"bandMul", 3.9},
          {"wobMul", 1}}},
        {OrbState::composing, OrbSize::px20, OrbMode::ribbon, 3.12, {{"lanes", 2}}},
        {OrbState::breathing,
         OrbSize::px20,
         OrbMode::ring,
         3.78,
         {{"lanes", 2}, {"segs", 15}, {"ghostN", 0}, {"faceOn", 1}}},
        {OrbState::connecting, OrbSize::px64, OrbMode::web, 3.315, {{"nodeN", 41}, {"signals", 7}}},
        {OrbState::connecting, OrbSize::px20, OrbMode::web, 6.63, {{"nodeN", 8}, {"signals", 1}}},
        {OrbState::shaping,
         OrbSize::px64,
         OrbMode::morph,
         2.405,
         {{"iconD", 0.702}, {"rDot", 0.008295}, {"spread", 1.45}}},
        {OrbState::listening,
         OrbSize::px64,
         OrbMode::wave,
         4.388,
         {{"rings", 9}, {"lonDensity", 23}, {"rBase", 0.6}, {"rDepth", 1.7}}},
        {OrbState::solving, OrbSize::px64, OrbMode::cube, 1.82, {{"moveCount", 14}}}, // not a count key
    };
    for (const Case& c : cases) {
        const std::string what = rawValue(c.state).toStdString() + "-" + std::to_string(rawValue(c.size));
        const ResolvedPreset preset = resolvePreset(c.state, c.size);
        EXPECT_EQ(preset.mode, c.mode) << what;
        // Unlike the options, speeds get no tolerance: each must be the very double written in the
        // table.
        EXPECT_EQ(preset.speed, c.speed) << what;
        expectOptions(preset.opts, c.expected, what);
    }
    // Scaled radii are plain products.
    EXPECT_EQ(resolvePreset(OrbState::searching, OrbSize::px64).opts.at("rDepth"), 1.7 * 1.15);
    // No scaling runs when a factor is exactly 1: the profile comes back unchanged.
    EXPECT_EQ(resolvePreset(OrbState::working, OrbSize::px64).opts, baseProfile(OrbMode::orbits));
}

TEST(OrbPresetsTest, CountScalingRules) {
    // A pair member never falls below 2; a zero count stays 0; single counts keep at least 1.
    const OrbOptions scaled =
        scaleCounts({{"lanes", 5}, {"segs", 88}, {"ghostN", 0}, {"orbitN", 1}, {"iconD", 0.01}}, 0.01);
    // Each member of a pair takes the square root of the factor, here 0.1: lanes 5 becomes 0.5 and
    // is lifted to 2, segs 88 becomes 8.8 and rounds to 9.
    EXPECT_EQ(scaled.at("lanes"), 2);
    EXPECT_EQ(scaled.at("segs"), 9);
    EXPECT_EQ(scaled.at("ghostN"), 0);
    EXPECT_EQ(scaled.at("orbitN"), 1);
    // iconD has a floor of its own: 0.01 times 0.01 is 0.0001, and 0.02 comes back.
    EXPECT_EQ(scaled.at("iconD"), 0.02);
    // lonDensity pairs with the first ring key present and is scaled once.
    const OrbOptions both = scaleCounts({{"latRings", 16}, {"rings", 16}, {"lonDensity", 40}}, 0.25);
    // The square root of 0.25 is 0.5, so 16 by 40 becomes 8 by 20, a quarter of the product.
    EXPECT_EQ(both.at("latRings"), 8);
    // A second scaling, through rings, would have brought this down to 10.
    EXPECT_EQ(both.at("lonDensity"), 20);
    EXPECT_EQ(both.at("rings"), 16); // its partner was already scaled
}

TEST(OrbPresetsTest, StatesModesLabelsAndSizes) {
    EXPECT_EQ(modeOf(OrbState::solving), OrbMode::cube);
    EXPECT_EQ(modeOf(OrbState::breathing), OrbMode::ring);
    // The label is not built from the state's name.
    EXPECT_EQ(label(OrbState::breathing), QStringLiteral("Thinking…"));
    EXPECT_EQ(label(OrbState::working), QStringLiteral("Working…"));
    for (OrbState s : allCases<OrbState>())
        EXPECT_TRUE(label(s).endsWith(QChar(0x2026)) && !label(s).endsWith(QStringLiteral(" …")));
    EXPECT_EQ(fromRawValue<OrbState>(u"shaping"), OrbState::shaping);
    // Matching is case-sensitive, and an unknown value gives an empty optional instead of a
    // default state.
    EXPECT_FALSE(fromRawValue<OrbState>(u"Shaping").has_value());
    EXPECT_EQ(orbSizeFromRawValue(20), OrbSize::px20);
    EXPECT_FALSE(orbSizeFromRawValue(32).has_value());
}

TEST(OrbPresetsTest, CacheIsSafeFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element without a lock and
    // nothing reallocates under them.
    std::vector<ResolvedPreset> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back(
            [&, i] { results[std::size_t(i)] = resolvePreset(OrbState::weaving, OrbSize::px20); });
    for (auto& t : threads)
        t.join();
    // The joins come first: they make the threads' writes visible here.
    for (const auto& r : results)
        EXPECT_EQ(r, results[0]);
}

TEST(OrbPresetsTest, FramesTakeTheTimeAsGiven) {
    // The preset's speed is the caller's business: the state entry point draws at t itself.
    const ResolvedPreset ring = resolvePreset(OrbState::breathing, OrbSize::px20);
    EXPECT_EQ(orbFrame(OrbState::breathing, OrbSize::px20, 1.5), orbFrame(ring, 20, 1.5));
    // With speed 3.78 the second time is 5.67; an entry point that applied the speed itself would
    // make these two frames equal.
    EXPECT_NE(orbFrame(OrbState::breathing, OrbSize::px20, 1.5), orbFrame(ring, 20, 1.5 * ring.speed));
}

} // namespace
} // namespace corvane::orb
