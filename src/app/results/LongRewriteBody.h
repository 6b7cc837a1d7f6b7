#pragma once

#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "results/ResultBody.h"
#include "results/RewritePlan.h"

#include <functional>
#include <variant>

namespace corvane {

class ParagraphView;

// A long translation or rephrasing in two columns of paragraphs, each result paragraph level with its
// source:
//
//   Ton [Naturel|Formel|…]                     (orb) Paragraphe 2 sur 3 [████░░░░]
//   ┌ TON TEXTE · ANGLAIS ─────────┐ ┌ TRADUCTION · FRANÇAIS   Écouter ce paragraphe [L] ┐
//   │ paragraph 1                  │ │ paragraph 1                                       │
//   │ paragraph 2 (hovered: both)  │ │ paragraph 2▏ / placeholder blocks                 │
//
// Hover is the body's only state. When the result can be read aloud, hovering a result paragraph (or, when
// the columns pair up, any paragraph) emits focusParagraph(i), the paragraph the listening link reads; a
// new run (another source, or a request starting again) clears it with focusParagraph(-1), so a new text
// never shows an old paragraph as read. A rephrasing or a correction being written is never read aloud,
// so hovering it moves nothing.
// Threads: GUI thread.
class LongRewriteBody : public ResultBody {
    Q_OBJECT
public:
    struct Input {
        QString source;
        QString sourceTitle;
        QString result;
        QString resultTitle;
        ResultStage stage = ResultStage::pending;
        bool readsAloud = false; // a player is given (a translation): hovering moves what it reads
        bool canRead = false;    // a player and a voice for the result's language
        bool isPlaying = false;  // the player is playing, whatever it reads
        // The control at the left of the header: the tones of a translation, the styles of a rephrasing,
        // nothing for a correction being written.
        std::variant<std::monostate, Tone, RephraseStyle> options;
    };

    explicit LongRewriteBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setState(const Input& input);
    // The orb at the head of the paragraph progress, made by the panel (24 pt disc). None: no orb.
    using OrbMaker = std::function<QWidget*()>;
    void setOrbMaker(OrbMaker makeOrb);
    const RewritePlan& plan() const { return plan_; }
    std::optional<qsizetype> hovered() const { return hover_.hovered; }

    // Pointer tracking of the paragraph views.
    void paragraphEntered(qsizetype index, bool isResult);
    void paragraphLeft(qsizetype index);

protected:
    void rebuild() override;

private:
    QWidget* column(const QString& title, QWidget* trailing, QWidget* rows);
    void refreshHighlight();

    Input input_;
    OrbMaker makeOrb_;
    RewritePlan plan_;
    ParagraphHover hover_;
    bool hasState_ = false;
    QList<ParagraphView*> paragraphs_;
};

} // namespace corvane
