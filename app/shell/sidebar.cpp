/*
 * Draws the shell's navigation column, animates it between wide and compact, and reports taps on
 * its items. The outer widget paints the brand header and places a scroll area with the item tiles
 * below it. Signals from the settings, update and sign-in services rebuild the item lists, and a
 * settings change also gives the four animations new targets; their steps all lead to
 * layoutChildren(). The item area keeps its own copy of the items and of the page index, so a
 * rebuild passes on both, items first. A tap travels the other way, from the item area through
 * setPageIndex() to the owner's callback.
 */
#include "shell/sidebar.h"

#include "kit/style/fonts.h"
#include "kit/style/theme.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "services/accounts/auth_service.h"
#include "services/app/update_service.h"
#include "services/settings/settings_controller.h"
#include "shell/shell_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app::frame {

namespace {
using namespace std::chrono_literals;
using kit::ColorToken;

constexpr int kVerticalPadding = 20;
constexpr int kHeaderGapTop = 20;
constexpr int kHeaderHeight = 60;
constexpr int kHeaderGapBottom = 40;
// Sets the number of selection fades, which are looked up by page index; it must stay above the
// highest index that rebuildItems() uses, now 8.
constexpr int kPageCount = 9;
// Serves both as the label's left edge in the wide state and in the wrap width: 250 - 1 - 66 = 183
// px.
constexpr double kWideLabelLeft = 66;

// Starts fast and settles slowly, so the bar leaves its old row at once and eases into the new
// one.
QEasingCurve barCurve()
{
    return kit::curves::cubic(0.165, 0.84, 0.44, 1.0);
}

// Drawn at most kHeaderHeight points high: a copy of twice that many pixels (crisp up to twice the pixel density)
// is kept instead of the 512-pixel picture.
const QPixmap& appIcon()
{
    // Scaled on the first call and kept for the rest of the run. That call has to come after the
    // application object exists, since QPixmap depends on it.
    static const QPixmap icon = [] {
        const QPixmap source = shellAppIcon();
        const int side = 2 * kHeaderHeight;
        return source.width() > side || source.height() > side
            ? source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : source;
    }();
    return icon;
}
} // namespace

