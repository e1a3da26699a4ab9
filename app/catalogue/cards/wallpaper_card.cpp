/*
 * Shows one wallpaper as a card with picture, badges, title row, hover and focus effects. A record
 * given to setWallpaper becomes a thumbnail and a preview source; choosePicture picks one from
 * hover, visibility and settings, and loadPicture fetches it into m_image. Painting copies pixmaps
 * made from that image and from the texts. Workers prepare the picture and the title row ahead
 * where they can, and a paint that finds none ready makes its own. Raising m_paintGeneration makes
 * the result of a running job worthless. Jobs receive copies of what they draw and touch no
 * members.
 */
#include "catalogue/cards/wallpaper_card.h"

#include "catalogue/cards/skeleton_card.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "kit/core/clock.h"
#include "kit/core/log.h"
#include "kit/core/video_file_name.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/paint_jobs.h"
#include "kit/widgets/snack_bar.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/visibility.h"
#include "services/settings/settings_controller.h"
#include "workspace/detail/video_still_cache.h"
#include "workspace/wallpaper_service.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace app::catalogue {

using services::WallpaperModel;

const services::LocalizedText WallpaperCard::kFavoriteFailedText{
    "Failed to update favorite status. Please try again.", "Falha ao atualizar o status de favorito. Tente novamente.",
    "Error al actualizar el estado de favorito. Inténtelo de nuevo."};

namespace {

using namespace std::chrono_literals;

constexpr double kFrameInset = 4; // 2 px border + 2 px gap around the picture
constexpr double kPictureRadius = 8;
constexpr double kFrameRadius = 10;
constexpr double kTitleGap = 8;
// The title line, the gap and the chips make a row 20 + 4 + 16 = 40 px high. heightForWidth,
// favoriteButtonRect, titleRowSize and paintEvent each add these up themselves and must agree.
constexpr double kTitleLineHeight = 20;
constexpr double kChipGap = 4;
constexpr double kChipHeight = 16;
constexpr double kHeartBox = 28; // 16 px glyph + 6 px padding
constexpr double kBadgeBox = 24;
constexpr double kBadgeMargin = 8;
// Compared with the sum of the horizontal and vertical distance from the press, in logical pixels.
constexpr int kLongPressSlop = 18;

QColor grey(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

// A child layer that paints through a callback and lets the mouse through to the card.
class PaintLayer : public QWidget {
public:
    PaintLayer(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

void drawGlyph(QPainter& painter, const QRectF& box, const char* name, double px, const QColor& color)
{
    painter.setFont(kit::iconFont(static_cast<int>(px)));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, kit::materialIcon(QString::fromLatin1(name)));
}

} // namespace

// The presets start from the struct's defaults and set just what differs, so a changed default
// reaches each preset that does not name the field.
WallpaperCardOptions WallpaperCardOptions::catalogue()
{
    WallpaperCardOptions options;
    options.showFavorite = true;
    options.showTitleRow = true;
    options.hoverLift = true;
    return options;
}

WallpaperCardOptions WallpaperCardOptions::personal()
{
    WallpaperCardOptions options;
    options.hoverLift = true;
    options.allowLocalFiles = true;
    return options;
}

WallpaperCardOptions WallpaperCardOptions::miniMode(std::optional<bool> autoPreview)
{
    WallpaperCardOptions options;
    options.showVideoBadge = false;
    // A value here does two things in chosenSource: it replaces the user's auto-play setting, and
    // it lets the preview show without the card having been reported visible.
    options.autoPreview = autoPreview;
    return options;
}

WallpaperCardOptions WallpaperCardOptions::detailsDialog()
{
    return WallpaperCardOptions{};
}

// The connections use the card, or its child layer, as context, so they end with it and need no
// disconnecting.
WallpaperCard::WallpaperCard(WallpaperCardOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Moves then arrive only while a button is held, which is all the drag test in mouseMoveEvent
    // needs.
    setMouseTracking(false);

    m_skeleton = new SkeletonCard(this);
    m_skeleton->hide();
    m_decor = new PaintLayer(this, [this](QPainter& painter, const QRect& area) { paintDecor(painter, area); });
    m_decor->setObjectName(QStringLiteral("WallpaperCardDecor"));

    // The lift moves the picture, so its child widgets have to be placed again at each step, not
    // just repainted.
    for (auto* animation : {&m_lift, &m_focusFrame, &m_fadeIn}) {
        connect(animation, &kit::Animation::valueChanged, this, [this] {
            placeChildren();
            update();
        });
    }
    // The badge lives on its own layer; its fade repaints that layer and leaves the picture alone.
    connect(&m_badgeOpacity, &kit::Animation::valueChanged, m_decor, qOverload<>(&QWidget::update));

    auto& service = workspace::WallpaperService::instance();
    connect(&service, &workspace::WallpaperService::applyingIdChanged, this, [this] { placeChildren(); });
    // A repaint is enough: paintTitleRow compares the favourite state with the one its cache was
    // drawn for.
    connect(&FavoritesPageController::instance().favorites(), &kit::ObservableSignal::changed, this,
            qOverload<>(&QWidget::update));
    // The auto-play setting can change which source is wanted, and the accent colour is read
    // afresh by paintEvent.
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this, [this] {
        choosePicture();
        update();
    });
    // The drop must come first: the two prepare calls return early while a fitting cache, or a job
    // of the current generation, exists.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        dropPaintCaches();
        prepareTitleRow();
        preparePicture();
        update();
    });
}

WallpaperCard::~WallpaperCard() = default;

// Besides freeing the pixmaps, this raises the generation, so a job that started earlier finds its
// number outdated and its result is thrown away. Without that, a row drawn with the old theme or
// size could land in the emptied cache.
void WallpaperCard::dropPaintCaches()
{
    m_pictureCache = QPixmap();
    m_pictureCacheImage = 0;
    m_titleRowCache = QPixmap();
    m_backdropCache = QPixmap();
    m_decorCache = QPixmap();
    ++m_paintGeneration;
}

