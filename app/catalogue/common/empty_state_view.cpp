/*
 * Stacks an optional icon, a title and a subtitle in one column, with equal stretches above and
 * below to keep the group vertically centred. The constructor fixes the layout, and the setters
 * then replace only the text of the two labels.
 */
#include "catalogue/common/empty_state_view.h"

#include "kit/style/fonts.h"
#include "kit/widgets/text_label.h"

#include <QVBoxLayout>

namespace app::catalogue {

EmptyStateView::EmptyStateView(std::optional<QString> icon, const QString& title, std::optional<QString> subtitle,
                               QMargins padding, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EmptyStateView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    column->addStretch(1);
    // The test is for a value being present: without an icon, neither the glyph nor its 16-pixel
    // gap is added, so the title moves up to take their place.
    if (icon) {
        auto* glyph = new QLabel(kit::materialIcon(*icon), this);
        glyph->setFont(kit::iconFont(48));
        glyph->setAlignment(Qt::AlignCenter);
        kit::setTextColor(glyph, kit::theme().color(kit::ColorToken::TextSecondary));
        column->addWidget(glyph);
        column->addSpacing(16);
    }
    m_title = new kit::TextLabel(title, kit::TextStyle{16, 400, 0, kit::ColorToken::TextSecondary}, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    // The label is created even when no subtitle is given, so subtitle() and setSubtitle() need no
    // null check.
    m_subtitle = new kit::TextLabel(subtitle.value_or(QString()),
                                    kit::TextStyle{13, 400, 0, kit::ColorToken::TextTertiary}, this);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    // A missing subtitle takes its gap with it, which keeps the title exactly centred.
    column->addSpacing(subtitle ? 8 : 0);
    column->addWidget(m_subtitle);
    m_subtitle->setVisible(subtitle.has_value());
    column->addStretch(1);
}

void EmptyStateView::setTitle(const QString& title)
{
    m_title->setText(title);
}

void EmptyStateView::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::subtitle() const
{
    return m_subtitle->text();
}

} // namespace app::catalogue
