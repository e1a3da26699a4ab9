/*
 * Requests one page of tags and converts each element of the answer to a TagModel. The method
 * keeps no paging state: the caller advances the offset itself. An empty result can mean either
 * the end of the list or a failure.
 */
#include "services/catalogue/tag_repository.h"

#include "kit/core/failure.h"
#include "kit/core/json_read.h"
#include "kit/core/log.h"
#include "services/rest/api_response.h"
#include "services/rest/detail/uri_component.h"

#include <exception>

namespace app::services {

TagRepository& TagRepository::instance()
{
    return kit::singleton<TagRepository>();
}

QCoro::Task<std::vector<TagModel>> TagRepository::getTags(int limit, int offset, std::optional<QString> search,
                                                          CacheMode cacheMode)
{
    // A limit of 20 with an offset of 40 gives "/tags?offset=40&limit=20"; neither number is
    // range-checked.
    QString path =
        QStringLiteral("/tags?offset=") + QString::number(offset) + QStringLiteral("&limit=") + QString::number(limit);
    if (search && !search->isEmpty()) {
        path += QStringLiteral("&search=") + detail::encodeUriComponent(*search);
    }
    try {
        auto pending = ApiClient::instance().get(path, cacheMode);
        const ApiResponse response = co_await std::move(pending);
        // An absent status compares unequal to 200 and takes this exit as well.
        if (response.statusCode != 200) {
            co_return std::vector<TagModel>();
        }
        const std::optional<kit::Json> list = listAnswer(response);
        if (!list) {
            throw kit::Failure(QStringLiteral("Exception: The answer holds no list of tags"));
        }
        std::vector<TagModel> tags;
        for (const auto& element : *list) {
            // One element that is not an object raises, and the catch then gives up the whole
            // page.
            kit::expectKind(element, kit::JsonKind::Object, "tag");
            tags.push_back(TagModel::fromJson(element));
        }
        co_return tags;
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[TagRepository] Erro em getTags: ") + kit::errorText(error));
    }
    co_return std::vector<TagModel>();
}

} // namespace app::services
