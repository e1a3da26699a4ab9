/*
 * Keeps HTTP responses on disk, one file per partition and URL, and judges whether a stored one
 * may still answer a request. prepare has to succeed first: until then lookup misses, store,
 * remove and inheritPartition do nothing, and partitionFor does not read the disk. A caller gets
 * its partition from partitionFor and passes it to the entry methods. File work runs in the thread
 * pool on copied values, while the coroutines share the folder and the enabled flag. isFresh,
 * varyValues and freshened work on their arguments alone.
 */
#include "services/rest/response_cache.h"

#include "kit/core/async.h"
#include "kit/core/clock.h"
#include "kit/core/file_ops.h"
#include "kit/core/hex_hash.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

namespace app::services {

namespace {

// decodeEntry refuses a file without this prefix, so changing it turns every existing entry into a
// miss that lookup then deletes.
constexpr char kMagic[] = "DKC1\n";
constexpr char kAnonymousPartition[] = "anonymous";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The partition is part of the hashed text, so two accounts asking for the same URL get separate
// files. Hashing also gives a URL of any length or characters a valid file name.
QString entryPath(const QString& folder, const QString& partition, const QString& url)
{
    return folder + QLatin1Char('/') + kit::sha256Hex(partition + QLatin1Char('\n') + url) + QStringLiteral(".entry");
}

// The file name is derived from a hash of the token, so listing the folder does not show the
// token.
QString aliasPath(const QString& folder, const QString& authorization)
{
    return folder + QLatin1Char('/') + kit::sha256Hex(QStringLiteral("alias\n") + kit::sha256Hex(authorization)) +
        QStringLiteral(".alias");
}

// An array of [name, value] pairs keeps the order and repeated names such as Set-Cookie, which an
// object would merge. Latin-1 maps each byte to one character, so values come back byte for byte.
kit::Json headersToJson(const detail::HeaderList& headers)
{
    kit::Json list = kit::Json::array();
    for (const auto& [name, value] : headers) {
        list.push_back(kit::Json::array(
            {kit::jsonString(QString::fromLatin1(name)), kit::jsonString(QString::fromLatin1(value))}));
    }
    return list;
}

// One malformed pair refuses the whole list. An empty array is valid and gives an empty list,
// which is different from nullopt.
std::optional<detail::HeaderList> headersFromJson(const kit::Json* value)
{
    if (!value || !value->is_array()) {
        return std::nullopt;
    }
    detail::HeaderList headers;
    for (const auto& item : *value) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string()) {
            return std::nullopt;
        }
        headers.append({kit::toQString(item[0]).toLatin1(), kit::toQString(item[1]).toLatin1()});
    }
    return headers;
}

QByteArray encodeEntry(const CachedResponse& entry)
{
    const kit::Json meta{
        {"url", entry.url},
        {"status", entry.status},
        {"stored_at", static_cast<qint64>(entry.storedAtMs)},
        {"request_time", static_cast<qint64>(entry.timing.requestTimeMs)},
        {"response_time", static_cast<qint64>(entry.timing.responseTimeMs)},
        {"headers", headersToJson(entry.headers)},
        {"vary", headersToJson(entry.varyRequestHeaders)},
    };
    // Layout: the prefix, the metadata as one JSON line, then the raw body. Compact JSON escapes
    // line breaks inside strings, so the first newline after the prefix ends the metadata whatever
    // the body contains.
    return QByteArray(kMagic) + kit::toCompactJson(meta) + '\n' + entry.body;
}

