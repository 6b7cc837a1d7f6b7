/*
 * Turns a product event into its wire name, its typed properties and the JSON that is sent, and
 * maps names and errors to titles and failure reasons. The variant payload drives everything: its
 * index gives the kind, the kind gives the name, and visiting it gives the properties.
 * wireProperties() then converts those values and adds the two properties common to the product
 * events.
 */
#include "kit/telemetry/TelemetryEvent.h"

#include "kit/models/LLMModel.h"
#include "kit/telemetry/TelemetryFilter.h"

namespace corvane {

namespace {

// Inherits from several lambdas and merges their call operators into one overload set, so
// std::visit picks the lambda that takes the active alternative. A payload type without a matching
// lambda fails to compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// Accepts only types that satisfy RawEnum, so a QString holding free text has no way in through
// this helper.
template <RawEnum E> TelemetryValue word(E value) {
    return TelemetryValue::word(TelemetryWord::of(value));
}

} // namespace

QString TelemetryEvent::name() const {
    // kind() is the variant index cast to Kind: an AssistUsed payload has index 3, hence
    // Kind::assistUsed and "assist_used". Reordering either list alone would send events under
    // wrong names.
    return rawValue(kind());
}

const QSet<QString>& TelemetryEvent::names() {
    // A function-local static: built once, safe under concurrent first use.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        // Derived from the enum's cases, so a new Kind enters the set by itself.
        // TelemetryFilter::allows() uses this set as its list of permitted names.
        for (Kind kind : allCases<Kind>())
            out.insert(rawValue(kind));
        return out;
    }();
    return names;
}

TelemetryEvent::Properties TelemetryEvent::properties() const {
    // std::visit needs one return type for every alternative, so each lambda returns Properties.
    // Keys written here are wire names and also appear in the disclosure tables; rename them
    // together.
    return std::visit(
        Overloaded{
            [](const AppLaunched& e) { return e.summary.values; },
            [](const OnboardingEnded& e) {
                // Some wire names differ from the fields: remindsDaily goes out as "daily_review"
                // and challengeMode as "challenge_chosen".
                const OnboardingSummary& s = e.summary;
                return Properties{
                    {QStringLiteral("finished"), TelemetryValue::flag(s.isFinished)},
                    {QStringLiteral("last_step"), word(s.lastStep)},
                    {QStringLiteral("access_granted"), TelemetryValue::flag(s.isAccessGranted)},
                    {QStringLiteral("tried_shortcut"), TelemetryValue::flag(s.hasTriedShortcut)},
                    {QStringLiteral("explains_corrections"), TelemetryValue::flag(s.explainsCorrections)},
                    {QStringLiteral("daily_review"), TelemetryValue::flag(s.remindsDaily)},
                    {QStringLiteral("challenge_chosen"), TelemetryValue::flag(s.challengeMode)},
                };
            },
            [](const AssistStarted& e) {
                return Properties{{QStringLiteral("mode"), word(e.mode)},
                                  {QStringLiteral("entry"), word(e.entry)}};
            },
            [](const AssistUsed& e) {
                const AssistSummary& s = e.summary;
                Properties out{
                    {QStringLiteral("mode"), word(s.mode)},
                    {QStringLiteral("use"), word(s.use)},
                    {QStringLiteral("format"), word(s.format)},
                    {QStringLiteral("challenge"), TelemetryValue::flag(s.isChallenge)},
                };
                // An unset optional leaves its key out instead of sending a null. The tests look
                // at presence, not value, so a count of 0 changes is still sent as "changes".
                if (s.language)
                    out.insert(QStringLiteral("language"), word(*s.language));
                if (s.target)
                    out.insert(QStringLiteral("target_language"), word(*s.target));
                if (s.changes)
                    out.insert(QStringLiteral("changes"), TelemetryValue::count(*s.changes));
                return out;
            },
            [](const AssistFailed& e) {
                return Properties{{QStringLiteral("mode"), word(e.mode)},
                                  {QStringLiteral("reason"), word(e.reason)}};
            },
            [](const ModelDownloadEnded& e) {
                return Properties{{QStringLiteral("outcome"), word(e.outcome)}};
            },
        },
        m_payload);
}

QJsonObject TelemetryEvent::wireProperties(TelemetrySource source) const {
    QJsonObject out;
    const Properties props = properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        out.insert(it.key(), it.value().wireValue());
    out.insert(sourceKey(), rawValue(source));
    // Read from the catalog when the JSON is built, not stored in the event, so comparing two
    // events ignores it.
    out.insert(QStringLiteral("model"), LLMModelCatalog::main().id);
    return out;
}

QString title(TelemetryEvent::Kind kind) {
    using K = TelemetryEvent::Kind;
    // No default label, so a compiler can warn about a Kind left without a title. The empty string
    // after the switch only serves a value outside the enum.
    switch (kind) {
    case K::appLaunched:
        return QStringLiteral("Ouverture de Corvane, avec tes réglages");
    case K::onboardingEnded:
        return QStringLiteral("Fin de l'onboarding");
    case K::assistStarted:
        return QStringLiteral("Demande lancée");
    case K::assistUsed:
        return QStringLiteral("Résultat utilisé");
    case K::assistFailed:
        return QStringLiteral("Demande en échec");
    case K::modelDownloadEnded:
        return QStringLiteral("Fin du téléchargement du modèle de langue");
    }
    return {};
}

QString TelemetryEvent::title(const QString& eventName) {
    // The crash name is not a Kind, so it has to be tested apart; otherwise the raw "$exception"
    // would be returned.
    if (eventName == TelemetryFilter::crashEventName())
        return QStringLiteral("Rapport de crash");
    if (auto kind = fromRawValue<Kind>(eventName))
        return corvane::title(*kind);
    return eventName;
}

TelemetryEvent::FailureReason telemetryReason(const CorvaneError& error) {
    using K = CorvaneError::Kind;
    using R = TelemetryEvent::FailureReason;
    // Only the error's kind is read. A value outside the enum falls through to generationFailed,
    // so the result is always a declared reason.
    switch (error.kind()) {
    case K::selectionTooLong:
        return R::selectionTooLong;
    case K::excludedApp:
        return R::excludedApp;
    case K::modelNotInstalled:
        return R::modelNotInstalled;
    case K::modelLoadFailed:
        return R::modelLoadFailed;
    case K::modelDownloadFailed:
        return R::modelDownloadFailed;
    case K::generationFailed:
        return R::generationFailed;
    case K::storageFailed:
        return R::storageFailed;
    case K::emptySelection:
        return R::emptySelection;
    case K::secureField:
        return R::secureField;
    case K::accessibilityDenied:
        return R::accessibilityDenied;
    case K::replacementFailed:
        return R::replacementFailed;
    case K::malformedResponse:
        return R::malformedResponse;
    }
    return R::generationFailed;
}

} // namespace corvane
