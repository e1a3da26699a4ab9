#pragma once

#include "kit/core/singleton.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace app::services {

// Whether a newer version of the application has been published: reads the update manifest of the product web
// site (SITE_BASE_URL + "/_app_manifest.json"), compares its version with the running one and keeps the release
// notes and the download address for the update page. Installs nothing. Emits changed() when a check starts and
// when it ends. UI thread only.
class UpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kManifestTimeout{8000};

    static UpdateService& instance();
    ~UpdateService() override;

    [[nodiscard]] bool updateAvailable() const { return m_updateAvailable; }
    [[nodiscard]] const QString& currentVersion() const { return m_currentVersion; }
    [[nodiscard]] const QString& latestVersion() const { return m_latestVersion; }
    [[nodiscard]] const QString& releaseNotes() const { return m_releaseNotes; }
    // The manifest's address (https, or http to this machine), else the site's download page.
    [[nodiscard]] const QString& downloadUrl() const { return m_downloadUrl; }
    [[nodiscard]] bool isChecking() const { return m_isChecking; }

    // Start-up step 4: the running version, then a check.
    QCoro::Task<> init();
    // updateAvailable after the check; false at once (and no notification) while another check runs. A failed
    // check is logged and keeps the fields as they were.
    QCoro::Task<bool> checkForUpdate();

    // Dotted versions compared part by part as decimal integers (a part that is not one counts as 0, a missing
    // part as 0); false when either text is empty or they are equal.
    [[nodiscard]] static bool isNewerVersion(const QString& candidate, const QString& current);

    // Tests of the gates: the outcome of a check, as if one had just ended.
    void setUpdateAvailableForTests(bool available);

signals:
    void changed();

private:
    friend UpdateService& app::kit::singleton<UpdateService>();
    UpdateService();

    // Reads a 200 answer's body into the fields; raises for a body of another shape.
    void applyManifest(const QByteArray& body);

    bool m_updateAvailable = false;
    QString m_currentVersion;
    QString m_latestVersion;
    QString m_releaseNotes;
    QString m_downloadUrl;
    bool m_isChecking = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace app::services