void WallpaperCard::setOptions(const WallpaperCardOptions& options)
{
    // Compared before m_options is overwritten. A change of allowLocalFiles can turn a refused
    // thumbnail into an accepted one or the reverse, so the sources are resolved again; other
    // options can at most change the choice between the sources already known.
    const bool sourcesChange = options.allowLocalFiles != m_options.allowLocalFiles;
    m_options = options;
    dropPaintCaches();
    if (sourcesChange && m_hasWallpaper) {
        resolveSources();
    } else {
        choosePicture();
    }
    // The preferred height depends on the lift and title row options, so the layout has to ask
    // again.
    updateGeometry();
    placeChildren();
    update();
}

// The caches stay: paintDecor keeps the download flag beside its pixmap and redraws by itself when
// the flag differs.
void WallpaperCard::setShowDownloadBadge(bool show)
{
    if (m_options.showDownloadBadge == show) {
        return;
    }
    m_options.showDownloadBadge = show;
    placeChildren();
}

void WallpaperCard::setWallpaper(const WallpaperModel& wallpaper)
{
    // Only these fields decide which picture is shown. A record that comes back with a new title
    // or new tags keeps its picture and does not flash through the loading state.
    const bool sourcesChanged = !m_hasWallpaper || wallpaper.id != m_wallpaper.id ||
        wallpaper.thumbnailUrl != m_wallpaper.thumbnailUrl || wallpaper.previewUrl != m_wallpaper.previewUrl ||
        wallpaper.type != m_wallpaper.type;
    m_wallpaper = wallpaper;
    m_hasWallpaper = true;
    // The title is not compared when the row is painted, so the old row has to go here. The cut
    // picture may stay, because it is tied to the key of the image it was made from.
    m_titleRowCache = QPixmap();
    ++m_paintGeneration;
    setObjectName(QStringLiteral("wallpaper-card-") + wallpaper.id);
    if (sourcesChanged) {
        resolveSources();
    }
    prepareTitleRow();
    placeChildren();
    update();
}

// The card owns the overlay and deletes the previous one; an empty factory just removes it.
void WallpaperCard::setOverlay(const OverlayFactory& factory)
{
    delete m_overlay;
    m_overlay = factory ? factory(*this) : nullptr;
    if (m_overlay) {
        m_overlay->setParent(this);
        // Changing a widget's parent hides it, so it must be shown again.
        m_overlay->show();
    }
    placeChildren();
}

// Forgets everything about the previous picture before choosing a new one. Cards are reused for
// other records, and a leftover image would show the wrong wallpaper, while a leftover shown
// source or failure could make choosePicture return early.
void WallpaperCard::resolveSources()
{
    m_isVideo = m_wallpaper.type == services::WallpaperTypeEnum::video;
    m_thumbnail.reset();
    m_preview.reset();
    m_image = QImage();
    m_shownSource.reset();
    m_loadingSource.reset();
    m_failed = false;
    // Ends the claim of a load still waiting: its guard fails when it resumes, and it leaves the
    // card untouched.
    m_load.reset();
    m_thumbnail = resolveThumbnail(m_wallpaper.thumbnailUrl, m_options.allowLocalFiles);
    m_preview = resolvePreview(m_wallpaper);
    choosePicture();
}

// The preview needs a wish and a permission. The wish is the auto-play flag or hover; the
// permission is a visible card or an explicit autoPreview option. With autoPreview set to false,
// the preview therefore shows on hover only, whatever the reported visibility. A video has no
// preview, so it stays on its thumbnail, which may itself be missing.
std::optional<CardImageSource> WallpaperCard::chosenSource() const
{
    const bool autoFlag = m_options.autoPreview.value_or(services::SettingsController::instance().autoPlayPreview());
    const bool wanted = autoFlag || m_hovered;
    const bool allowed = m_visible || m_options.autoPreview.has_value();
    if (allowed && wanted && m_preview) {
        return m_preview;
    }
    return m_thumbnail;
}

// An image in hand wins over a running load: while the preview is fetched on hover, the thumbnail
// stays in view instead of the skeleton.
WallpaperCard::PictureState WallpaperCard::pictureState() const
{
    if (!m_image.isNull()) {
        return PictureState::Image;
    }
    return m_loadingSource ? PictureState::Loading : PictureState::Placeholder;
}

kit::ImageRequest WallpaperCard::requestFor(const CardImageSource& source) const
{
    // The height bound is 16 times the width, so the width is the limit for pictures up to that
    // tall. When preview and thumbnail are the same source, this branch wins and both ask for the
    // same decoded picture.
    if (m_thumbnail && source == *m_thumbnail) {
        // Thumbnails are decoded 200 px wide (never enlarged), the height following the picture.
        return kit::ImageRequest{source.url, source.headers, QSize(kThumbnailWidth, kThumbnailWidth * 16),
                                 kit::ImageFit::Contain};
    }
    // A preview is decoded no larger than the area it fills, so an oversized picture cannot exhaust memory.
    QSize target = (pictureRect().size() * devicePixelRatioF()).toSize();
    // A card not yet laid out has an empty picture area, which is no useful decoding size; a 16:9
    // size stands in.
    if (target.width() < 16) {
        target = QSize(1280, 720);
    }
    return kit::ImageRequest{source.url, source.headers, target, kit::ImageFit::Cover};
}

