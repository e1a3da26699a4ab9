/*
 * Lays out a glyph and a wrapping message in a row and paints the tinted rounded box behind them.
 * Sizes, colours and opacities come from one style object, which the constructor and paintEvent
 * share.
 */
#include "ui/error_banner.h"

#include "kit/style/fonts.h"

#include <QHBoxLayout>
#include <QPainter>

namespace app::frame {

ErrorBanner::ErrorBanner(const QString& message, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ErrorBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    row->setSpacing(0);

    m_glyph = new QLabel(kit::materialIcon(QStringLiteral("error_outline")), this);
    m_glyph->setObjectName(QStringLiteral("ErrorBannerGlyph"));
    // Keeps Qt from guessing at rich text in the glyph string.
    m_glyph->setTextFormat(Qt::PlainText);
    m_glyph->setFont(kit::iconFont(m_style.glyphSize));
    m_glyph->setFixedSize(m_style.glyphSize, m_style.glyphSize);
    m_glyph->setAlignment(Qt::AlignCenter);
    kit::setTextColor(m_glyph, QColor::fromRgba(m_style.color));
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);
    row->addSpacing(m_style.gap);

    m_message = new kit::TextLabel(message, m_style.message, this);
    m_message->setObjectName(QStringLiteral("ErrorBannerMessage"));
    m_message->setWordWrap(true);
    // The message takes the width left by the glyph and the gap, and wraps within it.
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    // The vertical Maximum policy keeps a layout from stretching the box beyond its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void ErrorBanner::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString ErrorBanner::message() const
{
    return m_message->text();
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole rounded box; the border is drawn over it, inside the box.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::palette::withOpacity(m_style.color, m_style.backgroundOpacity));
    painter.drawRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
    painter.setPen(QPen(kit::palette::withOpacity(m_style.color, m_style.borderOpacity), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The 1 px pen is centred on its path, so the path moves in by half a pixel. The radius
    // shrinks equally, keeping the curve parallel to the fill's: 8 becomes 7.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius - 0.5, m_style.radius - 0.5);
}

} // namespace app::frame
