#pragma once

#include "kit/core/observable.h"
#include "kit/widgets/overlay_host.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/settings/app_localizations.h"

#include <QCoroTask>

class QLabel;

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class WallpaperCard;
class DetailsButton;

// One catalogue wallpaper large, with its title, credit, media type and tags, and the two actions that matter for
// it: keep it in the library (download or remove) and set it as the wallpaper (only once it is in the library).
// Whether it is installed is asked of InstalledController on every change of its list; the dialog stores only
// whether a download it started is running. Closing it (Escape, the cross) never stops that download, and its end
// no longer touches the closed dialog.
class WallpaperDetailsDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    static const services::LocalizedText kDownloadingText;
    static const services::LocalizedText kRemoveText;
    static const services::LocalizedText kAddText;
    static const services::LocalizedText kApplyText;
    static const services::LocalizedText kDownloadFirstText;
    static const services::LocalizedText kTagsLabel;

    enum class ButtonState { Installing, Installed, NotInstalled };

    explicit WallpaperDetailsDialog(services::WallpaperModel wallpaper, QWidget* parent = nullptr);

    // The full size (the 800 by 500 box and its shadow's room), taller only when its texts need it (a large text
    // scale, many tags); the window's overlay host bounds it to the window.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

    [[nodiscard]] const services::WallpaperModel& wallpaper() const { return m_wallpaper; }
    [[nodiscard]] const kit::Observable<bool>& isInstalling() const { return m_isInstalling; }
    [[nodiscard]] ButtonState buttonState() const { return m_state; }
    // The chips of the tags column: the tag names, else the category's name, else "—".
    [[nodiscard]] static QStringList tagChips(const services::WallpaperModel& wallpaper);

    [[nodiscard]] QWidget* libraryButton() const;
    [[nodiscard]] QWidget* applyButton() const;
    [[nodiscard]] QWidget* closeButton() const { return m_close; }
    [[nodiscard]] WallpaperCard* preview() const { return m_card; }
    [[nodiscard]] QString libraryButtonText() const;
    [[nodiscard]] QString applyButtonText() const;
    [[nodiscard]] bool libraryButtonEnabled() const;
    [[nodiscard]] bool applyButtonEnabled() const;

    // The library button: remove when installed, else download into the library.
    QCoro::Task<> toggleLibrary();
    // The apply button: set as wallpaper (not awaited; the dialog stays open).
    void apply();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshButtons();
    void retranslate();

    services::WallpaperModel m_wallpaper;
    kit::Observable<bool> m_isInstalling{false};
    ButtonState m_state = ButtonState::NotInstalled;
    WallpaperCard* m_card = nullptr;
    DetailsButton* m_library = nullptr;
    DetailsButton* m_apply = nullptr;
    QWidget* m_close = nullptr;
    kit::TextLabel* m_tagsLabel = nullptr;
};

// Shows the details dialog of `wallpaper` over `context`'s window (the toolkit's default barrier); no result.
void openWallpaperDetails(QWidget* context, const services::WallpaperModel& wallpaper);

} // namespace app::catalogue