// Brings the shown picture in line with chosenSource. It may be called at any change of state,
// because it returns early when the right picture is shown, is on its way or has just failed.
// Otherwise it takes the picture from the loader's cache or records a load as owed.
void WallpaperCard::choosePicture()
{
    const auto chosen = chosenSource();
    if (!chosen) {
        m_load.reset();
        m_loadingSource.reset();
        m_shownSource.reset();
        m_image = QImage();
        m_failed = false;
        placeChildren();
        update();
        return;
    }
    // The wanted picture is already here, so a load of the other source is dropped. This happens
    // when the pointer leaves before the preview has arrived.
    if (m_shownSource == chosen && !m_image.isNull()) {
        m_load.reset();
        m_loadingSource.reset();
        return;
    }
    // A failed source is not asked for again until forgetOldFailure clears it; without this test
    // each hover or settings change would repeat the request.
    if (m_loadingSource == chosen || (m_failed && m_shownSource == chosen)) {
        return;
    }
    const kit::ImageRequest request = requestFor(*chosen);
    if (QImage hit = kit::ImageLoader::instance().cached(request); !hit.isNull()) {
        m_load.reset();
        m_loadingSource.reset();
        m_image = hit;
        m_shownSource = chosen;
        m_failed = false;
        // A picture from the cache appears at once, without the fade a loaded one gets.
        m_fadeIn.jumpTo(1.0);
        preparePicture();
        placeChildren();
        update();
        return;
    }
    m_loadingSource = chosen;
    // Together with m_loadingSource this marks a load that is owed but not begun; showEvent looks
    // for exactly this pair.
    m_loadStarted = false;
    m_failed = false;
    placeChildren();
    update();
    // A card that is not on screen (pooled by a grid, a hidden page) loads when it is shown.
    if (isVisible()) {
        loadPicture(*chosen, request);
    }
}

// Fetches one source and shows it. Both parameters are taken by value because the coroutine
// outlives the caller's locals. Each wait can end after the card is gone or after a newer choice,
// so both guards are tested before a member is touched.
QCoro::Task<> WallpaperCard::loadPicture(CardImageSource source, kit::ImageRequest request)
{
    // The reset comes before the new guard is taken: it invalidates the guards of earlier loads,
    // while this one stays good until the next reset.
    m_load.reset();
    m_loadStarted = true;
    const kit::LivenessGuard request_guard = m_load.guard();
    const kit::LivenessGuard alive(this);
    if (request.url.isLocalFile() && kit::isVideoFileName(request.url.toLocalFile())) {
        // One of the user's own videos: its picture is a still the host makes, never the file decoded as one.
        auto making = workspace::detail::VideoStillCache::instance().still(request.url.toLocalFile());
        const QString still = co_await std::move(making);
        if (!alive || !request_guard) {
            co_return;
        }
        // No still gives an empty URL, which skips the loader below and ends as a failed picture.
        request.url = still.isEmpty() ? QUrl() : QUrl::fromLocalFile(still);
    }
    QImage image;
    if (!request.url.isEmpty()) {
        image = co_await kit::ImageLoader::instance().load(std::move(request));
    }
    if (!alive || !request_guard) {
        co_return;
    }
    m_loadingSource.reset();
    // This is the address that was asked for, not the file of a video's still. choosePicture
    // compares it with the chosen source, and the still's path would never match.
    m_shownSource = source;
    if (image.isNull()) {
        // A picture that cannot be read or decoded shows the placeholder.
        m_image = QImage();
        m_failed = true;
        m_failedAt = kit::clock().now();
    } else {
        // Read before m_image is replaced. The fade runs only when nothing was shown before; a
        // preview replacing the thumbnail appears directly.
        const bool firstFrame = m_image.isNull();
        m_image = image;
        m_failed = false;
        if (firstFrame) {
            m_fadeIn.start(0.0, 1.0, kit::durations::kStandard, kit::curves::easeOut());
        }
        preparePicture();
    }
    placeChildren();
    update();
}

void WallpaperCard::setVisibleFraction(double fraction)
{
    // Only a crossing of the threshold matters; further fractions on the same side return below
    // without work, which counts while a grid scrolls.
    const bool visible = fraction > kVisibleThreshold;
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    if (visible) {
        // Has to happen before choosePicture, which would otherwise still refuse the failed
        // source.
        forgetOldFailure();
    }
    choosePicture();
}

// Lifts the block on a failed source once kRetryFailedAfter seconds have passed. It starts nothing
// itself: the callers run choosePicture afterwards.
void WallpaperCard::forgetOldFailure()
{
    if (m_failed && m_failedAt.isValid() &&
        kit::clock().now() >= m_failedAt.addSecs(static_cast<qint64>(kRetryFailedAfter.count()))) {
        m_failed = false;
        m_shownSource.reset();
    }
}

void WallpaperCard::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    // Without the hoverLift option the target is 0 either way, so the picture stays in place.
    m_lift.animateTo(hovered && m_options.hoverLift ? kLiftPx : 0.0, kit::durations::kStandard,
                     kit::curves::standard());
    m_badgeOpacity.animateTo(hovered ? 1.0 : 0.7, kit::durations::kHover, kit::curves::standard());
    // Hover is part of the choice: entering can bring in the preview, leaving returns to the
    // thumbnail unless auto-play wants the preview anyway.
    choosePicture();
    emit hoveredChanged(hovered);
    update();
}

bool WallpaperCard::showsBusyVeil() const
{
    const auto& applying = workspace::WallpaperService::instance().applyingId();
    return m_hasWallpaper && applying && *applying == m_wallpaper.id;
}

// At most two names and a counter. Two tags give two names, three give two names and "+1", five
// give two names and "+3". The drawing code relies on the counter being at index 2.
QStringList WallpaperCard::chipTextsFor(const WallpaperModel& wallpaper)
{
    QStringList chips;
    const auto& tags = wallpaper.tags;
    const std::size_t shown = std::min<std::size_t>(tags.size(), 2);
    for (std::size_t i = 0; i < shown; ++i) {
        chips.append(tags[i].name);
    }
    if (tags.size() >= 3) {
        chips.append(QStringLiteral("+") + QString::number(tags.size() - 2));
    }
    return chips;
}

QStringList WallpaperCard::chipTexts() const
{
    return chipTextsFor(m_wallpaper);
}

