/*
 * Presents a card for picking one monitor, the merged group or all monitors, and ends with an int
 * held in a QVariant. options() turns the controller's present state into a list, rebuildRows()
 * makes one OptionRow for each entry, and a left click on a row runs its callback, which calls
 * finish(). Hover takes a detour: a row only reports that the pointer entered or left, and the
 * dialog then tells the rows which of them is highlighted. A change of monitors rebuilds the rows
 * and centres the card again, while a change of settings just repaints.
 */
#include "workspace/dialogs/select_monitor_dialog.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "services/settings/settings_controller.h"
#include "workspace/monitor_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app::workspace {

namespace {

using kit::palette::withOpacity;

constexpr int kPadding = 24;
constexpr int kRowHeight = 64;
constexpr int kRowGap = 8;
constexpr int kWindowMargin = 12;
const char* const kTitle = "Selecionar Monitor";
const char* const kSubtitle = "Escolha onde deseja aplicar";
const char* const kAllMonitors = "Aplicar em todos os monitores";

// Read afresh in the paint code instead of being stored, so a repaint is enough to show a new
// accent colour.
QColor accent()
{
    return services::SettingsController::instance().accentColor();
}

// The glyph is text in the icon font, so the pen gives it its colour. The painter's font and pen
// stay changed afterwards; callers that draw more text set their own.
void drawGlyph(QPainter& painter, const QRectF& box, const char* name, int px, const QColor& color)
{
    painter.setFont(kit::iconFont(px));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, kit::materialIcon(QString::fromLatin1(name)));
}