Sidebar::Sidebar(std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_width(kWideWidth), m_compact(0.0), m_brandOpacity(1.0),
      m_labelOpacity(1.0)
{
    setObjectName(QStringLiteral("Sidebar"));
    m_scroller = new kit::SmoothScrollArea(kit::ScrollAxis::Vertical, this);
    m_scroller->setObjectName(QStringLiteral("SidebarItemScroller"));
    m_scroller->setPhysics(kit::ScrollPhysics::Bouncing);
    m_scroller->setFrameShape(QFrame::NoFrame);
    // Lets the item area grow to the visible height; the bottom group is placed from that height.
    m_scroller->setWidgetResizable(true);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setStyleSheet(QStringLiteral("background: transparent;"));
    m_area = new SidebarItemArea(this);
    m_scroller->setWidget(m_area);
    m_area->setOnTap([this](int index) {
        // The tile sets the index first, then tells the shell (which sets the same value again).
        setPageIndex(index);
        if (m_onSelect) {
            m_onSelect(index);
        }
    });

    // The animations are members and also children of this widget. Members are destroyed before
    // the QWidget base deletes its children, and a destroyed QObject leaves its parent's list, so
    // they are not deleted a second time.
    for (kit::Animation* animation : {&m_width, &m_compact, &m_brandOpacity, &m_labelOpacity}) {
        animation->setParent(this);
        connect(animation, &kit::Animation::valueChanged, this, [this] { layoutChildren(); });
    }

    auto& settings = services::SettingsController::instance();
    // The handler is not told which setting changed, so it renews both the width targets and the
    // item texts.
    connect(&settings, &services::SettingsController::changed, this, [this] {
        applySettings(kit::Transition::Animated);
        rebuildItems();
    });
    connect(&services::UpdateService::instance(), &services::UpdateService::changed, this, [this] { rebuildItems(); });
    connect(&services::AuthService::instance(), &services::AuthService::currentUserChanged, this,
            [this] { rebuildItems(); });
    connect(&kit::theme(), &kit::Theme::changed, this, [this] { update(); });

    // Instant, so that the sidebar starts at the stored width instead of shrinking from the wide
    // initial values.
    applySettings(kit::Transition::Instant);
    rebuildItems();
}

// The early return lets the shell repeat the index after a tap without restarting the animations.
// The owner's callback is not called from here, so a selection made by the shell does not echo
// back to it.
void Sidebar::setPageIndex(int index)
{
    if (index == m_pageIndex) {
        return;
    }
    m_pageIndex = index;
    m_area->setPageIndex(index, kit::Transition::Animated);
}

void Sidebar::rebuildItems()
{
    const auto localizations = services::AppLocalizations::current();
    const bool creator = services::AuthService::instance().isCreator();
    const bool updateAvailable = services::UpdateService::instance().updateAvailable();
    auto item = [&](int index) {
        return SidebarItem{index, shellPageGlyph(index), localizations.text(shellPageLabel(index)),
                           index == 8 && updateAvailable};
    };
    m_top = {item(0), item(1), item(2), item(3)};
    m_bottom.clear();
    // If the creator role goes away while page 4 is selected, no row has that index any more and
    // the selection bar is hidden; the index itself stays.
    if (creator) {
        m_bottom.push_back(item(4));
    }
    // The order on screen, which differs from the numeric one: help, update, settings, account.
    // The index in each item still names the page.
    for (int index : {5, 8, 6, 7}) {
        m_bottom.push_back(item(index));
    }
    m_area->setItems(m_top, m_bottom);
    // The rows may have moved, so the bar and the tile backgrounds take their final state at once
    // rather than sliding to it.
    m_area->setPageIndex(m_pageIndex, kit::Transition::Instant);
    layoutChildren();
}

void Sidebar::applySettings(kit::Transition transition)
{
    const bool compact = services::SettingsController::instance().compactSidebar();
    // Width and compactness share duration and curve, so the header, laid out from the
    // compactness, keeps step with the real width. The two text opacities run linearly with
    // durations of their own.
    m_width.animateTo(compact ? kCompactWidth : kWideWidth, kit::durations::kStandard, kit::curves::standard(),
                      transition);
    m_compact.animateTo(compact ? 1.0 : 0.0, kit::durations::kStandard, kit::curves::standard(), transition);
    m_brandOpacity.animateTo(compact ? 0.0 : 1.0, kit::durations::kFast, kit::curves::linear(), transition);
    m_labelOpacity.animateTo(compact ? 0.0 : 1.0, kit::durations::kHover, kit::curves::linear(), transition);
    layoutChildren();
}

void Sidebar::layoutChildren()
{
    // A new fixed width causes a resize event, which calls this method again; by then the rounded
    // width matches, so the comparison ends the recursion.
    const int width = static_cast<int>(std::lround(m_width.value()));
    if (this->width() != width) {
        setFixedWidth(width);
    }
    // 20 + 20 + 60 + 40 = 140 px. In a sidebar 700 px high the scroller gets 700 - 140 - 20 = 540
    // px.
    const int areaTop = kVerticalPadding + kHeaderGapTop + kHeaderHeight + kHeaderGapBottom;
    // The border stays outside the content.
    m_scroller->setGeometry(0, areaTop, std::max(0, width - 1), std::max(0, height() - areaTop - kVerticalPadding));
    m_area->setCompactness(m_compact.value(), m_labelOpacity.value());
    update();
}

void Sidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto& theme = kit::theme();
    painter.fillRect(rect(), theme.color(ColorToken::Frame));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme.color(ColorToken::Border));
    // Keeps the header off the border column just painted, also while the width is shrinking.
    painter.setClipRect(QRect(0, 0, std::max(0, width() - 1), height()));

    // Header: icon, gap and brand text, each width between its wide and compact value.
    const double c = m_compact.value();
    const double padding = kit::lerp(14, 16, c);
    const double iconWidth = kit::lerp(60, 32, c);
    const double gap = kit::lerp(8, 0, c);
    const double textWidth = kit::lerp(140, 0, c);
    const double rowWidth = iconWidth + gap + textWidth;
    const double inner = width() - 1 - 2 * padding;
    // Left-aligned when wide, centred when compact.
    const double rowLeft = padding + kit::lerp(0, std::max(0.0, (inner - rowWidth) / 2), c);
    const double headerTop = kVerticalPadding + kHeaderGapTop;
    const QRectF iconBox(rowLeft, headerTop, iconWidth, kHeaderHeight);
    const QPixmap& icon = appIcon();
    if (!icon.isNull()) {
        // Fits the icon into the box without distortion: a square one is 60 px wide in the wide
        // state and 32 px in the compact one, centred in the 60 px height.
        QSizeF size = icon.size();
        size.scale(iconBox.size(), Qt::KeepAspectRatio);
        const QRectF target(iconBox.center().x() - size.width() / 2, iconBox.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.drawPixmap(target, icon, QRectF(icon.rect()));
    }
    if (textWidth > 0.5 && m_brandOpacity.value() > 0.0) {
        const QRectF textBox(rowLeft + iconWidth + gap, headerTop, textWidth, kHeaderHeight);
        painter.save();
        painter.setClipRect(textBox, Qt::IntersectClip);
        painter.setOpacity(m_brandOpacity.value());
        painter.setFont(theme.font(16, 700, 1.2));
        painter.setPen(theme.color(ColorToken::TextPrimary));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shellProductName());
        painter.restore();
    }
}

