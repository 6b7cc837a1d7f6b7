#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "results/StyledRun.h"

#include <QWidget>

namespace corvane {

// The base of every result body the floating panel shows: it holds the theme its parts paint with and
// carries the user's intents as signals, which the panel connects to its actions once per body. A body
// keeps no state of the session: the panel gives it new values (each body's update) at every change.
// Threads: GUI thread.
class ResultBody : public QWidget {
    Q_OBJECT
public:
    explicit ResultBody(ThemeEnvironment theme, QWidget* parent = nullptr);

    const ThemeEnvironment& theme() const { return theme_; }
    // A new palette, height limit or backdrop: repaints (and relays out for a new height limit).
    void setTheme(ThemeEnvironment theme);

    // The theme of the body holding a widget; the default theme for a widget outside any body.
    static const ThemeEnvironment& themeOf(const QWidget* widget);

signals:
    void reviseRule(int index);
    void pickChallengeOption(int index);
    void toggleDetail();
    void reviewNow();
    void moveChange(int offset);
    void selectChange(int index);
    void ignoreChange();
    void acceptChange();
    void pickTone(corvane::Tone tone);
    void pickStyle(corvane::RephraseStyle style);
    void reviseNote(int index);
    void toggleListening();
    void toggleListeningRate();
    // The paragraph the listening link reads (wide rewrite body, on hover).
    void focusParagraph(int index);

protected:
    virtual void themeChanged() {}

private:
    ThemeEnvironment theme_;
};

// A palette role of the styled runs as a colour; a fill laid over another becomes one blended colour.
QColor inkColour(Ink ink, const CorvanePalette& palette);
QColor fillColour(const RunFill& fill, const CorvanePalette& palette);

} // namespace corvane
