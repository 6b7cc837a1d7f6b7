#pragma once

#include <QException>
#include <QString>

#include <exception>
#include <optional>

namespace corvane {

// The one error type of the core. The French message is what the user sees; the reason of the
// load, download, generation and storage cases is technical and only ever logged.
class CorvaneError : public QException {
public:
    // Why a model download failed, as far as the person can act on it.
    enum class DownloadCause { unknown, noConnection, diskFull, serverRefused, corrupted };

    enum class Kind {
        selectionTooLong,
        excludedApp,
        modelNotInstalled,
        modelLoadFailed,
        modelDownloadFailed,
        generationFailed,
        storageFailed,
        emptySelection,
        secureField,
        accessibilityDenied,
        replacementFailed,
        malformedResponse,
    };

    static CorvaneError selectionTooLong(int limit);
    static CorvaneError excludedApp(const QString& name);
    static CorvaneError modelNotInstalled(const QString& name);
    static CorvaneError modelLoadFailed(const QString& reason);
    static CorvaneError modelDownloadFailed(const QString& reason,
                                            DownloadCause cause = DownloadCause::unknown);
    static CorvaneError generationFailed(const QString& reason);
    static CorvaneError storageFailed(const QString& reason);
    static CorvaneError emptySelection() { return CorvaneError(Kind::emptySelection); }
    static CorvaneError secureField() { return CorvaneError(Kind::secureField); }
    static CorvaneError accessibilityDenied() { return CorvaneError(Kind::accessibilityDenied); }
    static CorvaneError replacementFailed() { return CorvaneError(Kind::replacementFailed); }
    static CorvaneError malformedResponse() { return CorvaneError(Kind::malformedResponse); }

    Kind kind() const { return m_kind; }
    // The French message shown to the user.
    QString userMessage() const;
    // The technical reason of the four failure cases; absent for the others.
    std::optional<QString> reason() const;
    // The application's or the model's name of excludedApp and modelNotInstalled.
    QString name() const { return m_kind == Kind::excludedApp || m_kind == Kind::modelNotInstalled ? m_text : QString(); }
    int limit() const { return m_limit; }
    // The cause of modelDownloadFailed; unknown for every other case.
    DownloadCause downloadCause() const { return m_cause; }
    // One French line under the message: what went wrong and what to do. Absent when the cause is unknown.
    std::optional<QString> advice() const;
    // A short English description for logs: the case name and its reason.
    QString logDescription() const;

    bool operator==(const CorvaneError& other) const {
        return m_kind == other.m_kind && m_text == other.m_text && m_limit == other.m_limit &&
               m_cause == other.m_cause;
    }

    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    CorvaneError* clone() const override { return new CorvaneError(*this); }

private:
    explicit CorvaneError(Kind kind, QString text = {}, int limit = 0);

    Kind m_kind;
    QString m_text;
    int m_limit = 0;
    DownloadCause m_cause = DownloadCause::unknown;
    QByteArray m_what;
};

const char* kindName(CorvaneError::Kind kind);

// A failure as the logs name it: the case and reason of a CorvaneError, else the exception's message.
QString describeError(std::exception_ptr error);
// A failure as the user reads it: the French message of a CorvaneError, else the exception's own text, else
// the fallback's message.
QString userDescription(std::exception_ptr error, const CorvaneError& fallback);
// The advice line of a CorvaneError that has one.
std::optional<QString> userAdvice(std::exception_ptr error);

// The caller's own cancellation: travels unchanged through every layer and is never a CorvaneError.
class Cancelled : public QException {
public:
    const char* what() const noexcept override { return "cancelled"; }
    void raise() const override { throw *this; }
    Cancelled* clone() const override { return new Cancelled(*this); }
};

} // namespace corvane