// One choice: a square with its label, the title (and "PRIMARY"), the subtitle and an arrow; accent while hovered.
class OptionRow : public QWidget {
public:
    OptionRow(MonitorOption option, std::function<void(bool)> hover, std::function<void()> tap, QWidget* parent)
        : QWidget(parent), m_option(std::move(option)), m_hover(std::move(hover)), m_tap(std::move(tap))
    {
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // Repaints the row at each step of the fade. qOverload<>() picks the update() without
        // arguments, since QWidget has several.
        connect(&m_highlight, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setHighlighted(bool on)
    {
        // The value is the blend factor of paintEvent: 0 gives the resting colours, 1 the accent
        // ones, and a row left in mid-fade turns back towards 0.
        m_highlight.animateTo(on ? 1.0 : 0.0, std::chrono::milliseconds(180), kit::curves::standard());
    }
    [[nodiscard]] double highlight() const { return m_highlight.value(); }

protected:
    // The row does not highlight itself. The dialog decides through setHighlighted(), so that it
    // can switch the other rows off.
    void enterEvent(QEnterEvent*) override { m_hover(true); }
    void leaveEvent(QEvent*) override { m_hover(false); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that took the press even if the pointer has moved
        // away, so the position is tested: letting go outside the row cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }
    // QWidget ignores a press by default, which would hand it on to the parent. Accepting it keeps
    // the press, and the release that follows, on this row.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = m_highlight.value();
        const QColor a = accent();
        // Half a pixel inwards puts the 1 px border on pixel centres, where it stays sharp and is
        // not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(kit::mixColor(QColor::fromRgba(kit::palette::kGrey1F), withOpacity(a, 0.6), t), 1));
        painter.setBrush(kit::mixColor(withOpacity(kit::palette::kWhite, 0.03), withOpacity(a, 0.12), t));
        painter.drawRoundedRect(box, 12, 12);

        // Centred in height: a 64 px row gives a top of (64 - 36) / 2 = 14, the same as the left
        // inset.
        const QRectF square(14, (height() - 36) / 2.0, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::mixColor(withOpacity(kit::palette::kWhite, 0.06), withOpacity(a, 0.25), t));
        painter.drawRoundedRect(square, 8, 8);
        painter.setFont(kit::theme().font(14, 700));
        painter.setPen(kit::mixColor(Qt::white, a, t));
        painter.drawText(square, Qt::AlignCenter, m_option.iconLabel);

        // The text starts at 14 + 36 + 14 = 64 and stops 4 px before the arrow's box. A row 312
        // wide thus leaves 268 - 64 = 204 for it.
        const double textLeft = square.right() + 14;
        const double textRight = width() - 44;
        const QFont titleFont = kit::theme().font(14, 600);
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        const QFontMetricsF titleMetrics(titleFont);
        const QFont badgeFont = kit::theme().font(9, 700, 0.5);
        const QFontMetricsF badgeMetrics(badgeFont);
        const QString badge = QStringLiteral("PRIMARY");
        // The 10 extra pixels are 5 of padding on each side of the centred word.
        const double badgeWidth = badgeMetrics.horizontalAdvance(badge) + 10;
        // Room for the badge only on the row that carries it.
        const double titleRoom = textRight - textLeft - (m_option.isPrimary ? badgeWidth + 8 : 0.0);
        // Shortened before it is measured, because the badge is placed from the right edge of the
        // text as drawn. The other order would push the badge into the arrow when a title is long.
        const QString title = titleMetrics.elidedText(m_option.title, Qt::ElideRight, titleRoom);
        const QRectF titleBox(textLeft, 13, titleMetrics.horizontalAdvance(title) + 1, 20);
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (m_option.isPrimary) {
            const QRectF pill(titleBox.right() + 8, 16, badgeWidth, 15);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(a, 0.18));
            painter.drawRoundedRect(pill, 4, 4);
            painter.setFont(badgeFont);
            painter.setPen(a);
            painter.drawText(pill, Qt::AlignCenter, badge);
        }
        painter.setFont(kit::theme().font(12));
        painter.setPen(kit::theme().color(kit::ColorToken::TextSecondary));
        painter.drawText(QRectF(textLeft, 34, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         m_option.subtitle);

        QColor arrow = kit::mixColor(withOpacity(kit::palette::kWhite, 0.3), a, t);
        drawGlyph(painter, QRectF(width() - 40, 0, 28, height()), "arrow_forward_ios", 14, arrow);
    }

private:
    MonitorOption m_option;
    std::function<void(bool)> m_hover;
    std::function<void()> m_tap;
    kit::Animation m_highlight{0.0};
};

// A clickable piece of text or a glyph.
class Clickable : public QWidget {
public:
    // `paint` receives the painter, the widget's rectangle and whether the pointer is over it.
    // Both callbacks are called without a check, so neither may be an empty std::function.
    Clickable(std::function<void(QPainter&, const QRect&, bool)> paint, std::function<void()> tap, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint)), m_tap(std::move(tap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, rect(), m_hovered);
    }

private:
    std::function<void(QPainter&, const QRect&, bool)> m_paint;
    std::function<void()> m_tap;
    bool m_hovered = false;
};

} // namespace

// Numbers in the texts count from 1, while indexToReturn counts from 0. With three monitors and
// the group {2, 0}, the result is "Monitores Unidos (1 e 3)" returning 0, followed by "Display 2"
// returning 1.
std::vector<MonitorOption> SelectMonitorDialog::options()
{
    const auto& controller = MonitorController::instance();
    const auto& monitors = controller.monitors();
    std::vector<MonitorOption> result;
    std::vector<int> group;
    if (controller.hasMergedGroup()) {
        // A copy, so sorting it leaves the controller's own order alone. Once sorted, front() is
        // the lowest index and stands for the whole group; it needs at least one member.
        group = controller.mergedGroup()->monitorIndices;
        std::sort(group.begin(), group.end());
        QStringList numbers;
        for (int index : group) {
            numbers.append(QString::number(index + 1));
        }
        result.push_back(MonitorOption{QStringLiteral("Monitores Unidos (") + numbers.join(QStringLiteral(" e ")) +
                                           QStringLiteral(")"),
                                       QStringLiteral("Grupo Mesclado"), false, group.front(), QStringLiteral("M")});
    }
    for (int index = 0; index < static_cast<int>(monitors.size()); ++index) {
        // Members are already covered by the group's row. Without a group the vector is empty and
        // no monitor is skipped.
        if (std::find(group.begin(), group.end(), index) != group.end()) {
            continue;
        }
        const auto& monitor = monitors[static_cast<std::size_t>(index)];
        result.push_back(
            MonitorOption{QStringLiteral("Display ") + QString::number(index + 1),
                          QString::number(monitor.width) + QStringLiteral(" × ") + QString::number(monitor.height),
                          monitor.isPrimary, index, QString::number(index + 1)});
    }
    return result;
}

