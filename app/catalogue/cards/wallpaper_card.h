#pragma once

#include "catalogue/cards/card_image_source.h"
#include "kit/core/liveness.h"
#include "kit/images/image_loader.h"
#include "kit/widgets/animation.h"
#include "services/catalogue/wallpaper_model.h"
#include "services/settings/app_localizations.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace app::kit {
class Spinner;
}

namespace app::catalogue {

class SkeletonCard;
class WallpaperCard;

// What the page that creates a card decides (the card's inputs besides the wallpaper and its actions).
struct WallpaperCardOptions {
    bool showDownloadBadge = false;
    bool showFavorite = false;
    bool showTitleRow = false;
    bool hoverLift = false;
    kit::ImageFit fit = kit::ImageFit::Cover;
    // Forces the preview rule (always / never without hover, whatever the visibility); none: the user's setting.
    std::optional<bool> autoPreview;
    bool showVideoBadge = true;
    // A thumbnail that is neither a web address nor an asset is read as a local file only for records the
    // application made from the user's own files; a location from the back end never picks a file.
    bool allowLocalFiles = false;

    // The configurations of the pages.
    [[nodiscard]] static WallpaperCardOptions catalogue(); // explore, search, collection, favourites, library
    [[nodiscard]] static WallpaperCardOptions personal();  // My Wallpapers (local files, no title row)
    [[nodiscard]] static WallpaperCardOptions miniMode(std::optional<bool> autoPreview);
    [[nodiscard]] static WallpaperCardOptions detailsDialog();
};

// The one card that shows a WallpaperModel: a 16:9 picture (the thumbnail, or the preview while hovered or with
// auto-play, and only while at least a tenth of it is on screen), a video badge, a download veil, the page's
// overlay, a busy veil while WallpaperService applies this wallpaper, and an optional title row with tag chips and
// a favourite heart. A click, Enter or Space runs onTap; a long press onLongPress (onTap without one); a right click
// onSecondaryTap. Safe to recycle in a virtual grid: setWallpaper() with another record starts over.
class WallpaperCard : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(WallpaperCard& card)>;
    // Makes the page's layer over the picture (parented by the card, kept over the picture area). It follows
    // hoveredChanged() for its hovered look.
    using OverlayFactory = std::function<QWidget*(WallpaperCard& card)>;

    static constexpr int kLiftPx = 8;
    static constexpr double kVisibleThreshold = 0.1;
    // A picture that failed (the back end away, a broken download) is asked for again when the card is shown again
    // at least this long after the failure.
    static constexpr std::chrono::seconds kRetryFailedAfter{5};
    static constexpr int kThumbnailWidth = 200;
    static constexpr std::chrono::milliseconds kLongPress{500};

    static const services::LocalizedText kFavoriteFailedText;

    explicit WallpaperCard(WallpaperCardOptions options = WallpaperCardOptions::catalogue(), QWidget* parent = nullptr);
    ~WallpaperCard() override;

    void setWallpaper(const services::WallpaperModel& wallpaper);
    [[nodiscard]] const services::WallpaperModel& wallpaper() const { return m_wallpaper; }
    [[nodiscard]] const WallpaperCardOptions& options() const { return m_options; }
    void setOptions(const WallpaperCardOptions& options);
    void setShowDownloadBadge(bool show);

    void setOnTap(Action action) { m_onTap = std::move(action); }
    void setOnLongPress(Action action) { m_onLongPress = std::move(action); }
    void setOnSecondaryTap(Action action) { m_onSecondaryTap = std::move(action); }
    void setOverlay(const OverlayFactory& factory);
    [[nodiscard]] QWidget* overlay() const { return m_overlay; }

    // The share of the card on screen, as a grid or a visibility check reports it.
    void setVisibleFraction(double fraction);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isFocusedCard() const { return m_focused; }
    [[nodiscard]] bool isShownVisible() const { return m_visible; }
    [[nodiscard]] bool isVideo() const { return m_isVideo; }
    [[nodiscard]] const std::optional<CardImageSource>& thumbnailSource() const { return m_thumbnail; }
    [[nodiscard]] const std::optional<CardImageSource>& previewSource() const { return m_preview; }

