/*
 * Sends HTTP requests as coroutines, with a response cache in front and token renewal behind. The
 * public calls fill a Call and hand it to perform, which checks the cache, sends, updates the
 * cache and, on a first 401, asks renewAfter401 whether to repeat. The tokens, the lazily built
 * helpers and the running renewal are members shared by overlapping coroutines, so values are
 * copied before a wait and a QPointer tells afterwards whether the client still exists. init has
 * to finish before requests that need the remembered tokens, since perform does not read them from
 * the store itself.
 */
#include "services/rest/api_client.h"

#include "engine/api/plugin_registry.h"
#include "engine/api/plugins/secure_storage.h"
#include "engine/plugins/keychain_secure_storage.h"
#include "kit/core/clock.h"
#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/log.h"
#include "kit/core/replies_in_flight.h"
#include "kit/core/standard_folders.h"
#include "services/app/module_plugins.h"
#include "services/rest/detail/http_exchange.h"
#include "services/rest/detail/no_cookie_jar.h"
#include "services/rest/detail/shared_outcome.h"
#include "services/rest/response_cache.h"
#include "services/rest/token_store.h"
#include "services/settings/settings_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QPointer>

namespace app::services {

namespace {

constexpr char kRequestErrorPrefix[] = "[ApiClient] Error on request: ";
constexpr char kMultipartErrorPrefix[] = "[ApiClient] Error on multipart request: ";
constexpr char kRefreshErrorPrefix[] = "[ApiClient] Refresh token failed: ";

// Parameters and case are ignored: "Application/JSON; charset=utf-8" is cut to "application/json",
// and "application/problem+json" matches by its ending. A missing header still splits into one
// empty element, so the answer is false.
bool isJsonMediaType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

// The status does not influence the parsing, so an error answer with a JSON body is parsed as
// well. isJson is set only after parseJson succeeded; callers must check it before they treat the
// body as an object.
ApiResponse makeResponse(int status, const detail::HeaderList& headers, const QByteArray& body, bool fromCache)
{
    ApiResponse response;
    response.statusCode = status;
    response.fromCache = fromCache;
    if (isJsonMediaType(detail::headerValue(headers, "Content-Type"))) {
        try {
            response.body = kit::parseJson(body);
            response.isJson = true;
            return response;
        } catch (const std::exception&) {
            // Not JSON after all: the caller gets the text.
        }
    }
    response.body = kit::jsonString(QString::fromUtf8(body));
    return response;
}

ApiResponse fromStored(const CachedResponse& entry)
{
    return makeResponse(entry.status, entry.headers, entry.body, true);
}

// A form-data parameter value as browsers write it: quotes and line breaks percent-encoded.
QByteArray dispositionValue(const QString& text)
{
    QByteArray value = text.toUtf8();
    value.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return value;
}

// Goes by the last suffix of the name, not by the content: "photo.JPG" gives image/jpeg, and a
// name without a known suffix gives the generic binary type.
QByteArray uploadContentType(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "image/jpeg";
    }
    if (suffix == QLatin1String("png")) {
        return "image/png";
    }
    if (suffix == QLatin1String("webp")) {
        return "image/webp";
    }
    if (suffix == QLatin1String("mp4")) {
        return "video/mp4";
    }
    return "application/octet-stream";
}

// The form of an upload, built anew for every send (a body is used up by sending it).
QHttpMultiPart* buildForm(const ApiClient::FormFields& fields, const QString& filePath, QString* error)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionValue(name) + "\"");
        part.setBody(value.toUtf8());
        form->append(part);
    }
    // The form is the file's parent. The part only refers to the device and reads it while
    // sending, so the file must live as long as the form; deleting the form on failure also
    // deletes the file.
    auto* file = new QFile(filePath, form);
    if (!file->open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open the file to upload");
        delete form;
        return nullptr;
    }
    const QString fileName = QFileInfo(filePath).fileName();
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition",
                          "form-data; name=\"file\"; filename=\"" + dispositionValue(fileName) + "\"");
    filePart.setRawHeader("Content-Type", uploadContentType(fileName));
    filePart.setBodyDevice(file);
    form->append(filePart);
    // The caller takes ownership of the form.
    return form;
}

