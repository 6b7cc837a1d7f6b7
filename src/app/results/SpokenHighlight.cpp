/*
 * Cuts the spoken text into gaps and words, one run each, so that the joined runs give the text
 * back; this relies on words in ascending order that do not overlap.
 */
#include "results/SpokenHighlight.h"

namespace corvane {

StyledText spokenHighlight(const SpokenText& spoken, qsizetype location) {
    const std::optional<std::size_t> current = spoken.wordIndex(location);
    StyledText runs;
    qsizetype at = 0;
    for (std::size_t i = 0; i < spoken.words.size(); ++i) {
        const SpokenText::Word& word = spoken.words[i];
        // The gap before the current word is still dim; without a current word everything is.
        const bool isRead = current && i < *current;
        if (word.location > at)
            runs.append(StyledRun::plain(spoken.text.mid(at, word.location - at),
                                         isRead ? Ink::textStrong : Ink::textLabel));
        const Ink ink = current && i == *current ? Ink::accent : isRead ? Ink::textStrong : Ink::textLabel;
        runs.append(StyledRun::plain(spoken.text.mid(word.location, word.length), ink));
        at = word.location + word.length;
    }
    if (at < spoken.text.size())
        runs.append(StyledRun::plain(spoken.text.mid(at), Ink::textLabel));
    return runs;
}

} // namespace corvane
