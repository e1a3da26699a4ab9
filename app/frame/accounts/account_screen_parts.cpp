/*
 * Builds the small painted widgets that the account screens are put together from. The icon, card
 * and badge draw themselves in paintEvent(), reading the colours from the theme on each paint
 * rather than storing them. The header stacks the icon above two labels, which stay empty until
 * setTexts() fills them. centredColumn() is the layout helper that keeps a width-limited child in
 * the middle of a wider page.
 */
#include "frame/accounts/account_screen_parts.h"

#include "kit/style/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app::frame {

namespace {
// "assets/icon.png" of the module's asset folder (next to the module or the program), when it is there.
QPixmap loadAppIcon()
{
    // The order is the priority: data/assets is tried first, and assets directly beside the
    // program is the fallback.
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/icon.png"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/assets/icon.png"),
    };
    for (const QString& path : candidates) {
        QPixmap pixmap(path);
        // QPixmap reports a missing file and an undecodable one alike as null, so both move on to
        // the next path.
        if (!pixmap.isNull()) {
            return pixmap;
        }
    }
    // A null pixmap is a valid result here; paintEvent() tests for it and draws the fallback tile.
    return {};
}
} // namespace

AppIconView::AppIconView(int size, QWidget* parent) : QWidget(parent), m_icon(loadAppIcon())
{
    setObjectName(QStringLiteral("AppIcon"));
    setFixedSize(size, size);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 14, 14);
    // Set before either branch draws, so the asset and the fallback tile get the same 14 px
    // corners.
    painter.setClipPath(clip);
    if (!m_icon.isNull()) {
        // Scales the asset to the whole widget without keeping its aspect ratio, so a square image
        // is needed to avoid distortion.
        painter.drawPixmap(rect(), m_icon);
        return;
    }
    // Without the asset: the accent tile with the wallpaper glyph.
    const QColor accent = kit::theme().color(kit::ColorToken::Accent);
    painter.fillRect(rect(), kit::palette::withOpacity(accent, 0.18));
    // The glyph takes half the tile: 32 for the 64 px icon of the header.
    painter.setFont(kit::iconFont(width() / 2));
    painter.setPen(accent);
    painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(QStringLiteral("wallpaper")));
}

AccountScreenHeader::AccountScreenHeader(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppIconView(64, this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_title = new kit::TextLabel(kit::TextStyle{32, 700, -0.5, kit::ColorToken::TextPrimary}, this);
    m_title->setObjectName(QStringLiteral("ScreenTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = new kit::TextLabel(kit::TextStyle{15, 400, 0.0, kit::ColorToken::TextSecondary}, this);
    m_subtitle->setObjectName(QStringLiteral("ScreenSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
}

void AccountScreenHeader::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

AccountCard::AccountCard(int maxWidth, QWidget* parent) : QWidget(parent)
{
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void AccountCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    // A 1 px pen is centred on its path, so the path is inset by half a pixel. On a card 420 wide
    // it runs from 0.5 to 419.5 and the border fills whole pixels instead of being cut at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

AccentBadge::AccentBadge(const QString& glyph, int size, bool round, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_round(round)
{
    setFixedSize(size, size);
    // The colours are read in paintEvent(), so a repaint is enough to follow a theme change.
    // update() is overloaded, hence the explicit choice of the version without arguments.
    connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void AccentBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kit::theme().color(kit::ColorToken::Accent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::palette::withOpacity(accent, 0.15));
    if (m_round) {
        painter.drawEllipse(QRectF(rect()));
    } else {
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    painter.setFont(kit::iconFont(width() / 2));
    painter.setPen(accent);
    painter.drawText(rect(), Qt::AlignCenter, kit::materialIcon(m_glyph));
}

QWidget* centredColumn(QWidget* child, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // Stretches rather than an alignment flag, so a wrapping child still gets its height for the width it has.
    row->addStretch(1);
    // With weights 1:100:1 the child takes nearly all the width until it meets its maximum, and
    // the rest is split between the sides. A child limited to 420 in a holder 1000 wide leaves 290
    // on each side. Adding it to the layout also makes the holder its parent.
    row->addWidget(child, 100);
    row->addStretch(1);
    return holder;
}

} // namespace app::frame
