#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane {

// The palette roles a styled text is drawn with. Runs name roles, not colours, so that every decision about
// a diff stays free of the palette; the widget that paints them resolves each role once per palette.
enum class Ink {
    textPrimary,
    textStrong,
    textBody,
    textLabel,
    deletionText,
    deletionFill,
    insertionText,
    insertionFill,
    focusFill,
};

// A background: one role, or one role laid over another (source-over), which paints as one blended fill.
struct RunFill {
    Ink upper = Ink::focusFill;
    std::optional<Ink> under;

    RunFill(Ink upper, std::optional<Ink> under = std::nullopt) : upper(upper), under(under) {}

    bool operator==(const RunFill&) const = default;
};

enum class RunLine { none, strike, underline, dottedUnderline };

// One stretch of a styled text; its attributes cover all of its text, which is never trimmed or altered.
struct StyledRun {
    QString text;
    std::optional<Ink> foreground; // none: the text colour of the view that shows it
    std::optional<RunFill> background;
    RunLine line = RunLine::none;
    Ink lineInk = Ink::deletionText; // meaningful only with a line
    bool bold = false;

    // Text with at most a foreground: no background, no line, regular weight.
    static StyledRun plain(QString text, std::optional<Ink> foreground = std::nullopt) {
        StyledRun run;
        run.text = std::move(text);
        run.foreground = foreground;
        return run;
    }

    bool operator==(const StyledRun&) const = default;
};

using StyledText = QList<StyledRun>;

// The runs' texts joined: what the styled text reads as plain text.
QString plainText(const StyledText& runs);

} // namespace corvane
