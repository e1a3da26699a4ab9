/*
 * Builds a page heading from its options as one horizontal row and keeps its height in step with
 * its width. The texts wrap, so a narrower header needs more height: a change of width makes the
 * parent layout ask for the size hint again, and the hint then accounts for the wrapped lines.
 * Which elements exist is settled in the constructor; later calls change only texts.
 */
#include "ui/page_header.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace app::frame {

PageHeader::PageHeader(const QString& title, QWidget* parent)
    : PageHeader(Options{title, {}, nullptr, nullptr, {}}, parent)
{ }

PageHeader::PageHeader(Options options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(options.padding.value_or(m_style.padding));
    row->setSpacing(0);

    // Tests for presence, not for text: an empty subtitle string still creates the label, its gap
    // and the top alignment.
    const bool hasSubtitle = options.subtitle.has_value();
    const Qt::Alignment itemAlignment = hasSubtitle ? Qt::AlignTop : Qt::AlignVCenter;

    if (options.leading) {
        m_leading = options.leading;
        row->addWidget(options.leading, 0, itemAlignment);
        row->addSpacing(m_style.leadingGap);
    }

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("PageHeaderTitleColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_title = new kit::TextLabel(options.title, m_style.title, column);
    m_title->setObjectName(QStringLiteral("PageHeaderTitle"));
    m_title->setWordWrap(true);
    columnLayout->addWidget(m_title);
    if (hasSubtitle) {
        columnLayout->addSpacing(m_style.subtitleGap);
        m_subtitle = new kit::TextLabel(*options.subtitle, m_style.subtitle, column);
        m_subtitle->setObjectName(QStringLiteral("PageHeaderSubtitle"));
        m_subtitle->setWordWrap(true);
        columnLayout->addWidget(m_subtitle);
    }
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 1 gives the column the free width, which pushes the trailing element to the
    // right edge.
    row->addWidget(column, 1, itemAlignment);

    if (options.trailing) {
        m_trailing = options.trailing;
        row->addSpacing(m_style.trailingGap);
        row->addWidget(options.trailing, 0, itemAlignment);
    }
    // Maximum makes the size hint the upper limit of the height, so sizeHint() must include
    // wrapped lines or they would be cut off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QSize PageHeader::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Before the first layout the width may be 0, and a height for that width would mean nothing.
    // Afterwards the larger value wins: a hint of 90 with 130 needed at the current width gives
    // 130.
    if (width() > 0 && hasHeightForWidth()) {
        hint.setHeight(std::max(hint.height(), heightForWidth(width())));
    }
    return hint;
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width affects wrapping. Reacting to height as well would request a new layout after
    // the very height change that a layout had just made.
    if (event->size().width() != event->oldSize().width()) {
        updateGeometry();
    }
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    // A header built without a subtitle has no label to fill, so the text is dropped.
    if (m_subtitle) {
        m_subtitle->setText(subtitle);
    }
}

} // namespace app::frame
