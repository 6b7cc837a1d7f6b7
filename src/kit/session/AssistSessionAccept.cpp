// Using a result: accept (change by change under a per-change review), replace in place or copy, and the
// scene of the replacement animation.
#include "kit/app/Log.h"
#include "kit/learning/XPRules.h"
#include "kit/models/Paragraphs.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SelectionService.h"
#include "kit/session/SessionErrors.h"
#include "kit/session/SessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/text/TextRules.h"

namespace corvane {

namespace {

// One write-back racing its time limit; whichever ends first decides.
struct WriteBack {
    // Awaited by writeBack and set by the first call to decide.
    AsyncEvent done;
    bool isDecided = false;
    // Empty when the text was replaced, otherwise the reason for the log. It is meaningful only
    // once isDecided is true.
    std::optional<QString> refusal;

    // The first outcome wins and later ones are dropped, so a late answer from the host cannot
    // change what writeBack has already returned.
    void decide(std::optional<QString> outcome) {
        if (isDecided)
            return;
        isDecided = true;
        refusal = std::move(outcome);
        done.set();
    }
};

// Runs unawaited beside the time limit. It owns its arguments and shares the state, so it can
// finish after writeBack has returned or the session is gone. An exception becomes a refusal,
// since no caller is left to catch it.
QCoro::Task<> write(std::shared_ptr<SelectionService> selections, CapturedSelection selection, QString text,
                    std::shared_ptr<WriteBack> state) {
    std::optional<QString> refusal;
    try {
        co_await selections->replace(std::move(selection), std::move(text));
    } catch (...) {
        refusal = describeError(std::current_exception());
    }
    // Only a late success is worth a warning: the user was told the text was copied, yet the host
    // reports a replacement. A late refusal agrees with what was already decided.
    if (state->isDecided && !refusal)
        qCWarning(lcSession, "Replacement answered after it was given up");
    state->decide(std::move(refusal));
}

} // namespace

bool AssistSession::canReplace() const {
    return m_selection && m_selection->isEditable && !m_hasReplaced;
}

// Builds the correction as the review's decisions leave it. Null means that there is no review, or
// that the shown result is no correction or belongs to another mode. The pointer leads into
// m_composed, so it must not be kept across a later call that may rebuild it.
const AssistSession::Composed* AssistSession::composed() const {
    const AssistResult* shown = m_phase.result();
    if (!shown || shown->mode() != m_mode)
        return nullptr;
    const auto* correction = std::get_if<CorrectionResult>(&shown->value);
    if (!correction || !m_review)
        return nullptr;
    // Both inputs are compared, because a decision in the review or newly arrived explanations
    // make the composed result stale. Rebuilding also empties the stored XP.
    if (!m_composed || m_composed->review != *m_review || m_composed->source != *correction)
        m_composed = Composed{*m_review, *correction, m_review->result(*correction), std::nullopt};
    return &*m_composed;
}

// Prefers the reviewed correction, so that accept, copy and pendingXP all work on the text the
// user decided on. Nothing is returned when the shown result was made in another mode.
std::optional<AssistResult> AssistSession::recordable() const {
    if (const Composed* reviewed = composed())
        return AssistResult{reviewed->result};
    const AssistResult* shown = m_phase.result();
    if (!shown || shown->mode() != m_mode)
        return std::nullopt;
    return *shown;
}

std::optional<qint64> AssistSession::pendingXP() const {
    if (const Composed* reviewed = composed()) {
        const AssistResult result{reviewed->result};
        const bool won = isChallengeWon(result);
        // The XP depends on the challenge as well as on the text, so the stored pair is reused
        // only while the won flag is the same.
        if (!m_composed->xp || m_composed->xp->first != won)
            m_composed->xp = std::pair{won, XPRules::xp(result, won)};
        return m_composed->xp->second;
    }
    const auto result = recordable();
    if (!result)
        return std::nullopt;
    return XPRules::xp(*result, isChallengeWon(*result));
}

// While changes are pending, a call only moves the review forward and writes nothing. The text is
// replaced or copied by a later call, once pendingCount is 0 and at least one change was accepted.
QCoro::Task<> AssistSession::accept() {
    if (isChallengeLocking())
        co_return;
    const auto result = recordable();
    if (!result)
        co_return;
    if (m_mode == WritingMode::correct && m_review) {
        if (m_review->pendingCount() > 0) {
            setReview(m_review->accepting());
            followChangeInDetail();
            co_return;
        }
        // Every change was decided and none kept, so there is nothing to write. The session closes
        // unless a replacement is still in progress.
        if (m_review->acceptedCount() < 1) {
            if (!m_isApplying)
                close();
            co_return;
        }
    }
    if (canReplace())
        co_await apply(*result);
    else
        co_await copy();
}

QCoro::Task<> AssistSession::apply(AssistResult result) {
    if (!m_selection || m_isApplying)
        co_return;
    // Set before the first suspension, so a second accept during the wait returns at the guard
    // above.
    m_isApplying = true;
    QPointer self(this);
    // A local copy, because m_selection may change while the host is answering.
    const CapturedSelection selection = *m_selection;
    const QString output = result.outputText();
    Use use = Use::replaced;
    bool wasRefused = false;
    // Text that differs only in surrounding white space is not written back. It still counts as a
    // replaced use and is recorded below.
    if (text::trimmed(output) != text::trimmed(result.inputText())) {
        // The old text's frames have to be measured before the write, as they can no longer be
        // found once it has been replaced.
        const auto leaving = departure(selection, output);
        const std::optional<QString> refusal = co_await writeBack(selection, output);
        if (!self)
            co_return;
        if (!refusal) {
            if (leaving)
                publishScene(*leaving, selection);
        } else {
            qCCritical(lcSession, "Replacement refused, text copied instead: %s", qUtf8Printable(*refusal));
            m_selections->copy(output);
            wasRefused = true;
            use = Use::copied;
        }
    }
    // The cached result carries the explanations or notes of a second pass that has finished since.
    AssistResult used = result;
    // Under a review the cached correction is skipped: it holds all the changes, including those
    // the user turned down.
    if (!m_review)
        if (const auto cached = m_cache.constFind(cacheKey());
            cached != m_cache.constEnd() && cached->mode() == result.mode())
            used = *cached;
    const bool recorded = co_await recordOnce(used, use);
    if (!self)
        co_return;
    // After a refusal the session stays open to show the notice. Otherwise it closes if the use
    // was recorded; if not, m_hasReplaced makes canReplace false and the next accept copies.
    if (wasRefused)
        setNotice(QStringLiteral("Impossible de remplacer le texte ici. La version corrigée a été copiée."));
    else if (recorded)
        close();
    else
        assign(m_hasReplaced, true, &AssistSession::hasReplacedChanged);
    m_isApplying = false;
}

QCoro::Task<std::optional<QString>> AssistSession::writeBack(CapturedSelection selection, QString text) {
    auto state = std::make_shared<WriteBack>();
    // Read before the selection is moved into the write; the time limit needs it to name the write
    // to abandon.
    const QUuid id = selection.id;
    write(m_selections, std::move(selection), std::move(text), state);
    // A host application that never answers must not hold the session: past the limit, copy instead, and
    // make sure the write can no longer land after the text was said to be copied.
    const auto limit = m_timer->schedule(replaceTimeout, [state, selections = m_selections, id] {
        if (state->isDecided)
            return;
        // The write is abandoned before the outcome is decided, so that apply cannot resume and
        // copy while the write is still allowed to land.
        selections->abandonReplace(id);
        state->decide(QStringLiteral("no answer within %1 s").arg(replaceTimeout));
    });
    co_await state->done.wait();
    limit->cancel();
    co_return state->refusal;
}

QCoro::Task<> AssistSession::copy() {
    if (const AssistDraft* draft = m_phase.draft()) {
        // The last paragraph is still being written.
        QStringList paragraphs = Paragraphs::split(draft->result().outputText());
        // With three paragraphs drafted, the first two are copied. With a single one nothing is
        // copied, and a draft is not recorded as a use.
        if (paragraphs.size() > 1) {
            paragraphs.removeLast();
            m_selections->copy(paragraphs.join(QStringLiteral("\n\n")));
        }
        co_return;
    }
    if (isChallengeLocking())
        co_return;
    const auto result = recordable();
    if (!result)
        co_return;
    m_selections->copy(result->outputText());
    // A review with no accepted change still lets the text be copied, but the copy is not
    // recorded.
    if (std::holds_alternative<CorrectionResult>(result->value) && m_review && m_review->acceptedCount() == 0)
        co_return;
    co_await recordOnce(*result, Use::copied);
}

// Measures where the changed words stand now. Nothing is returned when animations are reduced,
// when there are no changes or too many, or when the frames are unavailable; the replacement then
// goes ahead without a scene.
std::optional<AssistSession::Departure> AssistSession::departure(const CapturedSelection& selection,
                                                                 const QString& text) const {
    if (m_settings->animationLevel() == AnimationLevel::reduced)
        return std::nullopt;
    const QList<ReplacementChange> changes = ReplacementPlan::changes(selection.text, text);
    if (changes.isEmpty() || changes.size() > ReplacementPlan::maxAnimatedChanges)
        return std::nullopt;
    QList<TextRange> ranges;
    for (const ReplacementChange& change : changes)
        ranges.append(change.oldRange);
    const auto frames = m_selections->frames(ranges, selection);
    if (!frames)
        return std::nullopt;
    return Departure{changes, *frames};
}

// Called after a successful write, since the new ranges only exist in the replaced text. If their
// frames cannot be read, the scene is built with an empty list.
void AssistSession::publishScene(const Departure& departure, const CapturedSelection& selection) {
    QList<TextRange> ranges;
    for (const ReplacementChange& change : departure.changes)
        ranges.append(change.newRange);
    const ReplacementScene scene(
        departure.changes, departure.frames,
        m_selections->frames(ranges, selection).value_or(QList<std::optional<QRectF>>()));
    if (scene.isEmpty())
        return;
    assign(m_replacementScene, std::optional(scene), &AssistSession::replacementSceneChanged);
    // Raised after the scene is assigned, so a listener to the serial finds the new scene in
    // place.
    ++m_replacementSerial;
    Q_EMIT replacementSerialChanged();
}

} // namespace corvane
