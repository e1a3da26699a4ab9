#pragma once

#include "kit/core/observable.h"
#include "services/catalogue/wallpaper_model.h"

#include <QObject>
#include <QString>

#include <vector>

namespace app::catalogue {

// The paging state of one explore category (no id: "All"). Owned by ExplorarPageController.
class CategoryPageState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const kit::Observable<std::vector<services::WallpaperModel>>& items() const { return m_items; }
    [[nodiscard]] const kit::Observable<bool>& loading() const { return m_loading; }
    [[nodiscard]] const kit::Observable<bool>& hasMore() const { return m_hasMore; }
    // Offset of the next page.
    [[nodiscard]] int offset() const { return m_offset; }

private:
    friend class ExplorarPageController;

    // Back to the start: no items, not loading, more to come. A page request begun before lands nowhere.
    void reset()
    {
        ++m_generation;
        m_items.publish({});
        m_loading.set(false);
        m_hasMore.set(true);
        m_offset = 0;
    }

    kit::Observable<std::vector<services::WallpaperModel>> m_items;
    kit::Observable<bool> m_loading{false};
    kit::Observable<bool> m_hasMore{true};
    int m_offset = 0;
    quint64 m_generation = 0;
};

// The state of the current explore search. Owned by ExplorarPageController.
class ExploreSearchState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const kit::Observable<std::vector<services::WallpaperModel>>& results() const { return m_results; }
    [[nodiscard]] const kit::Observable<bool>& loading() const { return m_loading; }
    [[nodiscard]] bool hasMore() const { return m_hasMore; }
    [[nodiscard]] int offset() const { return m_offset; }
    // The text searched for, as typed (the page fills its field from it when it is built again).
    [[nodiscard]] const QString& query() const { return m_query; }

private:
    friend class ExplorarPageController;

    // A search request begun before lands nowhere.
    void reset()
    {
        ++m_generation;
        m_results.publish({});
        m_loading.set(false);
        m_hasMore = true;
        m_offset = 0;
        m_query.clear();
    }

    kit::Observable<std::vector<services::WallpaperModel>> m_results;
    kit::Observable<bool> m_loading{false};
    bool m_hasMore = true;
    int m_offset = 0;
    QString m_query;
    quint64 m_generation = 0;
};

} // namespace app::catalogue
