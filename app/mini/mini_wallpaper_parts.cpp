/*
 * Paints and sizes the pieces from which the mini window's wallpaper page is put together. Several
 * of them have a height that depends on their width, so the layout above asks heightForWidth first
 * and the resize then places the children by the same calculation. Chips and the action button
 * measure text with the theme's fonts and ask for a new layout when the theme changes. The preview
 * card can also be told to give up height, which it does by narrowing the card inside it.
 */
#include "mini/mini_wallpaper_parts.h"

#include "catalogue/cards/wallpaper_card.h"
#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "mini/mini_hover_controls.h"
#include "mini/mini_texts.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app::catalogue {

namespace {
constexpr int kChipGap = 6;
constexpr double kChipBorder = 1.5;

QFont chipFont()
{
    return kit::theme().font(9, 800, 0.8);
}

// The effect starts as a child of the owner, but has no influence until the caller hands it to
// setGraphicsEffect, which also takes ownership. A widget holds one effect at a time, so a second
// would replace the shadow.
QGraphicsDropShadowEffect* softShadow(QWidget* owner, const QColor& color, double blur, double dy)
{
    auto* effect = new QGraphicsDropShadowEffect(owner);
    effect->setColor(color);
    effect->setBlurRadius(blur);
    effect->setOffset(0, dy);
    return effect;
}
} // namespace

TagChip::TagChip(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    // A theme change can alter the font as well as the colours, so the size is announced as stale
    // along with the repaint.
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize TagChip::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    // Adds 9 px padding and the 1.5 px border on both sides: a text 40 px wide gives 40 + 18 + 3 =
    // 61. Height works alike with 4 px padding.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 2 * 9 + 2 * kChipBorder)),
            static_cast<int>(std::ceil(metrics.height() + 2 * 4 + 2 * kChipBorder))};
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box is drawn half a border (0.75 px) inside the widget;
    // otherwise the outer half of the stroke would be clipped.
    const QRectF box = QRectF(rect()).adjusted(kChipBorder / 2, kChipBorder / 2, -kChipBorder / 2, -kChipBorder / 2);
    painter.setPen(QPen(QColor::fromRgba(kit::palette::kGrey2A), kChipBorder));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    painter.drawRoundedRect(box, 8, 8);
    painter.setFont(chipFont());
    painter.setPen(kit::theme().color(kit::ColorToken::TextSecondary));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

QStringList WallpaperChipRow::chipTexts(const services::WallpaperModel& wallpaper)
{
    QStringList texts{wallpaper.type == services::WallpaperTypeEnum::video ? QStringLiteral("VÍDEO")
                                                                           : QStringLiteral("IMAGEM")};
    // Tags win over the category. With neither, the list holds the type alone, so it is never
    // empty.
    if (!wallpaper.tags.empty()) {
        for (const auto& tag : wallpaper.tags) {
            texts << tag.name.toUpper();
        }
    } else if (wallpaper.category) {
        texts << wallpaper.category->name.toUpper();
    }
    return texts;
}

WallpaperChipRow::WallpaperChipRow(const services::WallpaperModel& wallpaper, QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The policy has to carry this flag as well as the override of hasHeightForWidth, since
    // layouts look at the policy for widgets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString& text : chipTexts(wallpaper)) {
        m_chips.push_back(new TagChip(text, this));
    }
}

// One walk serves both measuring (apply false) and placing (apply true), so the reported height
// and the real positions cannot disagree. Example: in a width of 200, chips 90, 80 and 70 wide and
// 24 high start at x = 0 and x = 96; the third would end at 182 + 70 = 252, so it wraps to y = 24
// + 6 = 30, and the height is 54.
int WallpaperChipRow::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (TagChip* chip : m_chips) {
        QSize size = chip->sizeHint();
        // A chip wider than the row is cut down to the row's width, and to no less than 1 px when
        // the width is zero or negative.
        size.setWidth(std::min(size.width(), std::max(1, width)));
        // The test for x > 0 keeps the first chip of a line where it is, so a wrap cannot leave an
        // empty line behind.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + kChipGap;
            lineHeight = 0;
        }
        if (apply) {
            chip->setGeometry(QRect(QPoint(x, y), size));
        }
        x += size.width() + kChipGap;
        lineHeight = std::max(lineHeight, size.height());
    }
    return m_chips.empty() ? 0 : y + lineHeight;
}

int WallpaperChipRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize WallpaperChipRow::sizeHint() const
{
    return {292, heightForWidth(292)};
}

QSize WallpaperChipRow::minimumSizeHint() const
{
    // Lets the layout squeeze the row below its preferred width of 292; the chips then wrap onto
    // more lines.
    return {0, 0};
}

void WallpaperChipRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

