#pragma once

#include "kit/core/observable.h"
#include "kit/widgets/animation.h"
#include "services/catalogue/wallpaper_model.h"

#include <QMargins>
#include <QWidget>

#include <functional>

namespace app::frame {
class PageScrollBody;
}

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

class PrevNextBar;
class PrimaryActionButton;
class WallpaperChipRow;
class WallpaperPreviewCard;

// The shown wallpaper of the mini window: the brand, its card, its title and first tag (or category), its chips
// and "Set as Wallpaper", scrolling, and under them "Previous" / "Next" when there is more than one item. The
// scrolling part fades out (180 ms, ease-in-out) while a step of the carousel runs.
class MiniWallpaperView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFade{180};

    MiniWallpaperView(services::WallpaperModel wallpaper, bool switching, kit::Observable<bool>& autoplay,
                      std::function<void()> previous, std::function<void()> next,
                      std::function<void(services::WallpaperModel)> apply, int itemCount, QWidget* parent = nullptr);

    void setSwitching(bool switching);
    // The text of the line under the title: the first tag's name, else the category's, else "—".
    [[nodiscard]] static QString subtitleFor(const services::WallpaperModel& wallpaper);

    [[nodiscard]] const services::WallpaperModel& wallpaper() const { return m_wallpaper; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] double contentOpacity() const { return m_opacity.value(); }
    [[nodiscard]] WallpaperPreviewCard* previewCard() const { return m_preview; }
    [[nodiscard]] kit::TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] kit::TextLabel* subtitleLabel() const { return m_subtitle; }
    [[nodiscard]] WallpaperChipRow* chipRow() const { return m_chips; }
    [[nodiscard]] PrimaryActionButton* applyButton() const { return m_apply; }
    // Null with one item.
    [[nodiscard]] PrevNextBar* prevNextBar() const { return m_bar; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr QMargins kPadding{24, 12, 24, 24};

    void fitPreview();

    services::WallpaperModel m_wallpaper;
    QWidget* m_content = nullptr;
    kit::Animation m_opacity;
    frame::PageScrollBody* m_body = nullptr;
    WallpaperPreviewCard* m_preview = nullptr;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_subtitle = nullptr;
    WallpaperChipRow* m_chips = nullptr;
    PrimaryActionButton* m_apply = nullptr;
    PrevNextBar* m_bar = nullptr;
};

} // namespace app::catalogue