// Raised by perform when the client was destroyed during a wait. After such a wait no member may
// be touched, so the check on self comes before anything else.
kit::Failure goneFailure()
{
    return kit::Failure(QStringLiteral("The REST client was shut down"));
}

} // namespace

ApiClient& ApiClient::instance()
{
    return kit::singleton<ApiClient>();
}

ApiClient::ApiClient() = default;

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
ApiClient::~ApiClient() = default;

const QString& ApiClient::baseUrl()
{
    // Read once and then kept, so a refused address is logged a single time. The url is returned
    // even then; callers test m_baseAddress->usable() after this call, which is what fills the
    // optional.
    if (!m_baseAddress) {
        m_baseAddress = AppConfig::apiBaseUrl();
        if (!m_baseAddress->usable()) {
            kit::logLine(QStringLiteral("[ApiClient] API_BASE_URL refused: ") + m_baseAddress->error);
        }
    }
    return m_baseAddress->url;
}

void ApiClient::setSecureStorage(std::shared_ptr<engine::SecureStorage> storage)
{
    m_storage = std::move(storage);
    // Dropping the token store makes the next ensureClient build one on the new storage. Tokens
    // already held in memory stay as they are.
    m_tokenStore.reset();
}

bool ApiClient::canRememberSession() const
{
    // Without a token store nothing has been tried yet, which counts as true.
    return !m_tokenStore || m_tokenStore->isAvailable();
}

QString ApiClient::authorizationValue() const
{
    return m_accessToken ? QStringLiteral("Bearer ") + *m_accessToken : QString();
}

// Builds whatever is still missing and leaves the rest alone, so each entry point can call it
// first. The storage has to come before the token store, which is built on it.
void ApiClient::ensureClient()
{
    if (!m_storage) {
        engine::PluginRegistry* registry = pluginRegistry();
        engine::SecureStorage* hostStore = registry ? registry->find<engine::SecureStorage>() : nullptr;
        if (hostStore) {
            // The registry owns the host's facility and outlives the module.
            m_storage = std::shared_ptr<engine::SecureStorage>(hostStore, [](engine::SecureStorage*) {});
        } else {
            m_storage = std::make_shared<engine::KeychainSecureStorage>();
        }
    }
    if (!m_tokenStore) {
        m_tokenStore = std::make_unique<TokenStore>(m_storage);
        // The handler holds a QPointer instead of a plain this, so a call that arrives after the
        // client is gone does nothing.
        m_tokenStore->setUnavailableHandler([self = QPointer<ApiClient>(this)] {
            if (self) {
                emit self->sessionCannotBeRemembered();
            }
        });
    }
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCookieJar(new detail::NoCookieJar(m_network.get()));
        // A redirect to another origin must not take the bearer token along; such a 3xx comes back as it is.
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        m_network->setAutoDeleteReplies(false);
    }
    if (!m_cache) {
        // The user's own cache folder: private to the account and kept across reboots, so an offline start
        // still finds the remembered answers.
        m_cache = std::make_unique<ResponseCache>(kit::StandardFolders::instance().cache() +
                                                  QStringLiteral("/response-cache"));
    }
}

