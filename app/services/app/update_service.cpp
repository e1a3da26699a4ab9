/*
 * Fetches the site's update manifest over HTTP, turns it into the service's version, notes and
 * address fields, and announces each state change through changed(). init() stores the running
 * version first and then awaits checkForUpdate(), which hands the body of a 200 answer to
 * applyManifest(); that in turn lets isNewerVersion() decide the final flag. m_isChecking keeps
 * two checks from overlapping. A failed request or an unusable body ends in a log line, not in an
 * exception for the caller.
 */
#include "services/app/update_service.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/rest/app_config.h"
#include "services/rest/detail/http_exchange.h"
#include "services/rest/detail/no_cookie_jar.h"
#include "services/settings/system_info.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace app::services {

namespace {

constexpr char kManifestPath[] = "/_app_manifest.json";
constexpr char kDownloadPagePath[] = "/pages/download.html";
constexpr char kNoNotes[] = "Nova versão disponível para download.";

// "+12", "7", "-1"; anything else counts as 0.
qint64 versionPart(const QString& part)
{
    // The pattern must cover the whole part, so "3-beta" counts as 0, not as 3.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!integer.match(part).hasMatch()) {
        return 0;
    }
    // Digits alone do not guarantee a fit: a number beyond 64 bits clears `ok` and also counts as
    // 0.
    bool ok = false;
    const qint64 value = part.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

UpdateService& UpdateService::instance()
{
    return kit::singleton<UpdateService>();
}

UpdateService::UpdateService()
    : m_downloadUrl(AppConfig::siteBaseUrl() + QString::fromLatin1(kDownloadPagePath)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // The manager takes ownership of the jar, so the raw `new` needs no delete here.
    m_network->setCookieJar(new detail::NoCookieJar(m_network.get()));
}

UpdateService::~UpdateService() = default;

void UpdateService::setUpdateAvailableForTests(bool available)
{
    m_updateAvailable = available;
    emit changed();
}

bool UpdateService::isNewerVersion(const QString& candidate, const QString& current)
{
    if (candidate.isEmpty() || current.isEmpty()) {
        return false;
    }
    const QStringList a = candidate.split(QLatin1Char('.'));
    const QStringList b = current.split(QLatin1Char('.'));
    // The first differing part decides. "1.10" against "1.9" gives 1 = 1, then 10 > 9, so true,
    // where a text comparison would say false; "1.2" against "1.2.0" pads the short side with 0
    // and ends as equal.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? versionPart(a.at(i)) : 0;
        const qint64 y = i < b.size() ? versionPart(b.at(i)) : 0;
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

QCoro::Task<> UpdateService::init()
{
    // Must precede the check: with an empty running version isNewerVersion() returns false for
    // every manifest.
    m_currentVersion = applicationVersion();
    auto checking = checkForUpdate();
    co_await std::move(checking);
}

void UpdateService::applyManifest(const QByteArray& body)
{
    const kit::Json manifest = kit::parseJson(body);
    if (!manifest.is_object()) {
        throw kit::Failure(QStringLiteral("the manifest is not a JSON object"));
    }
    const kit::Json* latest = kit::presentMember(manifest, "latest_version");
    // Without a version the text becomes empty, which the comparison at the end reads as no
    // update.
    m_latestVersion = latest ? kit::textForm(*latest).trimmed() : QString();

    // A missing or refused address leaves m_downloadUrl as it is, be it the constructor's page or
    // the address of an earlier manifest.
    if (auto url = kit::optionalText(manifest, "downloadUrl")) {
        // The address is opened in the browser: only https (or http to this machine), else the default stays.
        const QUrl parsed(*url, QUrl::StrictMode);
        if (AppConfig::isAllowedServerUrl(parsed)) {
            m_downloadUrl = *url;
        } else {
            kit::logLine(QStringLiteral("[UpdateService] downloadUrl ignored: not an https address"));
        }
    }

    if (const kit::Json* changelog = kit::presentMember(manifest, "changelog")) {
        // Portuguese notes are preferred and English ones are the fallback; only one language is
        // shown.
        const kit::Json* notes = kit::firstPresent(*changelog, {"pt", "en"});
        if (!notes || !notes->is_array() || notes->empty()) {
            m_releaseNotes = QString::fromUtf8(kNoNotes);
        } else {
            QStringList lines;
            for (const kit::Json& note : *notes) {
                // A note that is not an object has no text, like a note without one.
                const kit::Json* noteText = note.is_object() ? kit::presentMember(note, "text") : nullptr;
                lines.append(QStringLiteral("• ") + (noteText ? kit::textForm(*noteText) : QStringLiteral("null")));
            }
            // Version 2.1 with the notes "A" and "B" gives the heading "Novidades da versão 2.1:"
            // followed by the lines "• A" and "• B".
            m_releaseNotes = QStringLiteral("Novidades da versão ") + m_latestVersion + QStringLiteral(":\n") +
                lines.join(QLatin1Char('\n'));
        }
    }
    m_updateAvailable = isNewerVersion(m_latestVersion, m_currentVersion);
}

QCoro::Task<bool> UpdateService::checkForUpdate()
{
    if (m_isChecking) {
        co_return false;
    }
    // The service can be destroyed while the request is pending, so after the await no member may
    // be touched before this guard is tested.
    QPointer guard(this);
    m_isChecking = true;
    emit changed();
    try {
        QNetworkRequest request(QUrl(AppConfig::siteBaseUrl() + QString::fromLatin1(kManifestPath)));
        // The cache is bypassed in both directions, so a check neither reads an old manifest nor
        // stores the new one.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Qt would add the system's language; the site gets none of the user's.
        request.setRawHeader("Accept-Language", "*");
        request.setTransferTimeout(static_cast<int>(kManifestTimeout.count()));
        detail::HttpSend send;
        send.method = "GET";
        send.request = request;
        send.connectTimeout = kManifestTimeout;
        auto exchanging = detail::exchange(*m_network, std::move(send));
        const detail::HttpOutcome outcome = co_await std::move(exchanging);
        if (!guard) {
            co_return false;
        }
        // Raising here sends a request without an answer through the same logging path as a bad
        // manifest.
        if (!outcome.answered) {
            throw kit::Failure(outcome.error);
        }
        // With any other status the fields stay untouched and the check still ends normally.
        if (outcome.status == 200) {
            applyManifest(outcome.body);
        }
    } catch (const std::exception& error) {
        // The exception may have surfaced from the await, so the guard is tested on this path too.
        if (!guard) {
            co_return false;
        }
        kit::logLine(QStringLiteral("[UpdateService] Falha ao verificar atualização: ") + kit::errorText(error));
    }
    // Reached after success and failure alike; cleared before the signal so that listeners already
    // see isChecking() as false.
    m_isChecking = false;
    emit changed();
    const bool available = m_updateAvailable;
    co_return available;
}

} // namespace app::services