    // What the picture area shows now.
    enum class PictureState { Placeholder, Loading, Image };
    [[nodiscard]] PictureState pictureState() const;
    // The source chosen by the preview rule (none: the placeholder).
    [[nodiscard]] std::optional<CardImageSource> chosenSource() const;
    // The source of the picture on screen (none while loading or on the placeholder).
    [[nodiscard]] std::optional<CardImageSource> shownSource() const { return m_shownSource; }
    [[nodiscard]] bool showsBusyVeil() const;
    [[nodiscard]] bool showsVideoBadge() const { return m_isVideo && m_options.showVideoBadge; }
    // Whether the title row and the cut picture are already drawn for the card as it is now, so a paint only copies
    // them (a worker draws them ahead while the card is shown below the view).
    [[nodiscard]] bool titleRowReady() const { return !m_titleRowCache.isNull(); }
    [[nodiscard]] bool pictureReady() const { return pictureCacheFits(pictureRect().size(), devicePixelRatioF()); }
    // The chip texts of the title row ("+N" last when there are three tags or more).
    [[nodiscard]] QStringList chipTexts() const;
    [[nodiscard]] static QStringList chipTextsFor(const services::WallpaperModel& wallpaper);

    // Geometry (card coordinates, at rest or lifted as now).
    [[nodiscard]] QRectF pictureRect() const;
    [[nodiscard]] QRectF favoriteButtonRect() const;
    [[nodiscard]] double liftOffset() const { return m_lift.value(); }

    // The favourite button's press (what a click on the heart runs).
    QCoro::Task<> toggleFavorite();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void resolveSources();
    void setHovered(bool hovered);
    void choosePicture();
    // Clears a failure old enough to try the picture again.
    void forgetOldFailure();
    QCoro::Task<> loadPicture(CardImageSource source, kit::ImageRequest request);
    [[nodiscard]] kit::ImageRequest requestFor(const CardImageSource& source) const;
    void placeChildren();
    void runTap();
    QCoro::Task<> watchLongPress(quint64 press);
    void paintPicture(QPainter& painter, const QRectF& area);
    void paintFadeBackdrop(QPainter& painter, const QRectF& area);
    void paintDecor(QPainter& painter, const QRect& area);
    void drawDecor(QPainter& painter, const QRect& area, double badgeOpacity) const;
    void paintTitleRow(QPainter& painter, const QRectF& row);
    [[nodiscard]] const QPixmap& pictureCache(QSizeF area);
    [[nodiscard]] bool pictureCacheFits(QSizeF area, double ratio) const;
    void dropPaintCaches();
    // Draw the title row and the cut picture on a worker while the card is still below the view (bound in the
    // grid's look-ahead band), so the frame it scrolls in on only copies them; a paint that comes first draws them
    // itself, and a result that no longer fits the card is dropped.
    void prepareTitleRow();
    void preparePicture();

    WallpaperCardOptions m_options;
    services::WallpaperModel m_wallpaper;
    bool m_hasWallpaper = false;
    Action m_onTap;
    Action m_onLongPress;
    Action m_onSecondaryTap;

    bool m_hovered = false;
    bool m_focused = false;
    bool m_visible = false;
    bool m_isVideo = false;
    std::optional<CardImageSource> m_thumbnail;
    std::optional<CardImageSource> m_preview;

    // The picture on screen and where it came from; the wanted source while it loads.
    QImage m_image;
    std::optional<CardImageSource> m_shownSource;
    std::optional<CardImageSource> m_loadingSource;
    bool m_failed = false;
    QDateTime m_failedAt;
    bool m_loadStarted = false;
    kit::LivenessToken m_load;

    // What paintEvent drew before, kept until it changes: a scrolling grid repaints every card on each frame, and
    // laying out text and clipping a scaled picture to round corners each time costs more than a frame allows.
    QPixmap m_pictureCache;
    qint64 m_pictureCacheImage = 0;
    QPixmap m_titleRowCache;
    bool m_titleRowFavorite = false;
    // Counts the drops of the paint caches: a worker's result made before the last drop is stale.
    quint64 m_paintGeneration = 1;
    quint64 m_titleRowJob = 0; // the generation a title row job runs for (0: none)
    quint64 m_pictureJob = 0;  // the generation a picture job runs for (0: none)
    qint64 m_pictureJobImage = 0;
    QPixmap m_backdropCache;
    QSizeF m_backdropCacheSize;
    QPixmap m_decorCache;
    QSize m_decorCacheSize;
    double m_decorCacheOpacity = -1.0;
    bool m_decorCacheVideo = false;
    bool m_decorCacheDownload = false;

    kit::Animation m_lift{0.0};
    kit::Animation m_focusFrame{0.0};
    kit::Animation m_badgeOpacity{0.7};
    kit::Animation m_fadeIn{1.0};

    SkeletonCard* m_skeleton = nullptr;
    QWidget* m_decor = nullptr; // the badges and the download veil over the picture
    kit::Spinner* m_spinner = nullptr;
    QWidget* m_overlay = nullptr;

    quint64 m_pressSerial = 0;
    bool m_pressed = false;
    bool m_longPressFired = false;
    bool m_pressOnHeart = false;
    QPoint m_pressStart;
};

} // namespace app::catalogue
