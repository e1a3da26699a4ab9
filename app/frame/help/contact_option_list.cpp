/*
 * Draws the contact options as rows in one rounded box and keeps them in step with the help
 * controller. reload() builds a row per option, and a tap goes from the row's tapped() signal to
 * the controller's openContactOption(). The busy state travels the other way: openingIndexChanged
 * leads to followOpening(), which sets it on the matching row and clears it on the rest. Rows hold
 * no link to the controller and learn of an opening through setOpening().
 */
#include "frame/help/contact_option_list.h"

#include "kit/style/fonts.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/text_label.h"
#include "services/app/help_controller.h"
#include "services/settings/app_localizations.h"
#include "ui/view_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace app::frame {

namespace {
constexpr services::LocalizedText kOpening{"Opening email client...", "Abrindo cliente de email...",
                                           "Abriendo cliente de correo..."};
constexpr std::chrono::milliseconds kTrailingFade{250};
constexpr std::chrono::milliseconds kDimFade{200};

// Picks the font by the glyph: the Instagram mark comes from the brand font, other glyphs from the
// icon font. fromUcs4() gets the length 1 because a single char32_t has no terminator.
QLabel* glyphLabel(char32_t glyph, int px, const QColor& color, QWidget* parent)
{
    const bool brand = glyph == kit::brand::kInstagram;
    auto* label = new QLabel(QString::fromUcs4(&glyph, 1), parent);
    label->setFont(brand ? kit::brandFont(px) : kit::iconFont(px));
    label->setAlignment(Qt::AlignCenter);
    kit::setTextColor(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* materialLabel(const QString& name, int px, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(kit::materialIcon(name), parent);
    label->setFont(kit::iconFont(px));
    label->setAlignment(Qt::AlignCenter);
    kit::setTextColor(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The 40 x 40 box in front of a row: the option's glyph, or a ring while it opens.
class IconBox : public QWidget {
public:
    IconBox(char32_t glyph, const QColor& color, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(40, 40);
        auto* stack = new QStackedLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        m_glyph = glyphLabel(glyph, 18, color, this);
        stack->addWidget(m_glyph);
        // The stacked layout stretches its current page over the box; the holder lets the 18 px
        // ring keep its size in the middle.
        auto* ringHolder = new QWidget(this);
        auto* ringRow = new QHBoxLayout(ringHolder);
        ringRow->setContentsMargins(0, 0, 0, 0);
        m_ring = new kit::ProgressRing(18, 2.0, QColor::fromRgba(kit::palette::kGrey73), ringHolder);
        ringRow->addWidget(m_ring, 0, Qt::AlignCenter);
        stack->addWidget(ringHolder);
        m_stack = stack;
    }
    // Page 0 is the glyph and page 1 the ring, in the order the constructor added them.
    void setOpening(bool opening) { m_stack->setCurrentIndex(opening ? 1 : 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(kit::palette::kGrey26), 1.0));
        painter.setBrush(QColor::fromRgba(kit::palette::kGrey1A));
        // Half a pixel of inset puts the 1 px line on whole pixels: on the 40 px box it runs from
        // 0.5 to 39.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QLabel* m_glyph;
    kit::ProgressRing* m_ring;
    QStackedLayout* m_stack;
};
} // namespace

// --- ContactOptionList ---

ContactOptionList::ContactOptionList(services::HelpController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ContactOptionList"));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the rows off the border that paintEvent() draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // Rows appear with the first successful reload(); until then followOpening() has nothing to go
    // through.
    connect(&m_controller, &services::HelpController::openingIndexChanged, this, &ContactOptionList::followOpening);
}

// Replaces the rows with a fresh set. If the localisations cannot be found yet, it returns before
// touching the old rows, so a later call is needed to fill the list.
void ContactOptionList::reload()
{
    try {
        (void)services::AppLocalizations::of(this);
    } catch (const std::logic_error&) {
        // Not placed under the window's localisation scope yet (a page is made before the shell places it): the
        // options are read when the page is shown.
        return;
    }
    // Deleting a row also takes its item out of the layout, so the takeAt() loop below is left
    // with the separators, which have no list of their own.
    for (ContactOptionRow* row : m_rows) {
        delete row;
    }
    m_rows.clear();
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<services::HelpTopicModel> options = m_controller.getContactOptions(this);
    const QString opening = viewLocalizations(this).text(kOpening);
    for (int index = 0; index < options.size(); ++index) {
        if (index > 0) {
            auto* line = new QWidget(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, kit::theme().color(kit::ColorToken::Border));
            line->setPalette(palette);
            column->addWidget(line);
        }
        // A lone option is first and last at once and so gets four rounded corners in its hover
        // shape.
        auto* row = new ContactOptionRow(options[index], index == 0, index == options.size() - 1, opening, this);
        row->setObjectName(QStringLiteral("ContactOption_%1").arg(index));
        // The index is captured by value and has to match the order of getContactOptions(), as the
        // controller is told nothing else about the option.
        connect(row, &ContactOptionRow::tapped, this, [this, index] { m_controller.openContactOption(index, this); });
        column->addWidget(row);
        m_rows.append(row);
    }
    // New rows start idle; if an option was being opened during the rebuild, this marks its row
    // again.
    followOpening();
}

// An opening index that matches no row leaves them all idle. Rows whose state is unchanged return
// early in setOpening(), so their fades do not start over.
void ContactOptionList::followOpening()
{
    for (int index = 0; index < m_rows.size(); ++index) {
        m_rows[index]->setOpening(m_controller.openingIndex() == index);
    }
}

void ContactOptionList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1.0));
    painter.setBrush(QColor::fromRgba(kit::palette::kGrey0F));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- ContactOptionRow ---

ContactOptionRow::ContactOptionRow(const services::HelpTopicModel& option, bool first, bool last,
                                   const QString& openingText, QWidget* parent)
    : QWidget(parent), m_option(option), m_openingText(openingText), m_first(first), m_last(last)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(0);
    m_iconBox = new IconBox(option.icon, option.color.value_or(QColor::fromRgba(kit::palette::kGrey73)), this);
    row->addWidget(m_iconBox);
    row->addSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    m_title = new kit::TextLabel(option.title, kit::TextStyle{14, 600, 0.0, kit::ColorToken::TextPrimary}, this);
    // A long title wraps in a narrow window rather than pushing the row past the page's right edge.
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_description =
        new kit::TextLabel(option.description, kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary}, this);
    m_description->setWordWrap(true);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);
    row->addSpacing(12);

    const QColor tertiary = QColor::fromRgba(kit::palette::kGrey52);
    m_trailingIdle = new QWidget();
    auto* idle = new QHBoxLayout(m_trailingIdle);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->setSpacing(0);
    idle->addStretch(1);
    // Options that are not links get an envelope in front of the arrow.
    if (!option.isLink) {
        idle->addWidget(materialLabel(QStringLiteral("mail_outline"), 14, tertiary, m_trailingIdle));
        idle->addSpacing(4);
    }
    idle->addWidget(materialLabel(QStringLiteral("arrow_forward"), 14, tertiary, m_trailingIdle));
    m_trailingBusy = new QWidget();
    auto* busy = new QHBoxLayout(m_trailingBusy);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(6);
    busy->addStretch(1);
    busy->addWidget(new kit::ProgressRing(12, 1.5, tertiary, m_trailingBusy));
    busy->addWidget(
        new kit::TextLabel(openingText, kit::TextStyle{11, 400, 0.0, kit::ColorToken::TextTertiary}, m_trailingBusy));
    m_trailing = new kit::CrossFadeStack(this);
    // Both states go through the stack once; idle comes second, so it is the one showing at the
    // start.
    m_trailing->setCurrent(m_trailingBusy, kit::Transition::Instant);
    m_trailing->setCurrent(m_trailingIdle, kit::Transition::Instant);
    // As wide as its wider state at the current text scale, so the cross-fade never moves the texts beside it.
    const auto fitTrailing = [this] {
        // With hints of 130 px for busy and 32 px for idle the width is 130; 40 and 20 are lower
        // limits for short contents.
        m_trailing->setFixedSize(std::max({m_trailingBusy->sizeHint().width(), m_trailingIdle->sizeHint().width(), 40}),
                                 std::max(20, m_trailingBusy->sizeHint().height()));
    };
    fitTrailing();
    connect(&kit::theme(), &kit::Theme::changed, this, fitTrailing);
    row->addWidget(m_trailing);

    connect(&m_opacity, &kit::Animation::valueChanged, this,
            [this](double value) { kit::setWidgetOpacity(this, value); });
}

