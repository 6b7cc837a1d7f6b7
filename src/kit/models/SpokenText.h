#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A result text prepared for listening: its words with UTF-16 ranges, the unit in which speech
// reports the position being spoken.
struct SpokenText {
    struct Word {
        QString text;
        qsizetype location = 0; // UTF-16
        qsizetype length = 0;   // UTF-16
        bool operator==(const Word&) const = default;
    };

    static constexpr double silence = 0.05;

    QString text;
    std::vector<Word> words;
    qsizetype length = 0;

    explicit SpokenText(QString text);

    std::optional<std::size_t> wordIndex(qsizetype offset) const;
    double progress(qsizetype offset) const;
    // Bar heights in 0.05...1 shaped like the text; the same text always draws the same wave.
    std::vector<double> wave(int barCount) const;

    bool operator==(const SpokenText&) const = default;
};

} // namespace corvane
