#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/models/Language.h"
#include "kit/models/OnboardingStep.h"
#include "kit/models/PanelFormat.h"
#include "kit/models/WritingMode.h"
#include "kit/telemetry/TelemetryValue.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <variant>

namespace corvane {

// The six product events that may leave the machine. Every string property is a word of a fixed
// vocabulary and every number a count: nothing the user wrote can enter an event.
class TelemetryEvent {
public:
    // The payload-free twin of the six events, in declared order; the raw value is the wire name.
    enum class Kind {
        appLaunched,
        onboardingEnded,
        assistStarted,
        assistUsed,
        assistFailed,
        modelDownloadEnded
    };
    // How a request was started.
    enum class Entry { shortcut, contextMenu, services, panel };
    // What the user did with a result.
    enum class Use { replaced, copied, confirmed };
    enum class DownloadOutcome { completed, failed };
    // One reason per error case, under the same name.
    enum class FailureReason {
        emptySelection,
        selectionTooLong,
        secureField,
        excludedApp,
        accessibilityDenied,
        replacementFailed,
        modelNotInstalled,
        modelLoadFailed,
        modelDownloadFailed,
        generationFailed,
        malformedResponse,
        storageFailed,
    };

    using Properties = QMap<QString, TelemetryValue>;

    struct SettingsSummary {
        Properties values;
        bool operator==(const SettingsSummary&) const = default;
    };

    struct OnboardingSummary {
        bool isFinished = false;
        OnboardingStep lastStep = OnboardingStep::welcome;
        bool isAccessGranted = false;
        bool hasTriedShortcut = false;
        bool explainsCorrections = false;
        bool remindsDaily = false;
        bool challengeMode = false;
        bool operator==(const OnboardingSummary&) const = default;
    };

    struct AssistSummary {
        WritingMode mode = WritingMode::correct;
        Use use = Use::replaced;
        PanelFormat format = PanelFormat::sentence;
        std::optional<Language> language;
        std::optional<Language> target;
        std::optional<qint64> changes;
        bool isChallenge = false;
        bool operator==(const AssistSummary&) const = default;
    };

    static TelemetryEvent appLaunched(SettingsSummary summary) {
        return TelemetryEvent(AppLaunched{std::move(summary)});
    }
    static TelemetryEvent onboardingEnded(OnboardingSummary summary) {
        return TelemetryEvent(OnboardingEnded{summary});
    }
    static TelemetryEvent assistStarted(WritingMode mode, Entry entry) {
        return TelemetryEvent(AssistStarted{mode, entry});
    }
    static TelemetryEvent assistUsed(AssistSummary summary) { return TelemetryEvent(AssistUsed{summary}); }
    static TelemetryEvent assistFailed(WritingMode mode, FailureReason reason) {
        return TelemetryEvent(AssistFailed{mode, reason});
    }
    static TelemetryEvent modelDownloadEnded(DownloadOutcome outcome) {
        return TelemetryEvent(ModelDownloadEnded{outcome});
    }

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    // The wire name, "assist_used" for example.
    QString name() const;
    // The six wire names; "$exception" is not among them.
    static const QSet<QString>& names();

    Properties properties() const;
    // The properties as sent: each value's wire value, then "source" and "model", which come last and
    // overwrite any property of the same name.
    QJsonObject wireProperties(TelemetrySource source) const;

    static QString sourceKey() { return QStringLiteral("source"); }
    // The French title a journal entry is listed under; an unknown name comes back unchanged.
    static QString title(const QString& eventName);

    bool operator==(const TelemetryEvent&) const = default;

private:
    struct AppLaunched {
        SettingsSummary summary;
        bool operator==(const AppLaunched&) const = default;
    };
    struct OnboardingEnded {
        OnboardingSummary summary;
        bool operator==(const OnboardingEnded&) const = default;
    };
    struct AssistStarted {
        WritingMode mode;
        Entry entry;
        bool operator==(const AssistStarted&) const = default;
    };
    struct AssistUsed {
        AssistSummary summary;
        bool operator==(const AssistUsed&) const = default;
    };
    struct AssistFailed {
        WritingMode mode;
        FailureReason reason;
        bool operator==(const AssistFailed&) const = default;
    };
    struct ModelDownloadEnded {
        DownloadOutcome outcome;
        bool operator==(const ModelDownloadEnded&) const = default;
    };
    // Alternatives in the order of Kind.
    using Payload = std::variant<AppLaunched, OnboardingEnded, AssistStarted, AssistUsed, AssistFailed,
                                 ModelDownloadEnded>;

    explicit TelemetryEvent(Payload payload) : m_payload(std::move(payload)) {}
    Payload m_payload;
};

// The French title of a kind, "Résultat utilisé" for example.
QString title(TelemetryEvent::Kind kind);

// The reason of the same name as the error's case; what the error carries (limit, names, reasons)
// never comes along.
TelemetryEvent::FailureReason telemetryReason(const CorvaneError& error);

template <> struct RawEnumCases<TelemetryEvent::Kind> {
    using K = TelemetryEvent::Kind;
    static constexpr std::array<RawEnumCase<K>, 6> cases{{
        {K::appLaunched, u"app_launched"},
        {K::onboardingEnded, u"onboarding_ended"},
        {K::assistStarted, u"assist_started"},
        {K::assistUsed, u"assist_used"},
        {K::assistFailed, u"assist_failed"},
        {K::modelDownloadEnded, u"model_download_ended"},
    }};
};

template <> struct RawEnumCases<TelemetryEvent::Entry> {
    using E = TelemetryEvent::Entry;
    static constexpr std::array<RawEnumCase<E>, 4> cases{{
        {E::shortcut, u"shortcut"},
        {E::contextMenu, u"context_menu"},
        {E::services, u"services"},
        {E::panel, u"panel"},
    }};
};

template <> struct RawEnumCases<TelemetryEvent::Use> {
    using U = TelemetryEvent::Use;
    static constexpr std::array<RawEnumCase<U>, 3> cases{{
        {U::replaced, u"replaced"},
        {U::copied, u"copied"},
        {U::confirmed, u"confirmed"},
    }};
};

template <> struct RawEnumCases<TelemetryEvent::DownloadOutcome> {
    using D = TelemetryEvent::DownloadOutcome;
    static constexpr std::array<RawEnumCase<D>, 2> cases{{
        {D::completed, u"completed"},
        {D::failed, u"failed"},
    }};
};

template <> struct RawEnumCases<TelemetryEvent::FailureReason> {
    using R = TelemetryEvent::FailureReason;
    static constexpr std::array<RawEnumCase<R>, 12> cases{{
        {R::emptySelection, u"empty_selection"},
        {R::selectionTooLong, u"selection_too_long"},
        {R::secureField, u"secure_field"},
        {R::excludedApp, u"excluded_app"},
        {R::accessibilityDenied, u"accessibility_denied"},
        {R::replacementFailed, u"replacement_failed"},
        {R::modelNotInstalled, u"model_not_installed"},
        {R::modelLoadFailed, u"model_load_failed"},
        {R::modelDownloadFailed, u"model_download_failed"},
        {R::generationFailed, u"generation_failed"},
        {R::malformedResponse, u"malformed_response"},
        {R::storageFailed, u"storage_failed"},
    }};
};

} // namespace corvane
