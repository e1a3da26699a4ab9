/*
 * Keeps a shimmering 16:9 box at the top of a cell that ignores the mouse.
 */
#include "catalogue/cards/skeleton_card.h"

#include "kit/style/palette.h"
#include "kit/widgets/shimmer_box.h"

#include <cmath>

namespace app::catalogue {

SkeletonCard::SkeletonCard(QWidget* parent) : QWidget(parent), m_box(new kit::ShimmerBox(this))
{
    setObjectName(QStringLiteral("SkeletonCard"));
    m_box->setRadius(8);
    m_box->setColors(QColor::fromRgba(kit::palette::kGrey12), QColor::fromRgba(kit::palette::kGrey1F));
    m_box->setPeriod(std::chrono::milliseconds(1500));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int SkeletonCard::heightForWidth(int width) const
{
    // Rounded to the nearest pixel: 280 wide gives 157.5, so 158 high.
    return static_cast<int>(std::lround(width * 9.0 / 16.0));
}

QSize SkeletonCard::sizeHint() const
{
    return {280, heightForWidth(280)};
}

void SkeletonCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A cell taller than 16:9 leaves room below the box; a shorter one cuts the box to its height.
    m_box->setGeometry(0, 0, width(), std::min(height(), heightForWidth(width())));
}

} // namespace app::catalogue