// The lift happens inside the card. With hoverLift the picture rests kLiftPx below the top and
// reaches the top when m_lift has grown to kLiftPx, so the widget keeps its size and the layout is
// not disturbed. A card 280 wide has a picture of 272 by 153.
QRectF WallpaperCard::pictureRect() const
{
    const double top = (m_options.hoverLift ? kLiftPx : 0.0) - m_lift.value();
    const double w = std::max(0.0, width() - 2 * kFrameInset);
    return {kFrameInset, top + kFrameInset, w, w * 9.0 / 16.0};
}

// Hit area of the heart, in the card's coordinates. It must match the box drawTitleRow paints: at
// the right edge, (40 - 28) / 2 = 6 px below the top of the row. Without a heart the rectangle is
// empty and contains no point, so presses count as ordinary taps.
QRectF WallpaperCard::favoriteButtonRect() const
{
    if (!m_options.showTitleRow || !m_options.showFavorite) {
        return {};
    }
    const QRectF picture = pictureRect();
    const double rowTop = picture.bottom() + kFrameInset + kTitleGap;
    const double rowHeight = kTitleLineHeight + kChipGap + kChipHeight;
    return {width() - kHeartBox, rowTop + (rowHeight - kHeartBox) / 2.0, kHeartBox, kHeartBox};
}

// Reserves the full lift whatever the animation's state. For 280 px with a title row this is 153 +
// 8 + 48 = 209 plus the lift, if any. Rounding up keeps the last partial pixel row inside the
// card.
int WallpaperCard::heightForWidth(int width) const
{
    const double picture = std::max(0.0, width - 2 * kFrameInset) * 9.0 / 16.0;
    double height = (m_options.hoverLift ? kLiftPx : 0.0) + picture + 2 * kFrameInset;
    if (m_options.showTitleRow) {
        height += kTitleGap + kTitleLineHeight + kChipGap + kChipHeight;
    }
    return static_cast<int>(std::ceil(height));
}

QSize WallpaperCard::sizeHint() const
{
    return {280, heightForWidth(280)};
}

// Lays the child widgets over the picture and decides which of them show. It runs at each
// animation step and after changes to the picture, options or applying state. The order of the
// raise calls is the stacking: badges, then the overlay, then the busy veil on top.
void WallpaperCard::placeChildren()
{
    const QRect picture = pictureRect().toAlignedRect();
    const bool loading = pictureState() == PictureState::Loading;
    m_skeleton->setGeometry(picture);
    m_skeleton->setVisible(loading);
    m_decor->setGeometry(picture);
    m_decor->setVisible(showsVideoBadge() || m_options.showDownloadBadge);
    m_decor->raise();
    m_decor->update();
    if (m_overlay) {
        m_overlay->setGeometry(picture);
        m_overlay->raise();
    }
    const bool busyShown = showsBusyVeil();
    if (!m_spinner && !busyShown) {
        return; // made the first time it is needed: most cards never show it
    }
    if (!m_spinner) {
        auto* veil = new PaintLayer(this, [](QPainter& painter, const QRect& area) {
            painter.fillRect(area, kit::palette::withOpacity(kit::palette::kBlack, 0.54));
        });
        veil->setObjectName(QStringLiteral("WallpaperCardBusyVeil"));
        m_spinner = new kit::Spinner(veil);
        m_spinner->setColor(Qt::white);
        m_spinner->setDiameter(32);
        m_spinner->setStrokeWidth(3);
    }
    // The veil is not stored by itself; it is found as the spinner's parent. Once made it is kept
    // and only hidden.
    auto* busy = m_spinner->parentWidget();
    busy->setGeometry(picture);
    m_spinner->setGeometry(busy->rect());
    busy->setVisible(busyShown);
    busy->raise();
}

void WallpaperCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cached pixmaps were made for the old size. Dropping them first also turns away jobs
    // still drawing at that size.
    dropPaintCaches();
    prepareTitleRow();
    preparePicture();
    placeChildren();
}

void WallpaperCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A hidden card may have waited out the retry delay, so it gets another try as it reappears.
    // choosePicture is needed only if the failure was in fact forgotten.
    if (m_failed) {
        forgetOldFailure();
        if (!m_failed) {
            choosePicture();
        }
    }
    // Starts a load recorded while the card was hidden. The request is built now, when the card
    // may have got its real size. If choosePicture above has already started one, m_loadStarted
    // keeps this from starting a second.
    if (m_loadingSource && !m_loadStarted) {
        const auto source = *m_loadingSource;
        loadPicture(source, requestFor(source));
    }
    prepareTitleRow();
    preparePicture();
    // Outside a grid nobody reports the card's visibility: look once the layout has placed it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) {
            // The maximum lets this late look only raise the visibility: a card already reported
            // visible stays so, even if the measured fraction is lower.
            setVisibleFraction(std::max(kit::visibleFraction(this), m_visible ? 1.0 : 0.0));
        }
    });
}

void WallpaperCard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden card must not come back lifted or showing its hover preview.
    setHovered(false);
    // A hidden card (its page left, the window in the tray) keeps only its picture; what is drawn from it is
    // made again at the next paint.
    dropPaintCaches();
}

void WallpaperCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void WallpaperCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void WallpaperCard::runTap()
{
    if (m_onTap) {
        m_onTap(*this);
    }
}

// Records a press without acting on it; the tap waits for the release. Each left press takes a new
// serial number, by which a waiting long-press watch can tell whether its own press is still the
// current one.
void WallpaperCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps the mouse with this card, so that the release, which runs the
    // secondary action, arrives here too.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_pressed = true;
    m_longPressFired = false;
    m_pressOnHeart = favoriteButtonRect().contains(event->position());
    const quint64 press = ++m_pressSerial;
    // The heart has no long press: holding it is still a favourite click on release.
    if (!m_pressOnHeart) {
        watchLongPress(press);
    }
    m_pressStart = event->position().toPoint();
}

