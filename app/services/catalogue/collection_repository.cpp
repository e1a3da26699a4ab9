/*
 * Turns collection requests into models through the shared ApiClient. The two reads check the
 * status, extract the list, parse each element and fall back to an empty vector when something
 * raises. Wallpapers that pass validation are also stored in WallpaperRepository, so that read has
 * an effect beyond its result. Creation instead logs and rethrows, which lets the caller show the
 * server's reason.
 */
#include "services/catalogue/collection_repository.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/catalogue/wallpaper_repository.h"
#include "services/rest/api_response.h"
#include "services/rest/detail/uri_component.h"

#include <QPointer>
#include <QRegularExpression>

#include <exception>

namespace app::services {

namespace {

// Gives every failure raised in this code the same "Exception: " prefix, which is part of the text
// callers receive.
kit::Failure raised(const QString& message)
{
    return kit::Failure(QStringLiteral("Exception: ") + message);
}

// The server's reason for refusing a write: `error`, else `message` of an object body.
std::optional<QString> refusalMessage(const ApiResponse& response)
{
    if (!response.isJson || !response.body.is_object()) {
        return std::nullopt;
    }
    // The order matters: a body with both members reports `error` and ignores `message`. The value
    // is taken in its text form, so it need not be a string.
    for (const char* key : {"error", "message"}) {
        if (const kit::Json* value = kit::presentMember(response.body, key)) {
            return kit::textForm(*value);
        }
    }
    return std::nullopt;
}

} // namespace

CollectionRepository& CollectionRepository::instance()
{
    return kit::singleton<CollectionRepository>();
}

QString CollectionRepository::slugFor(const QString& trimmedTitle)
{
    // Runs after lower-casing, so capitals survive as small letters, but accented letters are
    // removed, not transliterated: "Verão Azul" becomes "verão azul", then "vero azul", and
    // finally "vero-azul".
    static const QRegularExpression dropped(QStringLiteral("[^a-z0-9\\s-]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString slug = trimmedTitle.toLower();
    slug.remove(dropped);
    // Removing characters can expose blanks at the ends: "& Sol" becomes " sol", which would
    // otherwise turn into "-sol".
    slug = slug.trimmed();
    slug.replace(blanks, QStringLiteral("-"));
    return slug;
}

QCoro::Task<std::vector<CollectionModel>> CollectionRepository::getCollections(CacheMode cacheMode)
{
    try {
        auto pending = ApiClient::instance().get(QStringLiteral("/collections?featured=false"), cacheMode);
        const ApiResponse response = co_await std::move(pending);
        // The status is optional; an empty one also differs from 200 and so gives the empty list.
        if (response.statusCode != 200) {
            co_return std::vector<CollectionModel>();
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw raised(QStringLiteral("The answer holds no list of collections"));
        }
        std::vector<CollectionModel> collections;
        for (const auto& element : *list) {
            // Raising here leaves the loop for the catch below, so the collections parsed so far
            // are discarded too.
            kit::expectKind(element, kit::JsonKind::Object, "collection");
            collections.push_back(CollectionModel::fromJson(element));
        }
        co_return collections;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[CollectionRepository] Erro em getCollections: ") + kit::errorText(error));
    }
    co_return std::vector<CollectionModel>();
}

QCoro::Task<std::vector<WallpaperModel>> CollectionRepository::getCollectionWallpapers(QString collectionId)
{
    // Tells after the await whether this repository still exists; if not, the answer is dropped
    // before anything reaches the wallpaper cache.
    QPointer guard(this);
    try {
        auto pending = ApiClient::instance().get(
            QStringLiteral("/collections/") + detail::encodeUriComponent(collectionId) + QStringLiteral("/wallpapers"));
        const ApiResponse response = co_await std::move(pending);
        if (response.statusCode != 200 || !guard) {
            co_return std::vector<WallpaperModel>();
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw raised(QStringLiteral("The answer holds no list of wallpapers"));
        }
        // All elements are parsed before any is cached, so an element that raises leaves the
        // wallpaper cache unchanged instead of half filled.
        std::vector<WallpaperModel> parsed;
        for (const auto& element : *list) {
            parsed.push_back(wallpaperFromElement(element));
        }
        std::vector<WallpaperModel> kept;
        for (auto& wallpaper : parsed) {
            if (wallpaper.isValid()) {
                // The cache call must come before the move, which leaves `wallpaper` without its
                // content.
                WallpaperRepository::instance().putInCache(wallpaper);
                kept.push_back(std::move(wallpaper));
            }
        }
        co_return kept;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[CollectionRepository] Erro em getCollectionWallpapers: ") +
                     kit::errorText(error));
    }
    co_return std::vector<WallpaperModel>();
}

QCoro::Task<std::optional<CollectionModel>> CollectionRepository::createCollection(QString title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    try {
        // The title sent and the slug come from the same trimmed text, as slugFor() expects.
        kit::Json body{
            {"title", kit::jsonString(trimmed)}, {"slug", kit::jsonString(slugFor(trimmed))}, {"description", ""}};
        auto pending = ApiClient::instance().post(QStringLiteral("/collections"), std::move(body));
        const ApiResponse response = co_await std::move(pending);
        if (!response.isSuccess()) {
            const QString status = response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
            // The server's own reason wins; without one, a 409 answer raises "Exception: Código
            // HTTP: 409", and an absent status is written as "null".
            throw raised(refusalMessage(response).value_or(QStringLiteral("Código HTTP: ") + status));
        }
        const kit::Json answer = objectAnswer(response);
        kit::expectKind(answer, kit::JsonKind::Object, "collection");
        std::optional<CollectionModel> created = CollectionModel::fromJson(answer);
        co_return created;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[CollectionRepository] Erro em createCollection: ") + kit::errorText(error));
        // Rethrown after logging, so an empty result is left to mean a blank title and not a
        // failed request.
        throw;
    }
}

} // namespace app::services
