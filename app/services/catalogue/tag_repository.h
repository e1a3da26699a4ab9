#pragma once

#include "kit/core/singleton.h"
#include "services/catalogue/tag_model.h"
#include "services/rest/api_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace app::services {

// The catalogue's tags, paged and searchable. Never raises: any failure is logged and gives an empty list.
// UI thread only.
class TagRepository : public QObject {
    Q_OBJECT
public:
    using CacheMode = ApiClient::CacheMode;

    static TagRepository& instance();

    // GET /tags?offset&limit[&search] (the search text percent-encoded, only when not empty).
    QCoro::Task<std::vector<TagModel>> getTags(int limit, int offset, std::optional<QString> search = std::nullopt,
                                               CacheMode cacheMode = CacheMode::Normal);

private:
    friend TagRepository& app::kit::singleton<TagRepository>();
    TagRepository() = default;
};

} // namespace app::services
