#pragma once

#include "services/catalogue/wallpaper_model.h"
#include "services/settings/app_localizations.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QVBoxLayout;

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class EmptyStateView;
class PersonalWallpaperSection;
class SearchField;
class SkeletonGrid;
class WallpaperCardGrid;

// Page 2 of the shell: the user's own collection. "My Wallpapers" (imports) above the catalogue wallpapers
// downloaded into the library, loaded 20 at a time as the page scrolls; one sort toggle orders both, the header's
// search filters the downloads. A tap on a card sets it as the wallpaper. All data lives in InstalledController;
// failed library downloads show here as red snack bars.
class LibraryPage : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kTitle;
    static const services::LocalizedText kItemsSuffix;
    static const services::LocalizedText kItemSuffix; // after a count of one
    static const services::LocalizedText kSearchHint;
    static const services::LocalizedText kDownloadedHeading;
    static const services::LocalizedText kEmpty;
    static constexpr int kLoadMoreDistance = 200;

    enum class DownloadedView { Empty, Grid };

    explicit LibraryPage(QWidget* parent = nullptr);

    [[nodiscard]] frame::PageHeader* header() const { return m_header; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] PersonalWallpaperSection* personalSection() const { return m_personal; }
    [[nodiscard]] WallpaperCardGrid* installedGrid() const { return m_grid; }
    [[nodiscard]] EmptyStateView* emptyView() const { return m_empty; }
    [[nodiscard]] bool showsLoadingRow() const;
    [[nodiscard]] DownloadedView downloadedView() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setAsWallpaper(const services::WallpaperModel& wallpaper);
    void updateSubtitle();
    void updateDownloaded();
    void updateLoadingRow();
    void showLibraryError();
    void checkLoadMore();
    void scheduleLoadMoreCheck();
    void retranslate();

    frame::PageHeader* m_header = nullptr;
    SearchField* m_search = nullptr;
    frame::PageScrollBody* m_body = nullptr;
    PersonalWallpaperSection* m_personal = nullptr;
    kit::TextLabel* m_downloadedHeading = nullptr;
    EmptyStateView* m_empty = nullptr;
    WallpaperCardGrid* m_grid = nullptr;
    SkeletonGrid* m_loadingRow = nullptr;
    // What was shown when short content last asked for more by itself (none: not since shown).
    std::optional<std::pair<std::size_t, std::size_t>> m_autoLoadedAt;
};

} // namespace app::catalogue
