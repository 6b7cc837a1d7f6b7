/*
 * Picks the texts the assist session shows or speaks, from the writing mode, the panel format and
 * the progress of the run. The functions keep no state, so a caller has to ask again whenever an
 * input changes. statusLabel works by priority: the first test that matches decides, which makes
 * the order of its tests part of its behaviour.
 */
#include "kit/session/SessionStatus.h"

namespace corvane {

QString bannerText(SessionBanner banner, WritingMode mode) {
    // The sentence banner reads the same in each mode. Any other banner value gets the copy-only
    // text below, so a new banner needs its own test here.
    if (banner == SessionBanner::sentenceUnderCaret)
        return QStringLiteral("Rien n'était sélectionné : j'ai pris la phrase sous ton curseur.");
    QString output;
    switch (mode) {
    case WritingMode::correct:
        output = QStringLiteral("la correction");
        break;
    case WritingMode::translate:
        output = QStringLiteral("la traduction");
        break;
    case WritingMode::rephrase:
        output = QStringLiteral("la reformulation");
        break;
    }
    // For example, translate gives "Ce texte ne peut pas être modifié : Corvane te donne la
    // traduction à copier."
    return QStringLiteral("Ce texte ne peut pas être modifié : Corvane te donne ") + output +
           QStringLiteral(" à copier.");
}

namespace SessionStatus {

QString pillSpokenLabel(WritingMode mode, PanelFormat format) {
    QString verb;
    switch (mode) {
    case WritingMode::correct:
        verb = QStringLiteral("Corvane relit ");
        break;
    case WritingMode::translate:
        verb = QStringLiteral("Corvane traduit ");
        break;
    case WritingMode::rephrase:
        verb = QStringLiteral("Corvane reformule ");
        break;
    }
    // Any format other than sentence is spoken as "ton texte".
    return verb +
           (format == PanelFormat::sentence ? QStringLiteral("ta phrase") : QStringLiteral("ton texte"));
}

QStringList pillWords(WritingMode mode) {
    switch (mode) {
    case WritingMode::correct:
        return {QStringLiteral("Je relis…"), QStringLiteral("Reading…"), QStringLiteral("Leyendo…"),
                QStringLiteral("Ich lese…"), QStringLiteral("Leggo…")};
    case WritingMode::translate:
        return {QStringLiteral("Je traduis…"), QStringLiteral("Translating…"), QStringLiteral("Traduciendo…"),
                QStringLiteral("Ich übersetze…"), QStringLiteral("Traduco…")};
    case WritingMode::rephrase:
        return {QStringLiteral("Je reformule…"), QStringLiteral("Rephrasing…"),
                QStringLiteral("Reformulando…"), QStringLiteral("Ich formuliere um…"),
                QStringLiteral("Riformulo…")};
    }
    // Reached only with a value outside the three modes; callers then get an empty list.
    return {};
}

std::optional<QString> statusLabel(const SessionPhase& phase, WritingMode mode, PanelFormat format,
                                   bool isSlow, bool isEnriching, const SessionChallenge& challenge) {
    if (phase.isLoading() || phase.isDrafting()) {
        // Slowness is tested before the mode, so the waiting text replaces both the reading and
        // the drafting texts.
        if (isSlow)
            return QStringLiteral("Encore un instant…");
        switch (mode) {
        case WritingMode::correct:
            // Only a correction tells drafting from loading; the two other modes keep one text for
            // both phases.
            if (phase.isDrafting())
                return QStringLiteral("J'écris la correction…");
            return format == PanelFormat::sentence ? QStringLiteral("Je relis ta phrase…")
                                                   : QStringLiteral("Je relis ton texte…");
        case WritingMode::translate:
            return QStringLiteral("Je traduis…");
        case WritingMode::rephrase:
            return QStringLiteral("Je reformule…");
        }
    }
    if (phase.isResult()) {
        // A challenge in preparation comes before the enriching text, and shows even when
        // isEnriching is false.
        if (mode == WritingMode::correct && challenge.isPreparing())
            return QStringLiteral("Je prépare le défi…");
        if (!isEnriching)
            return std::nullopt;
        return mode == WritingMode::correct ? QStringLiteral("J'explique les règles…")
                                            : QStringLiteral("Je note l'essentiel…");
    }
    return std::nullopt;
}

} // namespace SessionStatus
} // namespace corvane