void WallpaperCard::mouseMoveEvent(QMouseEvent* event)
{
    // 10 px right and 8 px down add up to 18 and are tolerated; 10 and 9 end the press. The new
    // serial also stops the long-press watch.
    if (m_pressed && (event->position().toPoint() - m_pressStart).manhattanLength() > kLongPressSlop) {
        // A drag is neither a click nor a long press.
        m_pressed = false;
        ++m_pressSerial;
    }
    QWidget::mouseMoveEvent(event);
}

void WallpaperCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (rect().contains(event->position().toPoint()) && m_onSecondaryTap) {
            m_onSecondaryTap(*this);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Kept before it is cleared, since the test below needs to know whether the press survived
    // until now. After a drag or a long press the release does nothing.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    ++m_pressSerial;
    if (!wasPressed || m_longPressFired || !rect().contains(event->position().toPoint())) {
        return;
    }
    // The heart needs both press and release inside it. A press that starts there and ends
    // elsewhere on the card is dropped and does not open the card.
    if (m_pressOnHeart) {
        if (favoriteButtonRect().contains(event->position())) {
            toggleFavorite();
        }
        return;
    }
    runTap();
}

// Waits out the long-press time beside the mouse events. A release, a drag or a later press
// changes m_pressSerial, so a watch that wakes for an old press ends quietly.
QCoro::Task<> WallpaperCard::watchLongPress(quint64 press)
{
    const kit::LivenessGuard alive(this);
    co_await kit::clock().delay(kLongPress);
    if (!alive || press != m_pressSerial || !m_pressed) {
        co_return;
    }
    // Set before the callback, so that the release that follows does not run a tap as well.
    // Without a long-press handler the hold itself is the tap, which therefore runs once.
    m_longPressFired = true;
    if (m_onLongPress) {
        m_onLongPress(*this);
    } else {
        runTap();
    }
}

void WallpaperCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        runTap();
        return;
    default:
        // Other keys go to the base class, which ignores them so that the parent can use them.
        QWidget::keyPressEvent(event);
    }
}

void WallpaperCard::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_focused = true;
    // Only the animation's value matters for drawing: paintEvent uses it as the opacity of the
    // accent frame, so focus fades in and out.
    m_focusFrame.animateTo(1.0, std::chrono::milliseconds(160), kit::curves::standard());
}

void WallpaperCard::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_focused = false;
    m_focusFrame.animateTo(0.0, std::chrono::milliseconds(160), kit::curves::standard());
}

// Asks the shared controller for the change and reports only a failure. The heart is not altered
// here: it follows the favourites signal connected in the constructor.
QCoro::Task<> WallpaperCard::toggleFavorite()
{
    const kit::LivenessGuard alive(this);
    auto toggling = FavoritesPageController::instance().toggleFavorite(m_wallpaper);
    const auto failure = co_await std::move(toggling);
    if (!alive || !failure) {
        co_return;
    }
    if (!window()) {
        co_return;
    }
    // The language is looked up after the wait, so the message is in the one current when it
    // appears.
    const QString text = services::AppLocalizations::current().text(kFavoriteFailedText);
    kit::OverlayHost::of(this).snackBars().show(
        {text, grey(kit::palette::kGrey33), std::chrono::seconds(3), QColor(Qt::white)});
}

namespace {
// The picture fitted to `area` (device pixels: area x ratio) with its corners cut. Any thread.
QImage cutPicture(const QImage& image, QSizeF area, double ratio, kit::ImageFit fit)
{
    // The pixel size is rounded: 272 by 153 at ratio 1.5 gives 408 by 230. pictureCacheFits must
    // round in the same way, or the cache would never be found to fit.
    QImage cut((area * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    cut.setDevicePixelRatio(ratio);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF local(QPointF(0, 0), area);
    QPainterPath clip;
    clip.addRoundedRect(local, kPictureRadius, kPictureRadius);
    painter.setClipPath(clip);
    // Low filter quality: plain scaling is enough for a picture decoded near its shown size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Contain leaves transparent bands around the picture; the other case covers the area and lets
    // the clip cut what sticks out. A square picture in 272 by 153 is drawn 272 by 272, with 59.5
    // px lost at the top and at the bottom.
    const QSizeF drawn =
        QSizeF(image.size())
            .scaled(area, fit == kit::ImageFit::Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(local.center() - QPointF(drawn.width() / 2.0, drawn.height() / 2.0), drawn);
    painter.drawImage(target, image);
    painter.end();
    return cut;
}
} // namespace

// Tests image, pixel size and screen ratio, but not the fit mode. Code that changes the fit has to
// drop the caches, as setOptions does.
bool WallpaperCard::pictureCacheFits(QSizeF area, double ratio) const
{
    return !m_pictureCache.isNull() && m_pictureCacheImage == m_image.cacheKey() &&
        m_pictureCache.size() == (area * ratio).toSize() && m_pictureCache.devicePixelRatio() == ratio;
}

// Gives the paint code its pixmap, cutting the picture on the spot when no worker's result has
// arrived. The reference is to the member and holds until the cache is next replaced.
const QPixmap& WallpaperCard::pictureCache(QSizeF area)
{
    const double ratio = devicePixelRatioF();
    if (!pictureCacheFits(area, ratio)) {
        m_pictureCache = QPixmap::fromImage(cutPicture(m_image, area, ratio, m_options.fit));
        m_pictureCacheImage = m_image.cacheKey();
    }
    return m_pictureCache;
}

// Cuts the picture on a worker ahead of the next paint. Nothing is started for a hidden or empty
// card, for a cache that already fits, or while a job for the same generation and image is under
// way.
void WallpaperCard::preparePicture()
{
    const QSizeF area = pictureRect().size();
    const double ratio = devicePixelRatioF();
    if (m_image.isNull() || !isVisible() || area.width() < 1 || area.height() < 1 || pictureCacheFits(area, ratio) ||
        (m_pictureJob == m_paintGeneration && m_pictureJobImage == m_image.cacheKey())) {
        return;
    }
    const quint64 generation = m_paintGeneration;
    const qint64 key = m_image.cacheKey();
    // The job holds values only and no pointer to the card. It returns a QImage because a QPixmap
    // belongs to the UI thread; the conversion waits for the second callback.
    auto job = [image = m_image, area, ratio, fit = m_options.fit] { return cutPicture(image, area, ratio, fit); };
    auto done = [this, generation, key, area, ratio](QImage cut) {
        // The mark is cleared only if it is still this job's. A newer job may have written its
        // own, which must stay.
        if (m_pictureJob == generation && m_pictureJobImage == key) {
            m_pictureJob = 0;
        }
        // Kept only while it still fits: the same picture, size and screen, with no drop since, on a card that has
        // not cut its own meanwhile.
        if (generation != m_paintGeneration || m_image.cacheKey() != key || pictureRect().size() != area ||
            devicePixelRatioF() != ratio || pictureCacheFits(area, ratio)) {
            return;
        }
        m_pictureCache = QPixmap::fromImage(std::move(cut));
        m_pictureCacheImage = key;
    };
    // When the job is not accepted no mark is set, so a later call can try again; until then the
    // paint cuts the picture itself.
    if (kit::runPaintJob(this, std::move(job), std::move(done))) {
        m_pictureJob = generation;
        m_pictureJobImage = key;
    }
}

namespace {
// Whether `area` starts on a whole device pixel under an unrotated painter: only there does a copy drawn at its
// top-left corner land on exactly the pixels that drawing the same shapes in place would touch.
bool onWholeDevicePixels(const QPainter& painter, const QRectF& area)
{
    const QTransform& transform = painter.deviceTransform();
    // Transform types are ordered by complexity, so anything above scaling means rotation, shear
    // or perspective.
    if (transform.type() > QTransform::TxScale) {
        return false;
    }
    // The device transform includes the screen ratio: an offset of 4 at ratio 1.25 lands on pixel
    // 5, while 4.5 at ratio 1 is between two. The lift passes through such fractions.
    const QPointF corner = transform.map(area.topLeft());
    return corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y());
}

// A transparent pixmap covering `size` (device pixels rounded up, so a shape's partial last row stays in it).
QPixmap blankCache(QSizeF size, double ratio)
{
    // Rounding up differs from toSize: 153 px at ratio 1.25 is 191.25, which gives 192 rows here
    // and would give 191 when rounded to the nearest.
    QPixmap cache(
        QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))));
    cache.setDevicePixelRatio(ratio);
    cache.fill(Qt::transparent);
    return cache;
}
} // namespace