QCoro::Task<> ApiClient::init()
{
    if (m_initialised) {
        co_return;
    }
    // Set before the first wait, so a second call made while the tokens are still being read
    // returns at once instead of reading them again. That second caller can't take its return as a
    // sign that the tokens are loaded.
    m_initialised = true;
    QPointer<ApiClient> self(this);
    ensureClient();
    TokenStore* store = m_tokenStore.get();
    auto pending1 = store->read(QString::fromLatin1(TokenStore::kAccessTokenKey));
    std::optional<QString> access = co_await std::move(pending1);
    if (!self) {
        co_return;
    }
    auto pending2 = store->read(QString::fromLatin1(TokenStore::kRefreshTokenKey));
    std::optional<QString> refresh = co_await std::move(pending2);
    if (!self) {
        co_return;
    }
    // Both members are assigned together after both reads, so a request that runs in between never
    // sees an access token without its refresh token.
    m_accessToken = access;
    m_refreshToken = refresh;
    ResponseCache* cache = m_cache.get();
    auto pending3 = cache->prepare();
    co_await std::move(pending3);
}

QCoro::Task<ApiResponse> ApiClient::request(QString method, QString path, std::optional<kit::Json> body,
                                            CacheMode cacheMode)
{
    Call call;
    // Upper case here lets perform recognise a GET by a plain comparison, even when the caller
    // wrote "get".
    call.method = method.toUpper();
    call.path = std::move(path);
    call.json = std::move(body);
    call.cacheMode = cacheMode;
    auto pending4 = perform(std::move(call), false);
    ApiResponse response = co_await std::move(pending4);
    co_return response;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, CacheMode cacheMode)
{
    auto pending5 = request(QStringLiteral("GET"), std::move(path), std::nullopt, cacheMode);
    ApiResponse response = co_await std::move(pending5);
    co_return response;
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<kit::Json> body)
{
    auto pending6 = request(QStringLiteral("POST"), std::move(path), std::move(body));
    ApiResponse response = co_await std::move(pending6);
    co_return response;
}

QCoro::Task<ApiResponse> ApiClient::del(QString path)
{
    auto pending7 = request(QStringLiteral("DELETE"), std::move(path));
    ApiResponse response = co_await std::move(pending7);
    co_return response;
}

QCoro::Task<ApiResponse> ApiClient::patchProfile(kit::Json body)
{
    auto pending8 = request(QStringLiteral("PATCH"), QStringLiteral("/auth/profile"), std::move(body));
    ApiResponse response = co_await std::move(pending8);
    co_return response;
}

// The file is opened only in perform, so a path that can't be read is raised from there as
// kit::Failure, before anything is sent.
QCoro::Task<ApiResponse> ApiClient::postMultipart(FormFields fields, QString filePath)
{
    Call call;
    call.method = QStringLiteral("POST");
    call.path = QStringLiteral("/wallpapers");
    call.kind = BodyKind::Multipart;
    call.fields = std::move(fields);
    call.filePath = std::move(filePath);
    auto pending9 = perform(std::move(call), false);
    ApiResponse response = co_await std::move(pending9);
    co_return response;
}

