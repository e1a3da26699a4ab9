/*
 * Sweeps a gradient across rounded boxes, with the position computed from the clock at paint time.
 * A box joins a shared ticker when shown and leaves it when hidden or destroyed; the ticker does
 * nothing but ask its boxes to repaint. Since no box stores its progress, boxes with equal periods
 * stay in step whenever they were shown.
 */
#include "kit/widgets/shimmer_box.h"

#include "kit/core/clock.h"
#include "kit/style/palette.h"
#include "kit/widgets/animation.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace app::kit {

namespace {
// One frame timer for every visible box.
class ShimmerTicker {
public:
    static ShimmerTicker& instance()
    {
        static ShimmerTicker ticker;
        return ticker;
    }
    void add(ShimmerBox* box)
    {
        // A box is held once however often it is added.
        if (std::find(m_boxes.begin(), m_boxes.end(), box) == m_boxes.end()) {
            m_boxes.push_back(box);
        }
        if (!m_timer) {
            m_timer = new QTimer();
            m_timer->setInterval(33);
            QObject::connect(m_timer, &QTimer::timeout, [] { instance().tick(); });
        }
        if (animationDurationFactor() > 0.0 && !m_timer->isActive()) {
            m_timer->start();
        }
    }
    void remove(ShimmerBox* box)
    {
        std::erase(m_boxes, box);
        // The timer object is kept for the next box; only its ticking ends.
        if (m_boxes.empty() && m_timer) {
            m_timer->stop();
        }
    }

private:
    void tick()
    {
        for (ShimmerBox* box : m_boxes) {
            box->update();
        }
    }
    // Plain pointers that are not owned: a box must be removed before it dies, or tick() would
    // call into freed memory.
    std::vector<ShimmerBox*> m_boxes;
    QTimer* m_timer = nullptr;
};
} // namespace

ShimmerBox::ShimmerBox(QWidget* parent)
    : QWidget(parent), m_base(QColor::fromRgba(palette::kGrey12)), m_highlight(QColor::fromRgba(palette::kGrey1F))
{
    setAttribute(Qt::WA_NoSystemBackground);
}

ShimmerBox::~ShimmerBox()
{
    // By the time the QWidget destructor runs, this class's hideEvent() can no longer be reached,
    // so the box leaves here too. Removing one that already left does nothing.
    ShimmerTicker::instance().remove(this);
}

void ShimmerBox::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void ShimmerBox::setColors(const QColor& base, const QColor& highlight)
{
    m_base = base;
    m_highlight = highlight;
    update();
}

void ShimmerBox::setPeriod(std::chrono::milliseconds period)
{
    m_period = std::max(std::chrono::milliseconds(1), period);
}

double ShimmerBox::phase() const
{
    const double factor = animationDurationFactor();
    if (factor <= 0.0) {
        // Half way puts the band's start at 0, so the highlight rests in the middle of the box.
        return 0.5;
    }
    // The factor stretches the period: 1500 ms at factor 2 takes 3000 ms. A tiny product can round
    // to 0, which the modulo below could not take.
    const qint64 period = std::max<qint64>(1, std::llround(static_cast<double>(m_period.count()) * factor));
    return static_cast<double>(clock().now().toMSecsSinceEpoch() % period) / static_cast<double>(period);
}

void ShimmerBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShimmerTicker::instance().add(this);
}

void ShimmerBox::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ShimmerTicker::instance().remove(this);
}

void ShimmerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // The band is as wide as the box and travels from fully left of it to fully right of it.
    const double w = width();
    // For a box 200 wide, phase 0 starts the band at -200, 0.5 at 0 and 0.75 at 100.
    const double start = -w + phase() * 2.0 * w;
    QLinearGradient gradient(QPointF(start, 0), QPointF(start + w, 0));
    gradient.setColorAt(0.0, m_base);
    gradient.setColorAt(0.35, m_base);
    gradient.setColorAt(0.5, m_highlight);
    gradient.setColorAt(0.65, m_base);
    gradient.setColorAt(1.0, m_base);
    // Padding extends the end colours, so the area outside the band is filled with the base
    // colour.
    gradient.setSpread(QGradient::PadSpread);
    painter.fillPath(box, gradient);
}

} // namespace app::kit
