#pragma once

#include "kit/core/json.h"
#include "kit/core/singleton.h"
#include "services/rest/api_response.h"
#include "services/rest/app_config.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace engine {
class SecureStorage;
}

namespace app::services {

class ResponseCache;
class TokenStore;
struct CachedResponse;
namespace detail {
struct HttpOutcome;
template <class T>
class SharedOutcome;
} // namespace detail

// The UI module's one door to the catalogue back end. Adds the bearer token (while one is held) and the user's
// language to every request, gives every answer with a status as a response, renews an expired access token once
// per request (single-flight: one renewal at a time, every other 401 waits for it), and keeps GET answers in the
// response cache so recently seen pages still load when the network fails. A request that gets no answer is
// logged and raised as kit::Failure. Neither tokens nor request bodies ever reach the log. UI thread only.
class ApiClient : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds receive{15000};
        // Sending and receiving of the upload (the connect limit stays).
        std::chrono::milliseconds upload{120000};
        // A renewal the back end could not answer is tried again after this, then after twice this.
        std::chrono::milliseconds renewalRetry{1000};
    };
    // Text fields of a form, in the order they are sent.
    using FormFields = QList<QPair<QString, QString>>;
    // How a GET may use the response cache. Refresh (a refresh the user asked for): a stored answer is never
    // given without asking the server first; it is still revalidated by its ETag and still stands in when the
    // request fails.
    enum class CacheMode { Normal, Refresh };

    static ApiClient& instance();
    ~ApiClient() override;

    // The prefix of every request URL, fixed on its first read (the `.env` key API_BASE_URL, see AppConfig).
    [[nodiscard]] const QString& baseUrl();
    [[nodiscard]] const std::optional<QString>& accessToken() const { return m_accessToken; }
    [[nodiscard]] const std::optional<QString>& refreshToken() const { return m_refreshToken; }

    // Start-up step 2: reads both tokens from the secure store, then makes the HTTP client and its response cache.
    // Runs once; later calls do nothing.
    QCoro::Task<> init();

    QCoro::Task<ApiResponse> request(QString method, QString path, std::optional<kit::Json> body = std::nullopt,
                                     CacheMode cacheMode = CacheMode::Normal);
    QCoro::Task<ApiResponse> get(QString path, CacheMode cacheMode = CacheMode::Normal);
    QCoro::Task<ApiResponse> post(QString path, std::optional<kit::Json> body = std::nullopt);
    // DELETE without a body.
    QCoro::Task<ApiResponse> del(QString path);
    QCoro::Task<ApiResponse> patchProfile(kit::Json body);
    // A POST of form data to "/wallpapers": the fields in their order, then the part "file" with the file's content
    // under its own name.
    QCoro::Task<ApiResponse> postMultipart(FormFields fields, QString filePath);

    // True when the tokens were renewed. An answer that comes back after the session changed (a sign-out, another
    // sign-in) is dropped: it gives true only when the session that is current now holds an access token.
    QCoro::Task<bool> refreshAccessToken();
    // Fields first, then the secure store: access_token, then refresh_token.
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken);
    QCoro::Task<> clearTokens();

    // The secure store used by init (before it runs). Default: the host's secure-storage facility when the host
    // registered one, else the desktop keyring through QtKeychain.
    void setSecureStorage(std::shared_ptr<engine::SecureStorage> storage);
    // Before the first request (tests shorten them).
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    [[nodiscard]] const Timeouts& timeouts() const { return m_timeouts; }
    [[nodiscard]] const ResponseCache* responseCache() const { return m_cache.get(); }
    [[nodiscard]] const TokenStore* tokenStore() const { return m_tokenStore.get(); }
    // False once the secure store was found not to answer (no keyring): the tokens then live in memory only and
    // no session outlives the run. True before init has looked.
    [[nodiscard]] bool canRememberSession() const;
    // Requests started and not yet answered to their caller (a renewal and its repeat count as one more each).
    [[nodiscard]] int requestsInFlight() const { return m_inFlight; }

signals:
    // The back end refused the refresh token and the tokens were cleared: the session is over (the account service
    // signs out). A renewal that got no answer, or a busy or failing back end, ends nothing: that request is raised
    // as a failure, and the next 401 tries to renew again.
    void sessionExpired();
    // canRememberSession() turned false.
    void sessionCannotBeRemembered();

private:
    friend ApiClient& app::kit::singleton<ApiClient>();
    ApiClient();

    enum class BodyKind { Json, Multipart };
    struct Call {
        QString method;
        QString path;
        std::optional<kit::Json> json;
        FormFields fields;
        QString filePath;
        BodyKind kind = BodyKind::Json;
        CacheMode cacheMode = CacheMode::Normal;
    };

    // Refused: the back end said no to the refresh token (or there is none). Unavailable: no answer, or one that
    // tells nothing of the token (busy, failing).
    enum class Renewal { Renewed, Refused, Unavailable, Superseded };
    QCoro::Task<Renewal> renewTokens();
    void ensureClient();
    QCoro::Task<ApiResponse> perform(Call call, bool isRetry);
    // What to do with a 401 once the renewal has run.
    enum class AfterRenewal { Repeat, GiveThe401, Unavailable };
    // The one renewal of a 401: waits for a running one, repeats with a token that changed meanwhile, or renews
    // (trying again while the back end can't answer).
    QCoro::Task<AfterRenewal> renewAfter401(QString tokenUsed);
    [[nodiscard]] QString authorizationValue() const;

    std::optional<ServerAddress> m_baseAddress;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    Timeouts m_timeouts;
    bool m_initialised = false;

    std::shared_ptr<engine::SecureStorage> m_storage;
    std::unique_ptr<TokenStore> m_tokenStore;
    std::unique_ptr<QNetworkAccessManager> m_network;
    int m_inFlight = 0;
    std::unique_ptr<ResponseCache> m_cache;
    std::shared_ptr<detail::SharedOutcome<AfterRenewal>> m_renewal;
};

} // namespace app::services