// One pass of a request: cache lookup, sending, cache update, then the handling of a 401. isRetry
// marks the pass after a renewal; a 401 on that pass goes to the caller, which keeps a rejected
// new token from causing an endless loop.
QCoro::Task<ApiResponse> ApiClient::perform(Call call, bool isRetry)
{
    QPointer<ApiClient> self(this);
    ++m_inFlight;
    // Runs on each way out, exceptions included. The coroutine can end after the client does, so
    // the count is lowered only while the client exists.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_inFlight;
    });
    ensureClient();
    const bool multipart = call.kind == BodyKind::Multipart;
    const QString logPrefix = QString::fromLatin1(multipart ? kMultipartErrorPrefix : kRequestErrorPrefix);
    // Must come before m_baseAddress is dereferenced, because baseUrl() fills it.
    const QString base = baseUrl();
    if (!m_baseAddress->usable()) {
        const QString error = QStringLiteral("the configured base URL is refused: ") + m_baseAddress->error;
        kit::logLine(logPrefix + error);
        throw kit::Failure(error);
    }
    // "wallpapers" and "/wallpapers" lead to the same URL and so to the same cache key.
    const QString path = call.path.startsWith(QLatin1Char('/')) ? call.path : QLatin1Char('/') + call.path;
    const QUrl url(base + path, QUrl::TolerantMode);
    if (!url.isValid()) {
        const QString error = QStringLiteral("Not a valid request URL");
        kit::logLine(logPrefix + error);
        throw kit::Failure(error);
    }
    const QString urlKey = url.toString(QUrl::FullyEncoded);
    // Taken before the first wait. If the server answers 401, renewAfter401 compares it with the
    // token held by then to see whether another one has replaced it; with no token it is empty.
    const QString tokenUsed = m_accessToken.value_or(QString());
    const QString authorization = authorizationValue();

    QNetworkRequest request(url);
    if (!authorization.isEmpty()) {
        request.setRawHeader("Authorization", authorization.toUtf8());
    }
    const QByteArray language = SettingsController::instance().languageCode().toLatin1();
    request.setRawHeader("Accept-Language", language);
    request.setTransferTimeout(static_cast<int>((multipart ? m_timeouts.upload : m_timeouts.receive).count()));
    // The request headers an answer may vary by. The same list goes to isFresh on reading and to
    // varyValues on storing, so a header that answers start to depend on has to be added here too.
    const detail::HeaderList sentHeaders{{"accept-language", language}};

    const bool isGet = call.method == QLatin1String("GET");
    ResponseCache* cache = m_cache.get();
    const bool useCache = cache->isEnabled();
    QString partition;
    std::optional<CachedResponse> stored;
    if (useCache) {
        // The partition is derived from the authorization value, so lookup, store and remove below
        // all work within the entries of the session that sent the request.
        auto pending10 = cache->partitionFor(authorization);
        partition = co_await std::move(pending10);
        if (!self) {
            throw goneFailure();
        }
    }
    if (useCache && isGet) {
        auto pending11 = cache->lookup(partition, urlKey);
        stored = co_await std::move(pending11);
        if (!self) {
            throw goneFailure();
        }
        if (stored) {
            // The only way to answer without the network. With CacheMode::Refresh even a fresh
            // entry goes on to be revalidated.
            if (call.cacheMode == CacheMode::Normal &&
                ResponseCache::isFresh(*stored, sentHeaders, kit::clock().now().toMSecsSinceEpoch())) {
                co_return fromStored(*stored);
            }
            const QByteArray etag = detail::headerValue(stored->headers, "ETag");
            const QByteArray lastModified = detail::headerValue(stored->headers, "Last-Modified");
            // The ETag is preferred and the date is used only without one. An entry with neither
            // is requested in full, yet stays at hand in case the request fails.
            if (!etag.isEmpty()) {
                request.setRawHeader("If-None-Match", etag);
            } else if (!lastModified.isEmpty()) {
                request.setRawHeader("If-Modified-Since", lastModified);
            }
        }
    }

    detail::HttpSend send;
    send.method = call.method.toLatin1();
    if (multipart) {
        QString error;
        // A retry comes through here again and opens the file anew, since the first form was used
        // up by its sending.
        send.multipart = buildForm(call.fields, call.filePath, &error);
        if (!send.multipart) {
            kit::logLine(logPrefix + error);
            throw kit::Failure(error);
        }
    } else if (call.json) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        send.body = kit::toCompactJson(*call.json);
    }
    send.request = request;
    send.connectTimeout = m_timeouts.connect;
    auto pending12 = detail::exchange(*m_network, std::move(send));
    detail::HttpOutcome outcome = co_await std::move(pending12);
    if (!self) {
        throw goneFailure();
    }

    // Without an answer, a stored entry stands in even if it is stale; the caller can tell by
    // fromCache. Only when there is none does the request fail.
    if (!outcome.answered) {
        if (stored) {
            co_return fromStored(*stored);
        }
        kit::logLine(logPrefix + outcome.error);
        throw kit::Failure(outcome.error);
    }
    if (stored) {
        // The server confirmed the stored body, so only the entry's metadata is renewed and the
        // caller gets the stored status, not the 304. No check on self is needed after the wait,
        // because only the local copy is used.
        if (outcome.status == 304) {
            CachedResponse renewed = ResponseCache::freshened(*stored, outcome.headers, outcome.timing);
            auto pending13 = cache->store(partition, renewed);
            co_await std::move(pending13);
            co_return fromStored(renewed);
        }
        // Other errors are covered by the stored answer: a 503 with a stored 200 reaches the
        // caller as that 200 with fromCache set. 401 and 403 are let through, since they concern
        // the session's rights and a 401 must reach the renewal below.
        if (outcome.status >= 400 && outcome.status != 401 && outcome.status != 403) {
            co_return fromStored(*stored);
        }
    }
    // The entry replaces what was kept under the same URL and partition, using the full answer
    // just received.
    if (useCache && isGet && detail::isStorable(outcome.status, outcome.headers)) {
        CachedResponse entry;
        entry.url = urlKey;
        entry.status = outcome.status;
        entry.headers = outcome.headers;
        entry.body = outcome.body;
        entry.varyRequestHeaders = ResponseCache::varyValues(outcome.headers, sentHeaders);
        entry.storedAtMs = kit::clock().now().toMSecsSinceEpoch();
        entry.timing = outcome.timing;
        auto pending14 = cache->store(partition, entry);
        co_await std::move(pending14);
        if (!self) {
            throw goneFailure();
        }
    } else if (useCache && !isGet && outcome.status >= 200 && outcome.status < 400) {
        // A successful change of a resource makes its stored GET answer stale.
        auto pending15 = cache->remove(partition, urlKey);
        co_await std::move(pending15);
        if (!self) {
            throw goneFailure();
        }
    }

    // Built before the renewal, because the original 401 is still what the caller gets when the
    // renewal ends in GiveThe401.
    ApiResponse response = makeResponse(outcome.status, outcome.headers, outcome.body, false);
    // Without a refresh token there is nothing to renew with, and the 401 is returned directly.
    if (outcome.status == 401 && !isRetry && m_refreshToken) {
        auto pending16 = renewAfter401(tokenUsed);
        const AfterRenewal next = co_await std::move(pending16);
        if (!self) {
            throw goneFailure();
        }
        if (next == AfterRenewal::Repeat) {
            // call was only read until now, so it can be moved whole into the second pass. That
            // pass picks up the new token and partition by itself.
            auto pending17 = perform(std::move(call), true);
            ApiResponse repeated = co_await std::move(pending17);
            co_return repeated;
        }
        if (next == AfterRenewal::Unavailable) {
            // The session stands; only this request could not be completed.
            const QString error = QStringLiteral("the session could not be renewed, the back end did not answer");
            kit::logLine(logPrefix + error);
            throw kit::Failure(error);
        }
    }
    co_return response;
}

