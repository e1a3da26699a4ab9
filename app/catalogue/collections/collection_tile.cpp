/*
 * Draws a collection tile that grows a little on hover and loads its cover when shown. The m_hover
 * animation drives everything that moves: each step places the labels again, moves the halo and
 * repaints. The halo is a sibling widget under the tile that paints the shadow and, through the
 * same paintBox(), the part of the grown box the tile cannot reach. Covers come from loadCover(),
 * where a token drops results of superseded requests and m_fade blends a new image over the
 * placeholder.
 */
#include "catalogue/collections/collection_tile.h"

#include "catalogue/cards/signed_url_headers.h"
#include "kit/images/image_loader.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/auto_size_label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app::catalogue {

using kit::palette::withOpacity;

namespace {
// The box grows in both directions: a cell 300 wide becomes 306, 3 px on each side.
constexpr double kHoverScale = 1.02;
constexpr double kRadius = 12;
// The hover shadow: black at 30 %, 8 px down, blurred over 15 px.
constexpr double kShadowOpacity = 0.3;
constexpr int kShadowOffset = 8;
constexpr int kShadowBlur = 15;

// The match is case-sensitive and looks only at the start of the text; an empty text fails.
bool isWebUrl(const QString& url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}
} // namespace

// Under the hovered tile: its shadow and the rim of its grown box beyond the cell.
class CollectionTileHalo : public QWidget {
public:
    // It overlaps the neighbouring cells, so the pointer has to pass through it to the widgets
    // below.
    CollectionTileHalo(CollectionTile* tile, QWidget* parent) : QWidget(parent), m_tile(tile)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Room on every side for the growth, the blur and the shadow's drop. The longer side stands
    // for both: a cell of 350 x 200 grows by 3.5 px, rounded up to 4, giving 4 + 15 + 8 = 27.
    static int margin(const QSize& cell)
    {
        const double grown = (kHoverScale - 1.0) / 2.0 * std::max(cell.width(), cell.height());
        return static_cast<int>(std::ceil(grown)) + kShadowBlur + kShadowOffset;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_tile) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Both widgets share a parent, so the difference of their positions maps tile coordinates
        // into the halo. A tile at (100, 50) with a margin of 27 has its halo at (73, 23), a shift
        // of (27, 27).
        painter.translate(m_tile->pos() - pos());
        const QRectF box = m_tile->boxRect();
        const double level = m_tile->m_hover.value();
        // Rings of falling opacity approximate the blur.
        painter.setPen(Qt::NoPen);
        // Runs from the widest ring inwards. The rings overlap, so the darkness adds up towards
        // the box: falloff is 0.0625 at 15 px and 0.9375 at 1 px.
        for (int i = kShadowBlur; i > 0; --i) {
            const double falloff = 1.0 - static_cast<double>(i) / (kShadowBlur + 1);
            painter.setBrush(withOpacity(kit::palette::kBlack, kShadowOpacity * level * falloff * falloff * 0.25));
            painter.drawRoundedRect(box.adjusted(-i, -i + kShadowOffset, i, i + kShadowOffset), kRadius + i,
                                    kRadius + i);
        }
        QPainterPath clip;
        clip.addRoundedRect(box, kRadius, kRadius);
        painter.setClipPath(clip);
        // Paints the whole box, though the tile above covers all but the rim beyond its cell.
        m_tile->paintBox(painter, box);
    }

private:
    QPointer<CollectionTile> m_tile;
};

CollectionTile::CollectionTile(const QString& title, std::optional<QString> subtitle, std::optional<QString> badge,
                               std::optional<QString> coverUrl, bool isLarge, QWidget* parent)
    : QWidget(parent), m_titleText(title), m_subtitleText(std::move(subtitle)), m_badge(std::move(badge)),
      m_coverUrl(std::move(coverUrl)), m_isLarge(isLarge)
{
    setObjectName(QStringLiteral("CollectionTile"));
    setCursor(Qt::PointingHandCursor);
    m_title = new kit::AutoSizeLabel(title, kit::TextStyle{isLarge ? 32.0 : 20.0, 700}, 12, this);
    // The labels let the pointer through, so hover and clicks belong to the tile as a whole.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle =
        new kit::AutoSizeLabel(m_subtitleText.value_or(QString()), kit::TextStyle{isLarge ? 14.0 : 11.0, 400}, 8, this);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, withOpacity(kit::palette::kWhite, 0.8));
    m_subtitle->setPalette(subtitlePalette);
    connect(&m_hover, &kit::Animation::valueChanged, this, [this] {
        place();
        placeHalo();
        update();
    });
    connect(&m_fade, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        place();
        update();
    });
    place();
}

