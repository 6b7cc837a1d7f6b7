/*
 * Checks the quick command menu, the size class of a panel and the percentage helpers. Menu rows
 * are a variant of commands, language lists and separators, built for a target language, and the
 * same command gets its title from that target unless it names a language itself.
 */
#include "kit/models/PanelFormat.h"
#include "kit/models/Percent.h"
#include "kit/models/QuickCommand.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace corvane;

TEST(QuickMenu, RowsForEnglishTarget) {
    const auto rows = QuickMenu::rows(Language::english);
    // Asserted first because the rows are indexed below; std::get would also throw if a row held
    // another type.
    ASSERT_EQ(rows.size(), 7u);
    const auto& translate = std::get<QuickMenu::CommandRow>(rows[1]).command;
    EXPECT_EQ(translate.title(Language::english), QStringLiteral("Traduire en anglais"));
    // The target language is left out, since the row above already offers it.
    EXPECT_EQ(std::get<QuickMenu::OtherLanguagesRow>(rows[2]).languages,
              (std::vector{Language::french, Language::spanish, Language::german, Language::italian}));
    EXPECT_TRUE(std::holds_alternative<QuickMenu::SeparatorRow>(rows[4]));
    EXPECT_EQ(std::get<QuickMenu::CommandRow>(rows[6]).command, QuickCommand::addToReviews());
    EXPECT_EQ(QuickMenu::otherLanguagesTitle(), QStringLiteral("Traduire en\u2026"));
}

TEST(QuickCommand, EqualityHashingAndModes) {
    EXPECT_NE(QuickCommand::translate(Language::german), QuickCommand::translate());
    QSet<QuickCommand> set{QuickCommand::translate(Language::german), QuickCommand::translate(),
                           QuickCommand::translate()};
    // A translation without a language is its own value, so the three entries collapse to two.
    // Hash and equality have to agree on that.
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(QuickCommand::explainMistakes().mode(), WritingMode::correct);
    EXPECT_EQ(QuickCommand::translate(Language::german).title(Language::french), QStringLiteral("Allemand"));
}

TEST(PanelFormat, SizeClassesByGraphemes) {
    const auto letters = [](int n) { return QString(n, QLatin1Char('a')); };
    // Line breaks at both ends are not counted: 144 characters, but 140 letters, the last size of
    // a sentence.
    EXPECT_EQ(panelFormatOf(QStringLiteral("\n\n") + letters(140) + QStringLiteral("\n\n")), PanelFormat::sentence);
    EXPECT_EQ(panelFormatOf(letters(141)), PanelFormat::paragraph);
    EXPECT_EQ(panelFormatOf(letters(500)), PanelFormat::paragraph);
    EXPECT_EQ(panelFormatOf(letters(501)), PanelFormat::long_);
    EXPECT_EQ(panelFormatOf(u""), PanelFormat::sentence);
    // 140 accented letters written as base + combining mark stay a sentence.
    EXPECT_EQ(panelFormatOf(QStringLiteral("e\u0301").repeated(140)), PanelFormat::sentence);
}

TEST(Percent, WholeAndClamped) {
    // Rounds down, so 100 is not shown before the work is complete.
    EXPECT_EQ(Percent::whole(0.999), 99);
    EXPECT_EQ(Percent::whole(1.0), 100);
    EXPECT_EQ(Percent::whole(2.5), 100);
    EXPECT_EQ(Percent::whole(-0.2), 0);
    EXPECT_EQ(Percent::whole(1.0 / 3.0), 33);
    // NaN needs its own handling, because converting it to an integer is undefined in C++.
    EXPECT_EQ(Percent::whole(std::nan("")), 0);
    EXPECT_EQ(Percent::clamped(0.5), 0.5);
    EXPECT_EQ(Percent::clamped(1.7), 1.0);
    EXPECT_EQ(Percent::clamped(-3), 0.0);
}