QCoro::Task<ApiClient::AfterRenewal> ApiClient::renewAfter401(QString tokenUsed)
{
    if (m_renewal) {
        // The local copy keeps the shared outcome alive: the coroutine that renews resets
        // m_renewal before it resolves.
        auto running = m_renewal;
        auto pending18 = running->wait();
        const AfterRenewal next = co_await std::move(pending18);
        co_return next;
    }
    // Sent with a token that a finished renewal (or a new sign-in) has replaced: repeat with the current one.
    if (m_accessToken && *m_accessToken != tokenUsed) {
        co_return AfterRenewal::Repeat;
    }
    auto flight = std::make_shared<detail::SharedOutcome<AfterRenewal>>();
    // Set without a wait since the check above, so on the one UI thread no second renewal can slip
    // in between.
    m_renewal = flight;
    QPointer<ApiClient> self(this);
    Renewal outcome = Renewal::Unavailable;
    constexpr int kAttempts = 3;
    // With the default renewalRetry of 1000 ms the pauses are 1000 ms after the first attempt and
    // 2000 ms after the second; the third leaves the loop without a pause. Only Unavailable is
    // worth repeating, as the other outcomes are final.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            auto pending19 = renewTokens();
            outcome = co_await std::move(pending19);
        } catch (const std::exception&) {
            // An exception must not leave this loop, or the flight would never be resolved and the
            // requests waiting on it would hang.
            outcome = Renewal::Unavailable;
        }
        if (!self || outcome != Renewal::Unavailable || attempt == kAttempts || kit::closingDown()) {
            break;
        }
        auto pause = kit::clock().delay(m_timeouts.renewalRetry * attempt);
        co_await std::move(pause);
        if (!self) {
            break;
        }
    }
    // A renewal overtaken by another session neither ends that session nor counts as its failure; the request is
    // repeated with the current token, if any.
    const bool superseded = outcome == Renewal::Superseded;
    // Superseded with a token held leads to Repeat; superseded by a sign-out, which leaves no
    // token, leads to GiveThe401, as does Refused.
    const bool renewed = outcome == Renewal::Renewed || (superseded && self && m_accessToken.has_value());
    const AfterRenewal next = renewed     ? AfterRenewal::Repeat
        : outcome == Renewal::Unavailable ? AfterRenewal::Unavailable
                                          : AfterRenewal::GiveThe401;
    // Cleared while m_renewal is still set, so a 401 arriving during the removal joins this flight
    // instead of starting another renewal.
    if (self && outcome == Renewal::Refused) {
        auto pending20 = clearTokens();
        co_await std::move(pending20);
    }
    if (self) {
        // Reset before resolving, so that code resumed by resolve finds no finished flight to wait
        // on.
        m_renewal.reset();
    }
    // Resolved even when the client is gone, since the waiting coroutines have to end as well;
    // they notice the loss by their own QPointer.
    flight->resolve(next);
    // Emitted last, when the tokens are cleared and the waiting requests have their outcome, so a
    // slot sees the session already ended.
    if (self && outcome == Renewal::Refused) {
        emit sessionExpired();
    }
    co_return next;
}

