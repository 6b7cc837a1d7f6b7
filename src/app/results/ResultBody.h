#pragma once

#include "designsystem/ThemedWidget.h"
#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "results/StyledRun.h"

#include <QWidget>

namespace corvane {

// The base of every result body the floating panel shows: it holds the theme its parts paint with and
// carries the user's intents as signals, which the panel connects to its actions once per body. A body
// keeps no state of the session: the panel gives it new values (each body's update) at every change.
// Threads: GUI thread.
class ResultBody : public ThemedWidget {
    Q_OBJECT
public:
    explicit ResultBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    const ThemeEnvironment& theme() const { return environment(); }
    // A new palette, height limit or backdrop reaches every part of the body and rebuilds it.
    void setTheme(const ThemeEnvironment& theme);

    // The theme of the nearest themed widget holding a widget (the default theme outside any).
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
    // Each build of a body goes into a fresh content widget that replaces the previous one (parts kept
    // between builds are moved into the new one before the old one goes): one build shows at a time.
    QWidget* newContent(QLayout* layout);
    void showContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Builds the body again from its last state (for a new theme).
    virtual void rebuild() {}
    void environmentChanged(const ThemeEnvironment& previous) override;

private:
    QWidget* content_ = nullptr;
};

// A palette role of the styled runs as a colour; a fill laid over another becomes one blended colour.
QColor inkColour(Ink ink, const CorvanePalette& palette);
QColor fillColour(const RunFill& fill, const CorvanePalette& palette);

} // namespace corvane