CollectionTile::~CollectionTile()
{
    // The halo is a child of the tile's parent, so it would outlive the tile. If the parent has
    // already deleted it, the guarded pointer is null and this does nothing.
    delete m_halo.data();
}

void CollectionTile::setTitle(const QString& title)
{
    m_titleText = title;
    m_title->setText(title);
    place();
}

void CollectionTile::setSubtitle(std::optional<QString> subtitle)
{
    m_subtitleText = std::move(subtitle);
    m_subtitle->setText(m_subtitleText.value_or(QString()));
    place();
}

void CollectionTile::setBadge(std::optional<QString> badge)
{
    m_badge = std::move(badge);
    place();
    // The badge is painted rather than held in a label, so it needs an explicit repaint.
    update();
}

void CollectionTile::setCoverUrl(std::optional<QString> coverUrl)
{
    // Setting the same address again keeps the loaded cover and any load under way.
    if (coverUrl == m_coverUrl) {
        return;
    }
    m_coverUrl = std::move(coverUrl);
    m_cover = QImage();
    // Invalidates the guard of a load still running, so its late image cannot replace the new
    // cover. That load then returns without clearing m_loading, which is why the flag is cleared
    // here.
    m_load.reset();
    m_loading = false;
    // A hidden tile leaves the load to showEvent().
    if (isVisible()) {
        loadCover();
    }
    update();
}

double CollectionTile::scale() const
{
    return kit::lerp(1.0, kHoverScale, m_hover.value());
}

// At full hover a cell of 300 x 200 gives a box of 306 x 204 starting at (-3, -2), so the result
// may lie outside the widget.
QRectF CollectionTile::boxRect() const
{
    const QRectF cell(rect());
    const QSizeF grown = cell.size() * scale();
    return {cell.center() - QPointF(grown.width() / 2, grown.height() / 2), grown};
}

// Called on each hover step and on move, resize and hide, because the halo does not follow the
// tile by itself.
void CollectionTile::placeHalo()
{
    const bool shown = m_hover.value() > 0.0 && isVisible() && parentWidget();
    if (!shown) {
        if (m_halo) {
            m_halo->hide();
        }
        return;
    }
    // Stacking under the tile works only between siblings, so a tile moved to another parent needs
    // a new halo there.
    if (!m_halo || m_halo->parentWidget() != parentWidget()) {
        delete m_halo.data();
        m_halo = new CollectionTileHalo(this, parentWidget());
    }
    const int margin = CollectionTileHalo::margin(size());
    m_halo->setGeometry(geometry().adjusted(-margin, -margin, margin, margin));
    m_halo->stackUnder(this);
    m_halo->show();
    m_halo->update();
}

void CollectionTile::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // isVisible() is already false here, so this hides the halo, which would otherwise stay on the
    // parent.
    placeHalo();
}

void CollectionTile::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeHalo();
}

// Lays the texts out from the bottom up. In a small tile of 300 x 200 at rest the margin of 24
// puts the subtitle's bottom at 176; if it is 14 high, the title ends at 176 - 14 - 8 = 154.
// Without a subtitle the title takes the bottom place itself.
void CollectionTile::place()
{
    const QRectF box = boxRect();
    const double margin = m_isLarge ? 32 : 24;
    // A tile narrower than its two margins gets labels of width 0 instead of a negative one.
    const double inner = std::max(0.0, box.width() - 2 * margin);
    double bottom = box.bottom() - margin;
    if (m_subtitleText && !m_subtitleText->isEmpty()) {
        const int h = m_subtitle->sizeHint().height();
        m_subtitle->setGeometry(QRectF(box.left() + margin, bottom - h, inner, h).toAlignedRect());
        m_subtitle->show();
        bottom -= h + 8;
    } else {
        m_subtitle->hide();
    }
    const int h = m_title->sizeHint().height();
    m_title->setGeometry(QRectF(box.left() + margin, bottom - h, inner, h).toAlignedRect());
}

void CollectionTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    placeHalo();
}

void CollectionTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A load that gave no image leaves both conditions true, so the next show tries again.
    if (m_cover.isNull() && !m_loading) {
        loadCover();
    }
}

void CollectionTile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // The flag flips at once, while scale() follows the animation.
    m_hovered = true;
    m_hover.animateTo(1.0, kit::durations::kStandard, kit::curves::standard());
    emit hoveredChanged(true);
}

void CollectionTile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_hover.animateTo(0.0, kit::durations::kStandard, kit::curves::standard());
    emit hoveredChanged(false);
}

QCoro::Task<> CollectionTile::loadCover()
{
    const QString url = m_coverUrl.value_or(QString()).trimmed();
    // Without a size there is no pixel size to request; a later show starts over.
    if (!isWebUrl(url) || size().isEmpty()) {
        co_return;
    }
    // Reset first, guard second: older requests become stale and this one holds the current token.
    // The second guard covers the tile itself being destroyed during the wait.
    m_load.reset();
    const kit::LivenessGuard request = m_load.guard();
    const kit::LivenessGuard alive(this);
    // The size is in device pixels: 300 x 200 at a ratio of 2 asks for 600 x 400.
    const kit::ImageRequest wanted{QUrl(url), signedUrlHeaders(url), (size() * devicePixelRatioF()),
                                   kit::ImageFit::Cover};
    if (QImage hit = kit::ImageLoader::instance().cached(wanted); !hit.isNull()) {
        m_cover = hit;
        // A cached cover appears at full opacity, without the fade.
        m_fade.jumpTo(1.0);
        update();
        co_return;
    }
    m_loading = true;
    QImage image = co_await kit::ImageLoader::instance().load(wanted);
    // The tile's own life is tested before any member is touched. A superseded request also leaves
    // m_loading alone, as it now belongs to the newer one.
    if (!alive || !request) {
        co_return;
    }
    m_loading = false;
    m_cover = image;
    // A null image means there is nothing to fade in, and the placeholder stays.
    if (!image.isNull()) {
        m_fade.start(0.0, 1.0, kit::durations::kStandard, kit::curves::easeOut());
    }
    update();
}

void CollectionTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = boxRect();
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    painter.setClipPath(clip);
    paintBox(painter, box);
}

// Shared by the tile and its halo, so both draw the same picture and meet without a seam at the
// cell's edge.
void CollectionTile::paintBox(QPainter& painter, const QRectF& box) const
{
    // The placeholder: a dark diagonal gradient.
    QLinearGradient placeholder(box.topLeft(), box.bottomRight());
    placeholder.setColorAt(0, QColor::fromRgba(kit::palette::kGrey1F));
    placeholder.setColorAt(1, QColor::fromRgba(kit::palette::kGrey0A));
    painter.fillRect(box, placeholder);
    if (!m_cover.isNull()) {
        painter.setOpacity(m_fade.value());
        // Fills the box and keeps the proportions: a square cover of 400 in a box of 300 x 200 is
        // drawn 300 x 300, and the clip cuts 50 px above and below.
        const QSizeF drawn = QSizeF(m_cover.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_cover);
        // Back to full, so a cover still fading in does not thin out the shade and the badge.
        painter.setOpacity(1.0);
    }
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    // The top 30 % stays clear; the darkening below it keeps the white texts readable.
    shade.setColorAt(0.3, Qt::transparent);
    shade.setColorAt(1.0, withOpacity(kit::palette::kBlack, m_isLarge ? 0.8 : 0.6));
    painter.fillRect(box, shade);

    if (m_badge && !m_badge->isEmpty()) {
        const QFont font = kit::theme().font(10, 700, 1.0);
        const QFontMetricsF metrics(font);
        const QString text = m_badge->toUpper();
        const double gap = m_isLarge ? 16 : 8;
        // Hangs on the title's geometry, so place() must have run. With a title top of 130 in a
        // small tile the pill spans 102 to 122. The 16 px added to the text width leave 8 on each
        // side.
        const QRectF pill(box.left() + (m_isLarge ? 32 : 24), m_title->geometry().top() - gap - 20,
                          metrics.horizontalAdvance(text) + 16, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(kit::palette::kWhite, 0.15));
        painter.drawRoundedRect(pill, 10, 10);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
    }
}

} // namespace app::catalogue
