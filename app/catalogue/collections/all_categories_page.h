#pragma once

#include "kit/core/observable.h"
#include "services/catalogue/collection_model.h"
#include "services/settings/app_localizations.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::kit {
class Spinner;
class TextLabel;
} // namespace app::kit

namespace app::catalogue {

class CollectionTile;
class PageBackButton;

// A sub-page over the explore page: every catalogue collection as a small tile in a grid of three columns (the
// most downloaded one with the cover of the most downloaded wallpaper); a click opens the collection. It loads
// once when made; a load that ends after the page was closed changes nothing.
class AllCategoriesPage : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kTitle;
    static const services::LocalizedText kNoCollections;

    static constexpr int kColumns = 3;
    static constexpr int kSpacing = 24;

    enum class View { Loading, Empty, Grid };

    explicit AllCategoriesPage(QWidget* parent = nullptr);

    [[nodiscard]] const kit::Observable<std::vector<services::CollectionModel>>& collections() const
    {
        return m_collections;
    }
    [[nodiscard]] const kit::Observable<bool>& loading() const { return m_loading; }

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] frame::PageHeader* header() const { return m_header; }
    [[nodiscard]] PageBackButton* backButton() const { return m_back; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] kit::TextLabel* emptyLabel() const { return m_emptyText; }
    [[nodiscard]] QWidget* tileGrid() const { return m_grid; }
    // The tiles in list order.
    [[nodiscard]] const QList<CollectionTile*>& tiles() const { return m_tiles; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> load();
    void rebuild();
    void retranslate();

    kit::Observable<std::vector<services::CollectionModel>> m_collections;
    kit::Observable<bool> m_loading{true};

    View m_view = View::Loading;
    frame::PageHeader* m_header = nullptr;
    PageBackButton* m_back = nullptr;
    frame::PageScrollBody* m_body = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    kit::Spinner* m_spinner = nullptr;
    kit::TextLabel* m_emptyText = nullptr;
    QWidget* m_grid = nullptr;
    QList<CollectionTile*> m_tiles;
};

} // namespace app::catalogue
