/*
 * Reads and changes the user's favourites through the shared ApiClient, keeping no list of its
 * own. Fetching reduces the answer to plain ids and turns its failures into an empty list. Adding
 * and removing address one favourite by the same encoded path and raise on refusal, so the caller
 * learns that the change did not happen.
 */
#include "services/catalogue/favorites_repository.h"

#include "kit/core/failure.h"
#include "kit/core/json.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/rest/api_client.h"
#include "services/rest/api_response.h"
#include "services/rest/detail/uri_component.h"

#include <exception>

namespace app::services {

namespace {

QString statusText(const ApiResponse& response)
{
    return response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
}

// The favourite's path; the id is one encoded segment whatever it holds.
QString favoritePath(const QString& wallpaperId)
{
    return QStringLiteral("/me/favorites/") + detail::encodeUriComponent(wallpaperId);
}

// The message joins the operation, the status and the answer's body, so a refused add with status
// 404 starts "Exception: [FavoritesRepository] addFavorite falhou: 404" and ends with the body's
// text.
kit::Failure refused(const QString& operation, const ApiResponse& response)
{
    return kit::Failure(QStringLiteral("Exception: [FavoritesRepository] ") + operation + QStringLiteral(" falhou: ") +
                        statusText(response) + QStringLiteral(" \u2014 ") + kit::textForm(response.body));
}

} // namespace

FavoritesRepository& FavoritesRepository::instance()
{
    return kit::singleton<FavoritesRepository>();
}

QCoro::Task<QStringList> FavoritesRepository::fetchFavoriteIds()
{
    try {
        auto pending = ApiClient::instance().get(QStringLiteral("/me/favorites"));
        const ApiResponse response = co_await std::move(pending);
        // An answer without a status also lands here, because an empty optional never equals 200;
        // it is logged as "null".
        if (response.statusCode != 200) {
            kit::logLine(QStringLiteral("[FavoritesRepository] fetchFavoriteIds falhou: ") + statusText(response));
            co_return QStringList();
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw kit::Failure(QStringLiteral("Exception: The answer holds no list of favourites"));
        }
        QStringList ids;
        // An entry may be an object carrying `wallpaper_id` or the bare id itself. From
        // {"wallpaper_id": "a"}, "b", null and {} the result is "a" and "b": the last two leave
        // `id` empty and are skipped, without failing the whole list.
        for (const auto& element : *list) {
            QString id;
            if (element.is_object()) {
                if (const kit::Json* value = kit::presentMember(element, "wallpaper_id")) {
                    id = kit::textForm(*value);
                }
            } else if (!element.is_null()) {
                id = kit::textForm(element);
            }
            if (!id.isEmpty()) {
                ids.append(id);
            }
        }
        co_return ids;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[FavoritesRepository] Erro em fetchFavoriteIds: ") + kit::errorText(error));
    }
    co_return QStringList();
}

QCoro::Task<> FavoritesRepository::addFavorite(QString wallpaperId)
{
    // No catch surrounds the request, so whatever the client raises reaches the caller as well.
    auto pending = ApiClient::instance().post(favoritePath(wallpaperId));
    const ApiResponse response = co_await std::move(pending);
    if (!response.isSuccess()) {
        throw refused(QStringLiteral("addFavorite"), response);
    }
}

QCoro::Task<> FavoritesRepository::removeFavorite(QString wallpaperId)
{
    auto pending = ApiClient::instance().del(favoritePath(wallpaperId));
    const ApiResponse response = co_await std::move(pending);
    // A favourite that the server does not report as removed raises, whatever the reason,
    // including a status for an unknown id.
    if (!response.isSuccess()) {
        throw refused(QStringLiteral("removeFavorite"), response);
    }
}

} // namespace app::services