// Makes a single attempt: the repeated tries, the clearing of refused tokens and sessionExpired
// belong to renewAfter401.
QCoro::Task<bool> ApiClient::refreshAccessToken()
{
    QPointer<ApiClient> self(this);
    auto pending = renewTokens();
    const Renewal outcome = co_await std::move(pending);
    co_return outcome == Renewal::Renewed || (outcome == Renewal::Superseded && self && m_accessToken.has_value());
}

// One exchange with the refresh endpoint, reported as a Renewal. It saves a new pair itself but
// leaves the consequences of a refusal to its caller.
QCoro::Task<ApiClient::Renewal> ApiClient::renewTokens()
{
    QPointer<ApiClient> self(this);
    ensureClient();
    if (!m_refreshToken) {
        co_return Renewal::Refused;
    }
    // A copy to compare with after the wait, when m_refreshToken may belong to another session.
    const QString usedRefreshToken = *m_refreshToken;
    const QString base = baseUrl();
    if (!m_baseAddress->usable()) {
        kit::logLine(QString::fromLatin1(kRefreshErrorPrefix) + QStringLiteral("the configured base URL is refused"));
        co_return Renewal::Refused;
    }
    // Carries no Authorization header; the refresh token in the body is the credential.
    QNetworkRequest request(QUrl(base + QStringLiteral("/auth/refresh"), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // No language of the user here; Qt would otherwise add the system's, so "any language" is said instead.
    request.setRawHeader("Accept-Language", "*");
    request.setTransferTimeout(static_cast<int>(m_timeouts.receive.count()));
    detail::HttpSend send;
    send.method = "POST";
    send.request = request;
    send.body = kit::toCompactJson(kit::Json{{"refresh_token", *m_refreshToken}});
    send.connectTimeout = m_timeouts.connect;
    // Remembered now because saveTokens replaces the access token, and the cache needs the old
    // value to find the partition to pass on.
    const QString oldAuthorization = authorizationValue();
    auto pending21 = detail::exchange(*m_network, std::move(send));
    detail::HttpOutcome outcome = co_await std::move(pending21);
    if (!self) {
        co_return Renewal::Unavailable;
    }
    // Signed out or signed in again meanwhile: this answer belongs to a session that is gone.
    if (m_refreshToken != usedRefreshToken) {
        co_return Renewal::Superseded;
    }
    if (!outcome.answered) {
        kit::logLine(QString::fromLatin1(kRefreshErrorPrefix) + outcome.error);
        co_return Renewal::Unavailable;
    }
    // Busy, timed out or failing: the back end has not judged the token.
    if (outcome.status >= 500 || outcome.status == 408 || outcome.status == 429) {
        kit::logLine(QString::fromLatin1(kRefreshErrorPrefix) + QStringLiteral("status ") +
                     QString::number(outcome.status));
        co_return Renewal::Unavailable;
    }
    // What remains is taken as a verdict on the token: a 400 or 401, but also a success status
    // other than 200.
    if (outcome.status != 200) {
        co_return Renewal::Refused;
    }
    const ApiResponse answer = makeResponse(outcome.status, outcome.headers, outcome.body, false);
    if (!answer.isJson || !answer.body.is_object()) {
        co_return Renewal::Refused;
    }
    // A missing member becomes null and fails the text test below. Both tokens must be non-empty
    // texts, so half a pair is never saved.
    const kit::Json access = answer.body.value("access_token", kit::Json());
    const kit::Json refresh = answer.body.value("refresh_token", kit::Json());
    if (!access.is_string() || !refresh.is_string() || kit::toQString(access).isEmpty() ||
        kit::toQString(refresh).isEmpty()) {
        co_return Renewal::Refused;
    }
    auto pending22 = saveTokens(kit::toQString(access), kit::toQString(refresh));
    co_await std::move(pending22);
    if (!self) {
        co_return Renewal::Renewed;
    }
    ResponseCache* cache = m_cache.get();
    // Called after saveTokens, so authorizationValue() already gives the new token. Lookups use a
    // partition derived from that value, and the entries stored so far belong to the old one.
    auto pending23 = cache->inheritPartition(oldAuthorization, authorizationValue());
    co_await std::move(pending23);
    co_return Renewal::Renewed;
}

QCoro::Task<> ApiClient::saveTokens(QString accessToken, QString refreshToken)
{
    QPointer<ApiClient> self(this);
    ensureClient();
    // Memory changes before the first wait, so requests started while the store is still writing
    // already use the new pair.
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    TokenStore* store = m_tokenStore.get();
    auto pending24 = store->write(QString::fromLatin1(TokenStore::kAccessTokenKey), accessToken);
    co_await std::move(pending24);
    // If the client goes away here, the second write is skipped, as the token store belonged to
    // it.
    if (!self) {
        co_return;
    }
    auto pending25 = store->write(QString::fromLatin1(TokenStore::kRefreshTokenKey), refreshToken);
    co_await std::move(pending25);
}

QCoro::Task<> ApiClient::clearTokens()
{
    QPointer<ApiClient> self(this);
    ensureClient();
    // Both are dropped before the first wait: new requests go out without a token at once, and a
    // renewal still under way finds its refresh token gone and reports Superseded.
    m_accessToken.reset();
    m_refreshToken.reset();
    TokenStore* store = m_tokenStore.get();
    auto pending26 = store->remove(QString::fromLatin1(TokenStore::kAccessTokenKey));
    co_await std::move(pending26);
    if (!self) {
        co_return;
    }
    auto pending27 = store->remove(QString::fromLatin1(TokenStore::kRefreshTokenKey));
    co_await std::move(pending27);
}

} // namespace app::services