void WallpaperCard::paintFadeBackdrop(QPainter& painter, const QRectF& area)
{
    // The empty frame the picture fades in over. Filling a round-cornered path costs more than the rest of the
    // card, on every frame of the fade: it is drawn once and copied, where the copy lands exactly.
    const QColor colour = grey(kit::palette::kGrey12);
    if (!onWholeDevicePixels(painter, area)) {
        QPainterPath clip;
        clip.addRoundedRect(area, kPictureRadius, kPictureRadius);
        painter.fillPath(clip, colour);
        return;
    }
    const double ratio = painter.device()->devicePixelRatioF();
    // The exact logical size is kept beside the pixmap because two slightly different sizes can
    // round up to the same number of pixels.
    if (m_backdropCache.isNull() || m_backdropCacheSize != area.size() || m_backdropCache.devicePixelRatio() != ratio) {
        QPixmap cache = blankCache(area.size(), ratio);
        QPainter cachePainter(&cache);
        cachePainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), area.size()), kPictureRadius, kPictureRadius);
        cachePainter.fillPath(clip, colour);
        cachePainter.end();
        m_backdropCache = cache;
        m_backdropCacheSize = area.size();
    }
    // Only the rows with the round corners and the partial last row need the copy; the rows between are whole
    // pixels of the colour, filled without reading the copy (the fade runs on most cards of a scrolling grid, and
    // their copies do not stay in the processor's caches).
    const double middleTop = kPictureRadius;
    // Rounded down so that the filled middle ends on a whole row. A 153 px area is filled from 8
    // to 145, and the strips above and below are copied.
    const double middleBottom = std::floor(area.height() - kPictureRadius);
    // With a fractional ratio or width the edges of the strips may fall inside a pixel, and an
    // area too low has no middle at all. In these cases the whole copy is drawn.
    if (ratio != std::round(ratio) || area.width() != std::round(area.width()) || middleBottom <= middleTop) {
        painter.drawPixmap(area.topLeft(), m_backdropCache);
        return;
    }
    // The pixmap can be taller than the area. An area 153.5625 px high at ratio 1 has 154 rows, so
    // the bottom strip runs from 145 to 154 and takes in the partial last row.
    const double cacheBottom = m_backdropCache.height() / ratio;
    // Target rectangles are in logical pixels, but source rectangles are in the pixmap's own
    // pixels, hence the factor.
    painter.drawPixmap(QRectF(area.left(), area.top(), area.width(), middleTop), m_backdropCache,
                       QRectF(0, 0, area.width() * ratio, middleTop * ratio));
    painter.fillRect(QRectF(area.left(), area.top() + middleTop, area.width(), middleBottom - middleTop), colour);
    painter.drawPixmap(QRectF(area.left(), area.top() + middleBottom, area.width(), cacheBottom - middleBottom),
                       m_backdropCache,
                       QRectF(0, middleBottom * ratio, area.width() * ratio, (cacheBottom - middleBottom) * ratio));
}

