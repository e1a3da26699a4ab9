/*
 * Paints two pills in one widget from an observable order and a single animated number. A click
 * only reports the pill's value through the callback; the highlight moves when the observable
 * itself changes, so an order that stays the same leaves the picture as it is. Size hint, painting
 * and hit testing all take their geometry from pillRect, so the clickable areas match what is
 * drawn.
 */
#include "catalogue/common/sort_order_toggle.h"

#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/animation.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace app::catalogue {

using kit::palette::withOpacity;
using services::SortOrderEnum;

const services::LocalizedText SortOrderToggle::kNewestText{"Newest", "Mais Recentes", "Más Nuevos"};
const services::LocalizedText SortOrderToggle::kOldestText{"Oldest", "Mais Antigos", "Más Antiguos"};

namespace {
constexpr int kPillHeight = 32;
constexpr int kPillPadding = 16;
constexpr int kPillGap = 8;

double targetOf(SortOrderEnum order)
{
    return order == SortOrderEnum::oldest ? 1.0 : 0.0;
}
} // namespace

// The observable is held by reference and must outlive this widget. The animation starts at the
// target of the current order, so the first paint shows the settled state without a slide.
SortOrderToggle::SortOrderToggle(const kit::Observable<SortOrderEnum>& order,
                                 std::function<void(SortOrderEnum)> onChanged, QMargins padding, QWidget* parent)
    : QWidget(parent), m_order(order), m_onChanged(std::move(onChanged)), m_padding(padding),
      m_selection(new kit::Animation(targetOf(order.value()), this))
{
    setObjectName(QStringLiteral("SortOrderToggle"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_selection, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_order, &kit::ObservableSignal::changed, this, [this] {
        m_selection->animateTo(targetOf(m_order.value()), kit::durations::kHover, kit::curves::standard());
    });
    connect(&kit::theme(), &kit::Theme::changed, this, [this] {
        // Pill widths depend on the theme's font, so the layout has to ask for the size again
        // before the repaint.
        updateGeometry();
        update();
    });
}

QString SortOrderToggle::pillText(SortOrderEnum value) const
{
    return services::AppLocalizations::current().text(value == SortOrderEnum::newest ? kNewestText : kOldestText);
}

QRect SortOrderToggle::pillRect(SortOrderEnum value) const
{
    // Widths are measured in the semi-bold weight for both pills, selected or not, so they keep
    // their size when the selection moves.
    const QFontMetrics metrics(kit::theme().font(13, 600));
    const int newestWidth = metrics.horizontalAdvance(pillText(SortOrderEnum::newest)) + 2 * kPillPadding;
    const int oldestWidth = metrics.horizontalAdvance(pillText(SortOrderEnum::oldest)) + 2 * kPillPadding;
    const int top = m_padding.top();
    if (value == SortOrderEnum::newest) {
        return {m_padding.left(), top, newestWidth, kPillHeight};
    }
    // With a left padding of 40 and a "Newest" text 50 wide, the first pill is 50 + 32 = 82 wide
    // and the second starts at 40 + 82 + 8 = 130.
    return {m_padding.left() + newestWidth + kPillGap, top, oldestWidth, kPillHeight};
}

QSize SortOrderToggle::sizeHint() const
{
    const QRect last = pillRect(SortOrderEnum::oldest);
    // QRect::right() is the last pixel inside, hence the + 1. If the second pill starts at 130 and
    // is 78 wide, right() is 207 and the hint is 207 + 1 + 8 + 40 = 256; one gap also follows the
    // last pill.
    return {last.right() + 1 + kPillGap + m_padding.right(), m_padding.top() + kPillHeight + m_padding.bottom()};
}

void SortOrderToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_selection->value();
    for (const SortOrderEnum value : {SortOrderEnum::newest, SortOrderEnum::oldest}) {
        // The two shares add up to 1, so the pills cross-fade: at t = 0.25 "Newest" is 0.75
        // selected and "Oldest" 0.25.
        const double selected = value == SortOrderEnum::newest ? 1.0 - t : t;
        const QRectF pill = QRectF(pillRect(value)).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor fill =
            kit::mixColor(withOpacity(kit::palette::kWhite, 0.05), QColor::fromRgba(kit::palette::kGreyE5), selected);
        const QColor outline = kit::mixColor(withOpacity(kit::palette::kWhite, 0.1), Qt::transparent, selected);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // The weight is not blended like the colours; it switches once a pill is more than half
        // selected.
        painter.setFont(kit::theme().font(13, selected > 0.5 ? 600 : 400));
        painter.setPen(
            kit::mixColor(withOpacity(kit::palette::kWhite, 0.7), QColor::fromRgba(kit::palette::kGrey12), selected));
        painter.drawText(pill, Qt::AlignCenter, pillText(value));
    }
}

void SortOrderToggle::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void SortOrderToggle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A release in the gap or the padding matches neither pill and reports nothing.
    for (const SortOrderEnum value : {SortOrderEnum::newest, SortOrderEnum::oldest}) {
        if (pillRect(value).contains(event->position().toPoint())) {
            if (m_onChanged) {
                m_onChanged(value);
            }
            return;
        }
    }
}

void SortOrderToggle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Translated labels differ in length, so a new language changes the size as well as the text.
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
}

} // namespace app::catalogue