std::optional<CachedResponse> decodeEntry(const QByteArray& bytes)
{
    if (!bytes.startsWith(kMagic)) {
        return std::nullopt;
    }
    // sizeof counts the terminating zero: 6 - 1 = 5, just past the prefix's own newline at index
    // 4. A search from 0 would stop at that one.
    const qsizetype start = qsizetype(sizeof(kMagic) - 1);
    const qsizetype newline = bytes.indexOf('\n', start);
    if (newline < 0) {
        return std::nullopt;
    }
    try {
        const kit::Json document = kit::parseJson(bytes.mid(start, newline - start));
        const kit::Json& meta = kit::expectObject(document);
        CachedResponse entry;
        const auto url = kit::optionalText(meta, "url");
        const auto status = kit::optionalInteger(meta, "status");
        const auto storedAt = kit::optionalInteger(meta, "stored_at");
        const auto requestTime = kit::optionalInteger(meta, "request_time");
        const auto responseTime = kit::optionalInteger(meta, "response_time");
        auto headers = headersFromJson(kit::presentMember(meta, "headers"));
        auto vary = headersFromJson(kit::presentMember(meta, "vary"));
        // All fields are required; a partly readable entry is dropped rather than filled with
        // defaults.
        if (!url || !status || !storedAt || !requestTime || !responseTime || !headers || !vary) {
            return std::nullopt;
        }
        entry.url = *url;
        entry.status = static_cast<int>(*status);
        entry.storedAtMs = *storedAt;
        entry.timing = {*requestTime, *responseTime};
        entry.headers = std::move(*headers);
        entry.varyRequestHeaders = std::move(*vary);
        entry.body = bytes.mid(newline + 1);
        return entry;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Written beside the target and renamed over it, readable by this account only.
bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Permissions are narrowed before the first byte is written, not afterwards.
    file.setPermissions(kOwnerOnly);
    // After a short write nothing is renamed, so an earlier file at the path stays as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A folder of this account that nobody else can enter; a symbolic link or a foreign folder is refused.
void sweepOldFiles(const QString& folder, qint64 nowMs)
{
    // Age here is the file's modification time, which avoids decoding each file. An entry stored
    // again gets a new modification time, so lookup also checks the stored time inside it.
    const qint64 longestLifeMs = std::chrono::milliseconds(ResponseCache::kLongestLife).count();
    QDirIterator it(folder, {QStringLiteral("*.entry"), QStringLiteral("*.alias")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (nowMs - QFileInfo(path).lastModified().toMSecsSinceEpoch() > longestLifeMs) {
            QFile::remove(path);
        }
    }
}

// Guards the alias content before it is used as a partition. A missing alias file reads as empty
// and fails the length check.
bool isDigest(const QByteArray& text)
{
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Held through a shared pointer that each coroutine copies, so one resumed after the cache is
// destroyed still has valid state.
struct ResponseCache::State {
    QString folder;
    bool enabled = false;
};

ResponseCache::ResponseCache(QString folder) : m_state(std::make_shared<State>())
{
    m_state->folder = std::move(folder);
}

ResponseCache::~ResponseCache() = default;

const QString& ResponseCache::folder() const
{
    return m_state->folder;
}

bool ResponseCache::isEnabled() const
{
    return m_state->enabled;
}

QCoro::Task<bool> ResponseCache::prepare()
{
    auto state = m_state;
    const QString folder = state->folder;
    const qint64 nowMs = kit::clock().now().toMSecsSinceEpoch();
    auto job = [folder, nowMs]() {
        QString reason;
        // Old files are swept only in a folder that was accepted, so nothing is deleted from a
        // refused one.
        if (kit::blocking::preparePrivateFolder(folder, &reason)) {
            sweepOldFiles(folder, nowMs);
        }
        return reason;
    };
    auto preparing = kit::runInThreadPool(std::move(job));
    QString error = co_await std::move(preparing);
    state->enabled = error.isEmpty();
    if (!state->enabled) {
        kit::logLine(QStringLiteral("[ApiClient] Response cache disabled: ") + error);
    }
    co_return state->enabled;
}

// A token's partition is the digest in its alias file, or else its own hash. Example: token A uses
// hash(A); after inheritPartition(A, B) the alias of B holds hash(A), so B finds A's entries; a
// later change to C copies hash(A) again, so aliases never chain.
QCoro::Task<QString> ResponseCache::partitionFor(QString authorization)
{
    if (authorization.isEmpty()) {
        co_return QString::fromLatin1(kAnonymousPartition);
    }
    auto state = m_state;
    const QString fallback = kit::sha256Hex(authorization);
    if (!state->enabled) {
        co_return fallback;
    }
    const QString path = aliasPath(state->folder, authorization);
    auto job = [path]() {
        QFile file(path);
        // The 128-byte limit leaves room for the 64 digits and stray whitespace, and bounds the
        // read if the file is oversized.
        return file.open(QIODevice::ReadOnly) ? file.read(128).trimmed() : QByteArray();
    };
    auto reading = kit::runInThreadPool(std::move(job));
    QByteArray alias = co_await std::move(reading);
    co_return isDigest(alias) ? QString::fromLatin1(alias) : fallback;
}

QCoro::Task<> ResponseCache::inheritPartition(QString oldAuthorization, QString newAuthorization)
{
    auto state = m_state;
    // An empty authorization is the anonymous partition, which is neither handed to an account nor
    // taken over from one.
    if (!state->enabled || oldAuthorization.isEmpty() || newAuthorization.isEmpty() ||
        oldAuthorization == newAuthorization) {
        co_return;
    }
    auto pending1 = partitionFor(oldAuthorization);
    const QString partition = co_await std::move(pending1);
    const QString newAlias = aliasPath(state->folder, newAuthorization);
    const QString oldAlias = aliasPath(state->folder, oldAuthorization);
    auto job = [partition, newAlias, oldAlias]() {
        // The old token is never sent again, so its alias can go.
        if (writePrivateFile(newAlias, partition.toLatin1())) {
            // Reached only once the new alias is in place. If that write fails, the old alias
            // stays and the new token falls back to its own hash.
            QFile::remove(oldAlias);
        }
        return true;
    };
    auto writing = kit::runInThreadPool(std::move(job));
    co_await std::move(writing);
}

// Returns any intact entry within the longest life, even a stale one, so the caller still has to
// ask isFresh before using it.
QCoro::Task<std::optional<CachedResponse>> ResponseCache::lookup(QString partition, QString url)
{
    auto state = m_state;
    if (!state->enabled) {
        co_return std::nullopt;
    }
    const QString path = entryPath(state->folder, partition, url);
    const qint64 nowMs = kit::clock().now().toMSecsSinceEpoch();
    const qint64 longestLifeMs = std::chrono::milliseconds(kLongestLife).count();
    auto job = [path, url, nowMs, longestLifeMs]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::optional<CachedResponse>();
        }
        auto decoded = decodeEntry(file.readAll());
        file.close();
        // A damaged, mismatched or too old file is deleted and reported as a plain miss.
        if (!decoded || decoded->url != url || nowMs - decoded->storedAtMs > longestLifeMs) {
            QFile::remove(path);
            return std::optional<CachedResponse>();
        }
        return decoded;
    };
    auto reading = kit::runInThreadPool(std::move(job));
    std::optional<CachedResponse> entry = co_await std::move(reading);
    co_return entry;
}

// The caller sets storedAtMs, from which lookup measures the longest life. A failed write is not
// reported; the next lookup then finds the earlier entry or nothing.
QCoro::Task<> ResponseCache::store(QString partition, CachedResponse entry)
{
    auto state = m_state;
    if (!state->enabled) {
        co_return;
    }
    const QString path = entryPath(state->folder, partition, entry.url);
    const QByteArray bytes = encodeEntry(entry);
    auto job = [path, bytes]() { return writePrivateFile(path, bytes); };
    auto writing = kit::runInThreadPool(std::move(job));
    co_await std::move(writing);
}

QCoro::Task<> ResponseCache::remove(QString partition, QString url)
{
    auto state = m_state;
    if (!state->enabled) {
        co_return;
    }
    const QString path = entryPath(state->folder, partition, url);
    auto job = [path]() { return QFile::remove(path); };
    auto removing = kit::runInThreadPool(std::move(job));
    co_await std::move(removing);
}

bool ResponseCache::isFresh(const CachedResponse& entry, const detail::HeaderList& requestHeaders, qint64 nowMs)
{
    const QByteArray vary = detail::joinedHeaderValues(entry.headers, "Vary");
    for (const QByteArray& rawName : vary.split(',')) {
        const QByteArray name = rawName.trimmed().toLower();
        // Authorization needs no comparison because the partition already separates accounts.
        if (name.isEmpty() || name == "authorization") {
            continue;
        }
        if (name == "*") {
            return false;
        }
        // Example: an entry stored for Accept-Language "en" under "Vary: Accept-Language" is not
        // fresh for a request sending "de".
        if (detail::headerValue(entry.varyRequestHeaders, name) != detail::headerValue(requestHeaders, name)) {
            return false;
        }
    }
    // The comparison is strict: with a lifetime of 60 seconds, an age of 59 is fresh and 60 is
    // stale.
    return detail::freshnessLifetimeSeconds(entry.headers, entry.timing) >
        detail::currentAgeSeconds(entry.headers, entry.timing, nowMs);
}

// Records the request values that isFresh later compares, under lower-case names. "*" needs no
// record, since isFresh reads it from the response's own Vary header.
detail::HeaderList ResponseCache::varyValues(const detail::HeaderList& responseHeaders,
                                             const detail::HeaderList& requestHeaders)
{
    detail::HeaderList values;
    for (const QByteArray& rawName : detail::joinedHeaderValues(responseHeaders, "Vary").split(',')) {
        const QByteArray name = rawName.trimmed().toLower();
        // The Authorization value itself is never written to the disk.
        if (name.isEmpty() || name == "*" || name == "authorization") {
            continue;
        }
        values.append({name, detail::headerValue(requestHeaders, name)});
    }
    return values;
}

// Merges the headers of a "304 Not Modified" answer into a copy of the entry; the disk is
// unchanged until the caller stores the result. Example: a stored ETag "a" and Content-Length 500,
// updated with ETag "b" and Content-Length 0, become ETag "b" and Content-Length 500.
CachedResponse ResponseCache::freshened(CachedResponse entry, const detail::HeaderList& notModifiedHeaders,
                                        const detail::StoredTiming& timing)
{
    // The stored body keeps its own framing headers.
    const auto isFraming = [](const QByteArray& name) {
        for (const char* framing : {"Content-Length", "Content-Type", "Transfer-Encoding", "Connection"}) {
            if (name.compare(framing, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    // All replaced names are removed before any header is appended. In a single loop, the second
    // of two headers with the same name would delete the first one just added.
    for (const auto& header : notModifiedHeaders) {
        if (!isFraming(header.first)) {
            entry.headers.removeIf(
                [&](const auto& stored) { return stored.first.compare(header.first, Qt::CaseInsensitive) == 0; });
        }
    }
    for (const auto& header : notModifiedHeaders) {
        if (!isFraming(header.first)) {
            entry.headers.append(header);
        }
    }
    // The 7-day cap still counts from when the answer was first stored.
    entry.timing = timing;
    return entry;
}

} // namespace app::services
