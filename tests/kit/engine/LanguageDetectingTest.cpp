/*
 * Checks how a recognizer's guesses are narrowed to five supported languages. Scores of other
 * languages are dropped, the rest are rescaled to sum to one, and the best is accepted from 0.5
 * upwards.
 */
#include "kit/engine/LanguageDetecting.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Ignores the text and returns fixed guesses, so the detector's rule is tested alone.
class FakeRecognizer : public LanguageRecognizer {
public:
    explicit FakeRecognizer(QList<LanguageHypothesis> hypotheses) : m_hypotheses(std::move(hypotheses)) {}
    QList<LanguageHypothesis> hypotheses(QStringView) const override { return m_hypotheses; }

private:
    QList<LanguageHypothesis> m_hypotheses;
};

} // namespace

TEST(ConstrainedLanguageDetector, AcceptsTheDominantOfTheFiveFromHalfTheRenormalisedScore) {
    struct Case {
        QList<LanguageHypothesis> hypotheses;
        std::optional<Language> expected;
    };
    // With "pt" dropped, 4 and 6 become 0.4 and 0.6, so Italian wins. "en-US" counts as English,
    // but "eng" is unknown, which leaves French with everything. A total of zero gives no
    // language.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{"en", 0.5}, {"de", 0.5}}, Language::english},      // exactly 0.5 is accepted
        {{{"fr", 49}, {"es", 30}, {"it", 21}}, std::nullopt}, // 0.49 is not
        {{{"de", 0.9}}, Language::german},
        // A sixth language does not count: its share goes to the five.
        {{{"pt", 90}, {"es", 10}}, Language::spanish},
        {{{"pt", 90}}, std::nullopt},
        {{{"es", 4}, {"pt", 50}, {"it", 6}}, Language::italian},
        {{{"it", 40}, {"fr", 35}, {"en", 25}}, std::nullopt},
        {{{"en-US", 3}, {"fr", 1}}, Language::english},
        {{{"eng", 3}, {"fr", 1}}, Language::french},
        {{{"un", 100}}, std::nullopt},
        {{{"fr", 0}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstrainedLanguageDetector(std::make_shared<FakeRecognizer>(c.hypotheses)).detect(u"text"),
                  c.expected);
}