QWidget* ContactOptionRow::trailingShown() const
{
    return m_trailing->current();
}

void ContactOptionRow::setOpening(bool opening)
{
    if (opening == m_opening) {
        return;
    }
    m_opening = opening;
    static_cast<IconBox*>(m_iconBox)->setOpening(opening);
    // The opening text takes the description's place; m_option still has the original for the way
    // back.
    m_description->setText(opening ? m_openingText : m_option.description);
    m_description->setTextStyle(opening ? kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextPrimary}
                                        : kit::TextStyle{12, 400, 0.0, kit::ColorToken::TextSecondary});
    // Clearing the override with nullopt gives the colour back to the text style.
    m_description->setColorOverride(
        opening ? std::optional<QColor>(kit::palette::withOpacity(kit::palette::kWhite, 0.7)) : std::nullopt);
    m_trailing->setCurrent(opening ? m_trailingBusy : m_trailingIdle, kit::Transition::Animated, kTrailingFade);
    m_opacity.animateTo(opening ? 0.7 : 1.0, kDimFade, kit::curves::linear());
    setCursor(opening ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ContactOptionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap is a left release inside the row, so dragging off it before letting go cancels. While
    // the option opens, releases are ignored.
    if (!m_opening && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit tapped();
    }
}

void ContactOptionRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hover = true;
    update();
}

void ContactOptionRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hover = false;
    update();
}

void ContactOptionRow::paintEvent(QPaintEvent*)
{
    // Hover is still tracked while the option opens, but it is not painted.
    if (!m_hover || m_opening) {
        return;
    }
    // The ink of the row, clipped to the box's rounded corners on the first and last rows.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box(rect());
    // The list's border has a radius of 12 and the rows lie 1 px inside it, hence 11; corners
    // between two rows get 0.
    const double top = m_first ? 11.0 : 0.0;
    const double bottom = m_last ? 11.0 : 0.0;
    path.moveTo(box.left(), box.top() + top);
    // The outline runs clockwise from the left edge. On a first row this arc sits in a 22 x 22
    // square and leads from (0, 11) to (11, 0). With radius 0 the rectangle is null, arcTo() adds
    // nothing and the corner stays square.
    path.arcTo(QRectF(box.left(), box.top(), 2 * top, 2 * top), 180, -90);
    path.lineTo(box.right() - top, box.top());
    path.arcTo(QRectF(box.right() - 2 * top, box.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottom);
    path.arcTo(QRectF(box.right() - 2 * bottom, box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(box.left() + bottom, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.closeSubpath();
    painter.fillPath(path, kit::palette::withOpacity(kit::palette::kWhite, 0.03));
}

} // namespace app::frame