// Draws the layer's contents without any cache. The download veil comes second and covers the
// video badge as well; the opacity is put back before it, so hover does not change its strength.
void WallpaperCard::drawDecor(QPainter& painter, const QRect& area, double badgeOpacity) const
{
    if (showsVideoBadge()) {
        painter.setOpacity(badgeOpacity);
        const QRectF badge(area.width() - kBadgeMargin - kBadgeBox, kBadgeMargin, kBadgeBox, kBadgeBox);
        QPainterPath path;
        path.addRoundedRect(badge, 6, 6);
        painter.fillPath(path, kit::palette::withOpacity(kit::palette::kBlack, 0.6));
        drawGlyph(painter, badge, "videocam", 12, Qt::white);
        painter.setOpacity(1.0);
    }
    if (m_options.showDownloadBadge) {
        painter.fillRect(area, kit::palette::withOpacity(kit::palette::kBlack, 0.5));
        drawGlyph(painter, QRectF(area), "download", 26, Qt::white);
    }
}

void WallpaperCard::paintDecor(QPainter& painter, const QRect& area)
{
    // The badges are laid out text: drawn once per look and copied on the frames after.
    const double opacity = m_badgeOpacity.value();
    const double ratio = painter.device()->devicePixelRatioF();
    const bool video = showsVideoBadge();
    const bool download = m_options.showDownloadBadge;
    // These are all the inputs of drawDecor, and one that is added there must be added here too.
    // While the hover fade runs the opacity changes at each step, so the pixmap is redrawn until
    // it settles.
    if (m_decorCache.isNull() || m_decorCacheSize != area.size() || m_decorCache.devicePixelRatio() != ratio ||
        m_decorCacheOpacity != opacity || m_decorCacheVideo != video || m_decorCacheDownload != download) {
        QPixmap cache = blankCache(QSizeF(area.size()), ratio);
        QPainter cachePainter(&cache);
        cachePainter.setRenderHint(QPainter::Antialiasing);
        drawDecor(cachePainter, QRect(QPoint(0, 0), area.size()), opacity);
        cachePainter.end();
        m_decorCache = cache;
        m_decorCacheSize = area.size();
        m_decorCacheOpacity = opacity;
        m_decorCacheVideo = video;
        m_decorCacheDownload = download;
    }
    painter.drawPixmap(area.topLeft(), m_decorCache);
}

void WallpaperCard::paintPicture(QPainter& painter, const QRectF& area)
{
    switch (pictureState()) {
    case PictureState::Loading:
        break; // the skeleton child covers the area
    case PictureState::Placeholder: {
        QPainterPath clip;
        clip.addRoundedRect(area, kPictureRadius, kPictureRadius);
        // Clip, font and pen are changed below and must not carry over to the title row, which
        // uses the same painter.
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(area, grey(kit::palette::kGrey1A));
        drawGlyph(painter, area, m_isVideo ? "videocam" : "image", 48,
                  kit::theme().color(kit::ColorToken::TextTertiary));
        painter.restore();
        break;
    }
    case PictureState::Image: {
        // The picture with its corners already cut, drawn as it is.
        const QPixmap& picture = pictureCache(area.size());
        const double fade = m_fadeIn.value();
        // The backdrop is needed only while the picture is partly transparent; afterwards it would
        // be hidden work on each paint.
        if (fade < 1.0) {
            paintFadeBackdrop(painter, area);
        }
        painter.setOpacity(fade);
        // The lift gives the area fractional positions; rounding places the copy on whole logical
        // pixels.
        painter.drawPixmap(area.topLeft().toPoint(), picture);
        painter.setOpacity(1.0);
        break;
    }
    }
}

namespace {

// Everything the title row is drawn from, as values a worker may use: its own fonts (never one the UI thread
// lays out with), the texts, the colours and the pixels.
struct TitleRowLook {
    QString title;
    QStringList chips;
    QFont titleFont;
    QFont chipFont;
    QFont iconFont;
    bool heart = false;
    bool favorite = false;
    QColor heartColor;
    QSizeF size;
    // Stored with the look so that the worker's image gets the same rounded size paintTitleRow
    // later compares with.
    QSize pixels;
    double ratio = 1.0;