SidebarItemArea::SidebarItemArea(Sidebar* sidebar) : QWidget(sidebar), m_barY(0.0), m_barOpacity(0.0)
{
    setObjectName(QStringLiteral("SidebarItemArea"));
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_barY.setParent(this);
    m_barOpacity.setParent(this);
    connect(&m_barY, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_barOpacity, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    // One fade per page index, not per row, so replacing the items does not disturb a fade or
    // attach it to another page.
    for (int i = 0; i < kPageCount; ++i) {
        auto animation = std::make_unique<kit::Animation>(0.0, this);
        connect(animation.get(), &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
        m_selected.push_back(std::move(animation));
    }
}

void SidebarItemArea::setItems(const std::vector<SidebarItem>& top, const std::vector<SidebarItem>& bottom)
{
    m_top = top;
    m_bottom = bottom;
    // Prevents the two groups from overlapping: 4 + 4 items need 400 px, with the creator item 450
    // px. In a lower viewport the area scrolls.
    setMinimumHeight(static_cast<int>(m_top.size() + m_bottom.size()) * Sidebar::kItemHeight);
    placeBar(kit::Transition::Instant);
    update();
}

void SidebarItemArea::setPageIndex(int index, kit::Transition transition)
{
    m_pageIndex = index;
    // Every page gets a target, so the old selection fades out while the new one fades in, and a
    // quick series of changes leaves no tile half lit.
    for (int i = 0; i < kPageCount; ++i) {
        m_selected[static_cast<std::size_t>(i)]->animateTo(i == index ? 1.0 : 0.0, kit::durations::kHover,
                                                           kit::curves::linear(), transition);
    }
    placeBar(transition);
    update();
}

void SidebarItemArea::setCompactness(double compactness, double labelOpacity)
{
    if (compactness != m_compactness || labelOpacity != m_labelOpacity) {
        m_compactness = compactness;
        m_labelOpacity = labelOpacity;
        update();
    }
}

// The one source of row positions for painting, hit testing and the bar. The top group counts down
// from 0, the bottom group up from the lower edge: with four bottom items and a height of 600
// their tops are 400, 450, 500 and 550.
std::vector<SidebarItemArea::Row> SidebarItemArea::rows() const
{
    std::vector<Row> result;
    const int n = static_cast<int>(m_bottom.size());
    for (std::size_t i = 0; i < m_top.size(); ++i) {
        result.push_back({m_top[i], static_cast<int>(i) * Sidebar::kItemHeight});
    }
    for (int j = 0; j < n; ++j) {
        result.push_back({m_bottom[static_cast<std::size_t>(j)], height() - (n - j) * Sidebar::kItemHeight});
    }
    return result;
}

std::optional<int> SidebarItemArea::rowTop(int index) const
{
    for (const Row& row : rows()) {
        if (row.item.index == index) {
            return row.top;
        }
    }
    return std::nullopt;
}

void SidebarItemArea::placeBar(kit::Transition transition)
{
    // When no row has the page index, the bar heads for 0 while its opacity goes to 0.
    const std::optional<int> top = rowTop(m_pageIndex);
    m_barY.animateTo(top.value_or(0), std::chrono::milliseconds(350), barCurve(), transition);
    m_barOpacity.animateTo(top ? 1.0 : 0.0, kit::durations::kHover, kit::curves::linear(), transition);
}

// Only the y position counts. The lower bound belongs to the row and the upper one does not, so y
// = 50 hits the second row alone; the free space between the groups gives -1.
int SidebarItemArea::itemAt(QPoint position) const
{
    for (const Row& row : rows()) {
        if (position.y() >= row.top && position.y() < row.top + Sidebar::kItemHeight) {
            return row.item.index;
        }
    }
    return -1;
}

void SidebarItemArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Bottom rows hang from the bottom edge: the bar follows the new height at once.
    placeBar(kit::Transition::Instant);
}

void SidebarItemArea::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(itemAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The page is selected on the press, without waiting for the release.
void SidebarItemArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int index = itemAt(event->position().toPoint());
    if (index >= 0 && m_onTap) {
        m_onTap(index);
    }
}

void SidebarItemArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& theme = kit::theme();
    const QColor white = theme.color(ColorToken::TextPrimary);
    const QColor grey = theme.color(ColorToken::TextSecondary);
    // Compact, 27 + 18 / 2 = 36 puts the glyph's centre in the middle of the 72 px column.
    const double glyphLeft = kit::lerp(32, 27, m_compactness);
    const double labelLeft = kit::lerp(kWideLabelLeft, 50, m_compactness);
    const QFont glyphFont = kit::iconFont(18);

    for (const Row& row : rows()) {
        const double selected = m_selected[static_cast<std::size_t>(row.item.index)]->value();
        const QRectF tile(0, row.top, width(), Sidebar::kItemHeight);
        if (selected > 0.0) {
            QColor background = theme.color(ColorToken::Card);
            background.setAlphaF(static_cast<float>(selected));
            painter.fillRect(tile, background);
        }
        // The label's weight switches at once with the index, while colour and background follow
        // the fade.
        const bool isCurrent = row.item.index == m_pageIndex;
        const QColor color = kit::mixColor(grey, white, selected);

        painter.setFont(glyphFont);
        painter.setPen(color);
        const QRectF glyph(glyphLeft, row.top + (Sidebar::kItemHeight - 18) / 2.0, 18, 18);
        painter.drawText(glyph, Qt::AlignCenter, row.item.icon);
        if (row.item.badge) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.accent());
            // Its top-right corner 2 px beyond the glyph's.
            painter.drawEllipse(QRectF(glyph.right() + 2 - 8, glyph.top() - 2, 8, 8));
        }
        if (m_labelOpacity > 0.0) {
            painter.save();
            painter.setOpacity(m_labelOpacity);
            painter.setFont(theme.font(13, isCurrent ? 500 : 400, 0.2));
            painter.setPen(color);
            // A label too long for one line at a large text scale wraps inside the wide sidebar rather than
            // running under its edge; it keeps that wrap while the sidebar narrows.
            const double labelWidth = Sidebar::kWideWidth - 1 - kWideLabelLeft;
            painter.drawText(QRectF(labelLeft, row.top, labelWidth, Sidebar::kItemHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.item.label);
            painter.restore();
        }
    }

    if (m_barOpacity.value() > 0.0) {
        painter.save();
        painter.setOpacity(m_barOpacity.value());
        QPainterPath bar;
        // (50 - 20) / 2 = 15 centres the 20 px bar in its 50 px row.
        const QRectF box(0, m_barY.value() + 15, 3, 20);
        // Only the right-hand corners are round.
        bar.addRoundedRect(box.adjusted(-4, 0, 0, 0), 4, 4);
        // The rounded shape starts 4 px left of the box; the clip cuts that part off together with
        // its left corners.
        painter.setClipRect(box);
        painter.fillPath(bar, theme.accent());
        painter.restore();
    }
}

} // namespace app::frame
