#pragma once

#include "platform/UpdateFeed.h"
#include "shell/BundleInfo.h"
#include "shell/UpdaterModel.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <optional>

namespace corvane {

// The update mechanism of this build: reads the signed feed over HTTPS, refuses a bad signature, a
// downgrade or a download whose SHA-256 differs, and installs only a verified file: it replaces the
// AppImage this process runs from, or opens the folder holding the verified file. Nothing is ever run and
// nothing asks for root. Scheduled checks: the first about a minute after the start, then every 24 hours,
// each asked of the updater model first. GUI thread.
class FeedUpdateController final : public QObject, public UpdateController {
    Q_OBJECT

public:
    static constexpr int firstCheckDelayMs = 60 * 1000;
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;

    FeedUpdateController(BundleInfo bundle, UpdaterModel& delegate, QObject* parent = nullptr);

    void start() override;
    void checkForUpdates() override;
    bool automaticallyChecks() const override { return m_automaticallyChecks; }
    void setAutomaticallyChecks(bool value) override;

private:
    void check(UpdateCheckPolicy::CheckKind kind);
    void feedArrived(UpdateCheckPolicy::CheckKind kind, const QByteArray& body, const QByteArray& signature);
    void offer(const UpdateFeed::Item& item, bool askedByTheUser);
    void download(const UpdateFeed::Item& item);
    void install(const UpdateFeed::Item& item, const QString& verifiedFile);
    void finish(const std::optional<QString>& error);

    const BundleInfo m_bundle;
    UpdaterModel& m_delegate;
    QNetworkAccessManager m_network;
    QTimer m_schedule;
    bool m_automaticallyChecks = true;
    bool m_isChecking = false;
};

} // namespace corvane