    // Compares each field, so a finished row is accepted only if drawing it now would start from
    // equal values. A new field belongs here as well.
    bool operator==(const TitleRowLook& other) const
    {
        return title == other.title && chips == other.chips && titleFont == other.titleFont &&
            chipFont == other.chipFont && iconFont == other.iconFont && heart == other.heart &&
            favorite == other.favorite && heartColor == other.heartColor && size == other.size &&
            pixels == other.pixels && ratio == other.ratio;
    }
};

// The row spans the full card, not just the picture's width. paintEvent passes a row of this same
// size; if the two differed, the size test in paintTitleRow would fail on each paint and redraw
// the row.
QSizeF titleRowSize(const WallpaperCard& card)
{
    return {static_cast<double>(card.width()), kTitleLineHeight + kChipGap + kChipHeight};
}

TitleRowLook titleRowLook(const WallpaperCard& card)
{
    TitleRowLook look;
    look.title = card.wallpaper().title;
    look.chips = card.chipTexts();
    // Each call makes its fonts anew: a worker's copy shares nothing with the one the UI thread keeps.
    look.titleFont = kit::theme().font(14, 600);
    look.chipFont = kit::theme().font(10, 600);
    look.iconFont = kit::iconFont(16);
    look.heart = card.options().showFavorite;
    // Without a heart the state counts as not favourite, just as in paintTitleRow. Otherwise the
    // two flags could disagree and the cache would be rejected each time.
    look.favorite = look.heart && FavoritesPageController::instance().isFavorite(card.wallpaper());
    look.heartColor = look.favorite ? kit::theme().color(kit::ColorToken::ErrorText)
                                    : kit::theme().color(kit::ColorToken::TextSecondary);
    look.ratio = card.devicePixelRatioF();
    look.size = titleRowSize(card);
    look.pixels = (look.size * look.ratio).toSize();
    return look;
}

// Any thread.
QImage drawTitleRow(const TitleRowLook& look)
{
    QImage image(look.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(QPointF(0, 0), look.size);

    // The heart takes its 28 px box and 8 px of space from the texts: on a card 280 wide they get
    // 244.
    const double textWidth = row.width() - (look.heart ? kHeartBox + 8 : 0);
    painter.setFont(look.titleFont);
    painter.setPen(Qt::white);
    const QFontMetricsF titleMetrics(look.titleFont);
    const QString title = titleMetrics.elidedText(look.title, Qt::ElideRight, textWidth);
    painter.drawText(QRectF(row.left(), row.top(), textWidth, kTitleLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     title);

    const QFontMetricsF chipMetrics(look.chipFont);
    painter.setFont(look.chipFont);
    double x = row.left();
    const double chipTop = row.top() + kTitleLineHeight + kChipGap;
    const double right = row.left() + textWidth;
    for (int i = 0; i < look.chips.size(); ++i) {
        // chipTextsFor yields at most two names, so the third entry is the "+N" counter; it is
        // drawn fainter.
        const bool counter = i == 2;
        QString text = look.chips[i];
        // The 12 px are the padding, 6 on each side of the text.
        double w = chipMetrics.horizontalAdvance(text) + 12;
        if (x + w > right) {
            // A long tag name is cut to the room left on the line.
            const double room = right - x - 12;
            // With the limit at 244, a chip starting at 200 has 244 - 200 - 12 = 32 px for its
            // text and is shortened; one starting at 225 has 7 and is left out, together with
            // those after it.
            if (room < 12) {
                break;
            }
            text = chipMetrics.elidedText(text, Qt::ElideRight, room);
            w = chipMetrics.horizontalAdvance(text) + 12;
        }
        const QRectF chip(x, chipTop, w, kChipHeight);
        QPainterPath path;
        path.addRoundedRect(chip, 4, 4);
        painter.fillPath(path, kit::palette::withOpacity(kit::palette::kWhite, 0.08));
        painter.setPen(kit::palette::withOpacity(kit::palette::kWhite, counter ? 0.45 : 0.75));
        painter.drawText(chip, Qt::AlignCenter, text);
        x += w + kChipGap;
    }

    if (look.heart) {
        // Same place as favoriteButtonRect, but relative to the row's own corner.
        const QRectF box(row.right() - kHeartBox, row.top() + (row.height() - kHeartBox) / 2.0, kHeartBox, kHeartBox);
        painter.setFont(look.iconFont);
        painter.setPen(look.heartColor);
        painter.drawText(
            box, Qt::AlignCenter,
            kit::materialIcon(look.favorite ? QStringLiteral("favorite") : QStringLiteral("favorite_border")));
    }
    painter.end();
    return image;
}

} // namespace

void WallpaperCard::paintTitleRow(QPainter& painter, const QRectF& row)
{
    const bool favorite = m_options.showFavorite && FavoritesPageController::instance().isFavorite(m_wallpaper);
    const double ratio = devicePixelRatioF();
    const QSize pixels = (row.size() * ratio).toSize();
    // The favourite state is tested here because it can change without a drop of the caches.
    // Title, chips and fonts are not tested: the code that changes them has to empty the cache.
    if (m_titleRowCache.isNull() || m_titleRowCache.size() != pixels || m_titleRowFavorite != favorite) {
        const TitleRowLook look = titleRowLook(*this);
        m_titleRowCache = QPixmap::fromImage(drawTitleRow(look));
        m_titleRowFavorite = look.favorite;
    }
    painter.drawPixmap(row.topLeft().toPoint(), m_titleRowCache);
}

// Draws the row on a worker ahead of the paint. It relies on the cache having been emptied first:
// an existing row, even an outdated one, makes it return.
void WallpaperCard::prepareTitleRow()
{
    if (!m_options.showTitleRow || !m_hasWallpaper || !isVisible() || width() <= 0 || !m_titleRowCache.isNull() ||
        m_titleRowJob == m_paintGeneration) {
        return;
    }
    const quint64 generation = m_paintGeneration;
    auto job = [look = titleRowLook(*this)] { return drawTitleRow(look); };
    // The look is built a second time rather than copied from the job, so the comparison on the UI
    // thread uses fonts that the worker does not share.
    auto done = [this, generation, expected = titleRowLook(*this)](QImage row) {
        if (m_titleRowJob == generation) {
            m_titleRowJob = 0;
        }
        // Kept only while it still fits: no drop since (another wallpaper, size, theme or text scale) and the same
        // texts, fonts, favourite state and screen as now, on a card that has not drawn its own meanwhile.
        if (generation != m_paintGeneration || !m_titleRowCache.isNull() || !(expected == titleRowLook(*this))) {
            return;
        }
        m_titleRowCache = QPixmap::fromImage(std::move(row));
        m_titleRowFavorite = expected.favorite;
    };
    if (kit::runPaintJob(this, std::move(job), std::move(done))) {
        m_titleRowJob = generation;
    }
}

// Paints the focus frame, the picture and the title row. Skeleton, badges, overlay and busy veil
// are child widgets and so appear above what is drawn here.
void WallpaperCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();

    const double focus = m_focusFrame.value();
    if (focus > 0.0) {
        QColor accent = services::SettingsController::instance().accentColor();
        accent.setAlphaF(static_cast<float>(accent.alphaF() * focus));
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The line runs 3 px outside the picture. With a 2 px pen it covers 2 to 4 px, which
        // leaves the 2 px gap and stays within the inset; the radius is 1 less because it follows
        // the middle of the line.
        const QRectF frame = picture.adjusted(-kFrameInset + 1, -kFrameInset + 1, kFrameInset - 1, kFrameInset - 1);
        painter.drawRoundedRect(frame, kFrameRadius - 1, kFrameRadius - 1);
    }

    paintPicture(painter, picture);

    if (m_options.showTitleRow) {
        // The row hangs from the picture's bottom edge and so rises with it on hover.
        // favoriteButtonRect starts from the same edge, which keeps the heart's hit area under its
        // drawing.
        const QRectF row(0, picture.bottom() + kFrameInset + kTitleGap, width(),
                         kTitleLineHeight + kChipGap + kChipHeight);
        paintTitleRow(painter, row);
    }
}

} // namespace app::catalogue