// Stacks header, rows and link in one column. With two rows the height is 24 + 44 + 20 + (64 + 8 +
// 64) + 16 + 28 + 24 = 292.
SelectMonitorDialog::SelectMonitorDialog(QWidget* parent) : kit::OverlayDialog(parent)
{
    setObjectName(QStringLiteral("SelectMonitorDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    // Used here only for its paint callback, hence the tap that does nothing and the plain arrow
    // cursor set below in place of the hand.
    auto* header = new Clickable(
        [](QPainter& painter, const QRect& area, bool) {
            const QColor a = accent();
            const QRectF icon(0, (area.height() - 40) / 2.0, 40, 40);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(a, 0.15));
            painter.drawRoundedRect(icon, 10, 10);
            drawGlyph(painter, icon, "desktop_windows", 20, a);
            painter.setFont(kit::theme().font(16, 700));
            painter.setPen(Qt::white);
            // The text begins at 40 + 12 = 52 and is 100 narrower than the header, so it ends 48
            // before the right edge: 32 for the close button and a gap of 16.
            painter.drawText(QRectF(icon.right() + 12, 2, area.width() - 100, 22), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(kTitle));
            painter.setFont(kit::theme().font(12));
            painter.setPen(kit::theme().color(kit::ColorToken::TextSecondary));
            painter.drawText(QRectF(icon.right() + 12, 24, area.width() - 100, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(kSubtitle));
        },
        [] {}, this);
    header->setCursor(Qt::ArrowCursor);
    header->setFixedHeight(44);
    column->addWidget(header);
    // A child of the header but in no layout, so resizeEvent has to place it.
    m_close = new Clickable(
        [](QPainter& painter, const QRect& area, bool hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(kit::palette::kWhite, hovered ? 0.12 : 0.06));
            painter.drawEllipse(QRectF(area));
            drawGlyph(painter, QRectF(area), "close", 16, kit::palette::withOpacity(kit::palette::kWhite, 0.8));
        },
        [this] { dismiss(); }, header);
    m_close->setObjectName(QStringLiteral("SelectMonitorClose"));
    m_close->resize(32, 32);
    m_header = header;

    column->addSpacing(20);
    m_rowsBox = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    column->addWidget(m_rowsBox);
    column->addSpacing(16);

    m_allLink = new Clickable(
        [](QPainter& painter, const QRect& area, bool hovered) {
            QFont font = kit::theme().font(13, 500);
            font.setUnderline(true);
            painter.setFont(font);
            painter.setPen(hovered ? QColor(Qt::white) : kit::theme().color(kit::ColorToken::TextSecondary));
            painter.drawText(QRectF(area), Qt::AlignCenter, QString::fromUtf8(kAllMonitors));
        },
        [this] { finish(QVariant(-1)); }, this);
    m_allLink->setObjectName(QStringLiteral("SelectMonitorAll"));
    m_allLink->setFixedHeight(28);
    column->addWidget(m_allLink);

    // Comes after the column is complete, as it fills m_rowsBox through its layout and then sizes
    // the card to its content.
    rebuildRows();
    // The choices follow the monitors while the dialog is open.
    connect(&MonitorController::instance(), &MonitorController::changed, this, [this] {
        rebuildRows();
        // Centred again at its new height over the barrier it is shown on.
        if (const QWidget* area = parentWidget()) {
            // Layout changes are normally handled later from the event loop. Activating now makes
            // sizeHint() count the new rows at once.
            layout()->activate();
            // The height is capped at the parent's. For a card of 360 x 292 in an area of 500 x
            // 400, the corner lands at (70, 54).
            const QSize size(fittedWidth(), std::min(area->height(), sizeHint().height()));
            setGeometry(QRect(QPoint((area->width() - size.width()) / 2, (area->height() - size.height()) / 2), size));
        }
    });
    // The rows are kept here, since they look up their colours each time they paint. With `this`
    // as context, the connection ends with the dialog.
    connect(&services::SettingsController::instance(), &services::SettingsController::changed, this, [this] {
        update();
        for (auto* row : m_rows) {
            row->update();
        }
    });
}

// Replaces every row and keeps m_rows and m_options in step: row i shows option i, which
// optionRow() and setHovered() depend on.
void SelectMonitorDialog::rebuildRows()
{
    // Deleting a widget also takes it out of its layout. The list still holds the dead pointers
    // until clear(), so the two lines belong together.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_options = options();
    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    for (int position = 0; position < static_cast<int>(m_options.size()); ++position) {
        // A copy for the tap callback to own, because m_options is replaced on the next rebuild.
        const MonitorOption option = m_options[static_cast<std::size_t>(position)];
        auto* row = new OptionRow(
            option,
            [this, position](bool entered) {
                // A leave clears the hover only if it still belongs to this row. If row 1 has been
                // entered before row 0 reports its leave, m_hovered is 1 and stays so.
                if (entered) {
                    setHovered(position);
                } else if (m_hovered == position) {
                    setHovered(std::nullopt);
                }
            },
            [this, option] { finish(QVariant(option.indexToReturn)); }, m_rowsBox);
        row->setObjectName(QStringLiteral("SelectMonitorOption%1").arg(position));
        layout->addWidget(row);
        m_rows.append(row);
    }
    adjustSize();
}

// Gives null for a position outside the list, negative ones included.
QWidget* SelectMonitorDialog::optionRow(int position) const
{
    return position >= 0 && position < m_rows.size() ? m_rows[position] : nullptr;
}

// Gives every row its target, so the former row fades out while the new one fades in; nullopt
// fades them all out. The cast holds because rebuildRows() puts nothing but OptionRow objects into
// m_rows.
void SelectMonitorDialog::setHovered(std::optional<int> position)
{
    m_hovered = position;
    for (int i = 0; i < m_rows.size(); ++i) {
        static_cast<OptionRow*>(m_rows[i])->setHighlighted(position && *position == i);
    }
}

void SelectMonitorDialog::showEvent(QShowEvent* event)
{
    kit::OverlayDialog::showEvent(event);
    // The check below is made once per dialog, however often it is hidden and shown again.
    if (m_checkedAfterShow) {
        return;
    }
    m_checkedAfterShow = true;
    // After the first frame: with nothing to choose between, every monitor gets the wallpaper.
    QTimer::singleShot(0, this, [this] {
        const auto& controller = MonitorController::instance();
        const int count = controller.monitorCount();
        // A group of 2 among 2 monitors leaves no choice and ends the dialog; a group of 2 among 3
        // keeps it open.
        const bool groupOfAll = controller.hasMergedGroup() && controller.mergedGroup()->size() == count;
        if (count < 2 || groupOfAll) {
            finish(QVariant(-1));
        }
    });
}

int SelectMonitorDialog::fittedWidth() const
{
    // 360 wide, or narrower to fit the window it opens in (the 340-wide mini window).
    const QWidget* area = parentWidget();
    // A parent 340 wide gives 340 - 24 = 316, one 500 wide gives the full 360, and one under 24
    // gives 0 instead of a negative width.
    return area ? std::clamp(area->width() - 2 * kWindowMargin, 0, kWidth) : kWidth;
}

// The width is set by the window, never by the content; only the height comes from the base class.
QSize SelectMonitorDialog::sizeHint() const
{
    return {fittedWidth(), kit::OverlayDialog::sizeHint().height()};
}

// Uses the same width as sizeHint(), so long content cannot demand a card wider than the window
// allows.
QSize SelectMonitorDialog::minimumSizeHint() const
{
    return {fittedWidth(), kit::OverlayDialog::minimumSizeHint().height()};
}

void SelectMonitorDialog::resizeEvent(QResizeEvent* event)
{
    kit::OverlayDialog::resizeEvent(event);
    // Keeps the button at the header's right edge; 6 centres its 32 px in the header's 44.
    m_close->move(m_header->width() - m_close->width(), 6);
}

void SelectMonitorDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace app::workspace