PrimaryActionButton::PrimaryActionButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setMinimumHeight(kMinHeight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&kit::theme(), &kit::Theme::changed, this, [this] { updateGeometry(); });
    setCursor(Qt::PointingHandCursor);
    auto* glow = softShadow(this, kit::palette::withOpacity(kit::theme().accent(), 0.35), 18, 4);
    setGraphicsEffect(glow);
    // The glow copies the accent when it is created, so it needs the new colour by hand. The
    // gradient reads the accent on each paint and needs only the update.
    connect(&kit::theme(), &kit::Theme::changed, this, [this, glow] {
        glow->setColor(kit::palette::withOpacity(kit::theme().accent(), 0.35));
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

void PrimaryActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kit::Theme& theme = kit::theme();
    const QColor accent = theme.accent();
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0.0, accent);
    // Multiplies the accent's own alpha, so an accent that is already translucent fades in
    // proportion.
    gradient.setColorAt(1.0, kit::palette::withOpacity(accent, accent.alphaF() * 0.55));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    if (isDown()) {
        painter.setBrush(kit::palette::withOpacity(kit::palette::kBlack, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // Glyph, gap and label are centred as one group, so the label is measured first. With a width
    // of 292 and a label of 120, left is (292 - 16 - 8 - 120) / 2 = 74 and the text begins at 98.
    const QRectF label = labelBounds(width());
    const int left = static_cast<int>((width() - kGlyph - kGap - label.width()) / 2);
    const QColor ink = theme.color(kit::ColorToken::OnAccent);
    painter.setPen(ink);
    painter.setFont(kit::iconFont(kGlyph));
    painter.drawText(QRect(left, 0, kGlyph, height()), Qt::AlignCenter, kit::materialIcon(QStringLiteral("wallpaper")));
    painter.setFont(labelFont());
    // The extra pixel of width keeps rounding from wrapping a label that was measured to fit.
    painter.drawText(QRectF(left + kGlyph + kGap, 0, label.width() + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

int PrimaryActionButton::heightForWidth(int width) const
{
    // A label 18 px high needs 18 + 16 = 34 and stays at the minimum of 44; two such lines need 36
    // + 16 = 52 and the button grows.
    return std::max(kMinHeight, static_cast<int>(std::ceil(labelBounds(width).height())) + 2 * kTextMargin);
}

QFont PrimaryActionButton::labelFont()
{
    return kit::theme().font(13, 800);
}

QRectF PrimaryActionButton::labelBounds(int width) const
{
    // Width left for the text after the glyph, the gap and both ends: 292 - 16 - 8 - 32 = 236.
    // Painting and heightForWidth both use this, so they break lines at the same places. The huge
    // height below means wrapping is limited by width alone.
    const double room = std::max(1, width - kGlyph - kGap - 2 * kSide);
    return QFontMetricsF(labelFont()).boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, text());
}

PrevNextBar::PrevNextBar(std::function<void()> previous, std::function<void()> next, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrevNextBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 4, 24, 24);
    row->setSpacing(0);
    m_previous = new HoverTextButton(QStringLiteral("arrow_back_ios"), QString(), Qt::AlignLeft, std::move(previous),
                                     false, this);
    m_next = new HoverTextButton(QStringLiteral("arrow_forward_ios"), QString(), Qt::AlignRight, std::move(next), true,
                                 this);
    row->addWidget(m_previous);
    row->addStretch(1);
    row->addWidget(m_next);
    // The buttons start with empty labels and get their words here, so both must exist first.
    retranslate();
}

void PrevNextBar::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_previous->setLabel(texts.text(mini_texts::kPrevious));
    m_next->setLabel(texts.text(mini_texts::kNext));
}

void PrevNextBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

WallpaperPreviewCard::WallpaperPreviewCard(const services::WallpaperModel& wallpaper, kit::Observable<bool>& autoplay,
                                           QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_card = new WallpaperCard(WallpaperCardOptions::miniMode(autoplay.value()), this);
    m_card->setCursor(Qt::ArrowCursor);
    m_card->setOnTap([](WallpaperCard&) {});
    m_card->setWallpaper(wallpaper);
    setGraphicsEffect(softShadow(this, kit::palette::withOpacity(kit::palette::kBlack, 0.5), 24, 8));
    // The card's options are rebuilt from the flag whenever it changes. The lambda keeps a
    // reference to the flag; the connection ends with this widget or with the flag, whichever goes
    // first.
    connect(&autoplay, &kit::ObservableSignal::changed, this,
            [this, &autoplay] { m_card->setOptions(WallpaperCardOptions::miniMode(autoplay.value())); });
}

int WallpaperPreviewCard::fullHeightForWidth(int width) const
{
    return m_card->heightForWidth(width);
}

int WallpaperPreviewCard::cardWidthFor(int width) const
{
    if (m_heightGivenUp <= 0) {
        return width;
    }
    const int full = fullHeightForWidth(width);
    // The target is never below half the full height, rounded up. From 164, giving up 30 leaves
    // 134, but giving up 120 leaves 82 rather than 44.
    const int target = std::max(full - m_heightGivenUp, (full + 1) / 2);
    int cardWidth = width;
    // Searches down one pixel at a time by asking the card itself, so its own rounding of the
    // height is respected. For a target of 134 a 16:9 card ends near a width of 238. The lower
    // bound of 1 ends the search if no width fits.
    while (cardWidth > 1 && m_card->heightForWidth(cardWidth) > target) {
        --cardWidth;
    }
    return cardWidth;
}

int WallpaperPreviewCard::heightForWidth(int width) const
{
    // Reports the reduced height, so the column around the card really becomes shorter.
    return m_card->heightForWidth(cardWidthFor(width));
}

void WallpaperPreviewCard::setHeightGivenUp(int pixels)
{
    pixels = std::max(0, pixels);
    // Callers may repeat the same request from a layout event. Returning here stops the cycle in
    // which updateGeometry causes another layout event, which asks again.
    if (pixels == m_heightGivenUp) {
        return;
    }
    m_heightGivenUp = pixels;
    updateGeometry();
    // Done at once because a new amount need not resize this widget, and then no resizeEvent would
    // move the card.
    placeCard();
}

void WallpaperPreviewCard::placeCard()
{
    const int cardWidth = cardWidthFor(width());
    m_card->setGeometry((width() - cardWidth) / 2, 0, cardWidth, m_card->heightForWidth(cardWidth));
}

void WallpaperPreviewCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

} // namespace app::catalogue
