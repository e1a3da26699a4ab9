/*
 * Lets the user pick monitors from a column of rows and closes with the chosen indices. m_selected
 * is the one record of the choice: a tap reaches toggle through the row's callback, toggle changes
 * the vector, and showSelection passes the result on to the rows, the warning and the button.
 * merge packs the vector into the dialog's result and indicesOf unpacks it again. An index is a
 * position in m_monitors and in m_rowWidgets alike, so both must keep the same order.
 */
#include "workspace/dialogs/merge_displays_dialog.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/settings/app_localizations.h"
#include "workspace/monitor_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app::workspace {

namespace {

using services::LocalizedText;

const LocalizedText kTitle{"Merge Displays", "Juntar Telas", "Fusionar Pantallas"};
const LocalizedText kSubtitle{"Select which monitors to combine", "Selecione quais monitores combinar",
                              "Seleccione qué monitores combinar"};
const LocalizedText kWarning{"Select at least 2 monitors", "Selecione pelo menos 2 monitores",
                             "Seleccione al menos 2 monitores"};
const LocalizedText kMergeText{"Merge", "Juntar", "Fusionar"};

// Gives a plain string in the language current at the call, so a label built from it does not
// follow a later change of language.
QString localized(const QObject* context, const LocalizedText& text)
{
    Q_UNUSED(context);
    return services::AppLocalizations::current().text(text);
}

// The #AARRGGBB form keeps the opacity of a translucent colour in a style sheet; the default form
// of name() drops it.
QString hex(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

constexpr std::chrono::milliseconds kRowFade{180};
constexpr std::chrono::milliseconds kButtonFade{200};
constexpr int kRowPaddingX = 14;
constexpr int kRowPaddingY = 12;
constexpr int kCheckSize = 20;
constexpr int kCheckGap = 12;
constexpr int kNameGap = 2;
constexpr int kBadgeGap = 8;

// One monitor row: check box, "Display n" with the primary badge, and the size under it. A tap toggles it; the
// row and its check box fade to the new look in place, so the row stays put under the pointer.
class MonitorRow : public QWidget {
public:
    MonitorRow(int index, const MonitorModel& monitor, bool selected, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), m_index(index), m_monitor(monitor), m_onTap(std::move(onTap)),
          m_selected(selected ? 1.0 : 0.0)
    {
        setObjectName(QStringLiteral("MergeMonitorRow%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A member that is also a Qt child: it is destroyed before the QWidget base deletes its
        // remaining children and takes itself off their list, so it is not deleted twice.
        m_selected.setParent(this);
        connect(&m_selected, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
        connect(&kit::theme(), &kit::Theme::changed, this, [this] {
            // A theme change can alter the fonts, on which sizeHint depends, so a repaint alone
            // would not do.
            updateGeometry();
            update();
        });
    }

    void setSelected(bool selected) { m_selected.animateTo(selected ? 1.0 : 0.0, kRowFade, kit::curves::linear()); }
    // Asks for the target, not the current value, so the answer is already the new one during the
    // fade. The targets are 0 and 1, and 0.5 separates them without comparing doubles for
    // equality.
    [[nodiscard]] bool isSelected() const { return m_selected.target() > 0.5; }

    [[nodiscard]] QSize sizeHint() const override
    {
        // The taller of the check box and the two text lines sets the height. With fonts 17 and 15
        // high the texts take 17 + 2 + 15 = 34, more than the box's 20, and the row becomes 24 +
        // 34 = 58.
        const int texts = QFontMetrics(nameFont()).height() + kNameGap + QFontMetrics(sizeFont()).height();
        return {300, kRowPaddingY * 2 + std::max(kCheckSize, texts)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // QWidget ignores a press by default and it would go on to the parent. Accepting it makes this
    // row the one that receives the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release arrives here even when the pointer has left the row, so the rect test lets
        // the user cancel a tap by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap(m_index);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        const kit::Theme& theme = kit::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One value blends all the colours below: 0 is unselected, 1 selected, and halfway through
        // the fade the border is an even mix of both.
        const double t = m_selected.value();
        const QColor accent = theme.accent();
        painter.setPen(QPen(kit::mixColor(theme.color(kit::ColorToken::FieldBorder), accent, t), 1));
        painter.setBrush(
            kit::mixColor(theme.color(kit::ColorToken::FieldFill), kit::palette::withOpacity(accent, 0.1), t));
        // A pen 1 wide is centred on its path, so the path is inset by half of that to keep the
        // whole border inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const QRectF check(kRowPaddingX, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize);
        painter.setPen(QPen(kit::mixColor(theme.color(kit::ColorToken::TextSecondary), accent, t), 1.5));
        painter.setBrush(kit::palette::withOpacity(accent, t));
        // Inset by half of the 1.5 pen, so the outer edge matches the 20 by 20 box.
        painter.drawRoundedRect(check.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        if (t > 0.0) {
            painter.setFont(kit::iconFont(14));
            painter.setPen(kit::palette::withOpacity(theme.color(kit::ColorToken::OnAccent), t));
            painter.drawText(check, Qt::AlignCenter, kit::materialIcon(QStringLiteral("check")));
        }

        const double left = check.right() + kCheckGap;
        const double right = width() - kRowPaddingX;
        const QFontMetricsF nameMetrics(nameFont());
        const QFontMetricsF sizeMetrics(sizeFont());
        // Centres the two lines as one block: in a row 58 high with 34 of text they start at 12.
        const double top = (height() - (nameMetrics.height() + kNameGap + sizeMetrics.height())) / 2.0;
        // Counted from 1 for the reader; the callback and the dialog's result keep the index
        // counted from 0.
        const QString name = QStringLiteral("Display %1").arg(m_index + 1);
        painter.setFont(nameFont());
        painter.setPen(theme.color(kit::ColorToken::TextPrimary));
        // The extra unit leaves room for rounding, so the last glyph is not cut.
        const QRectF nameBox(left, top, nameMetrics.horizontalAdvance(name) + 1, nameMetrics.height());
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (m_monitor.isPrimary) {
            painter.setFont(badgeFont());
            painter.setPen(accent);
            painter.drawText(QRectF(nameBox.right() + kBadgeGap, top,
                                    std::max(0.0, right - nameBox.right() - kBadgeGap), nameMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PRIMARY"));
        }
        painter.setFont(sizeFont());
        painter.setPen(theme.color(kit::ColorToken::TextSecondary));
        painter.drawText(QRectF(left, top + nameMetrics.height() + kNameGap, right - left, sizeMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1 × %2").arg(m_monitor.width).arg(m_monitor.height));
    }

private:
    static QFont nameFont() { return kit::theme().font(14, 600); }
    static QFont badgeFont() { return kit::theme().font(9, 700, 1.0); }
    static QFont sizeFont() { return kit::theme().font(12); }

    int m_index;
    MonitorModel m_monitor;
    std::function<void(int)> m_onTap;
    kit::Animation m_selected;
};

} // namespace

// The full-width "Merge" button: accent with white text when two or more are selected, else the accent at 20 %
// with text at 40 % that ignores taps; the look fades over 200 ms.
class MergeButton : public QAbstractButton {
public:
    explicit MergeButton(QWidget* parent) : QAbstractButton(parent), m_active(0.0)
    {
        setObjectName(QStringLiteral("MergeButton"));
        setFixedHeight(44);
        m_active.setParent(this);
        connect(&m_active, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));
        // A repaint is enough here, unlike in the rows, because the height is fixed.
        connect(&kit::theme(), &kit::Theme::changed, this, qOverload<>(&QWidget::update));
    }

    // Changes the look and the cursor, not the enabled state: an inactive button still sends
    // clicked, and merge() turns it down. The cursor switches at once while the colours fade.
    void setActive(bool active, kit::Transition transition)
    {
        m_active.animateTo(active ? 1.0 : 0.0, kButtonFade, kit::curves::linear(), transition);
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    [[nodiscard]] QSize sizeHint() const override { return {312, 44}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const kit::Theme& theme = kit::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = m_active.value();
        const QColor accent = theme.accent();
        const QColor white = theme.color(kit::ColorToken::TextPrimary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::mixColor(kit::palette::withOpacity(accent, 0.2), accent, t));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setFont(theme.font(14, 700, 0.5));
        painter.setPen(kit::mixColor(kit::palette::withOpacity(white, 0.4), white, t));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    kit::Animation m_active;
};

namespace { } // namespace

MergeDisplaysDialog::MergeDisplaysDialog(std::vector<MonitorModel> monitors, QWidget* parent)
    : kit::OverlayDialog(parent), m_monitors(std::move(monitors))
{
    // A group that is already merged opens preselected, so the user can adjust it instead of
    // starting again.
    if (const auto& group = MonitorController::instance().mergedGroup()) {
        m_selected = group->monitorIndices;
    }
    setFixedWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* icon = new QLabel(kit::materialIcon(QStringLiteral("view_quilt")), this);
    icon->setFont(kit::iconFont(24));
    kit::setTextColor(icon, kit::theme().color(kit::ColorToken::Accent));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(
        new kit::TextLabel(localized(this, kTitle), kit::TextStyle{18, 700, 0, kit::ColorToken::TextPrimary}, this));
    titles->addWidget(new kit::TextLabel(localized(this, kSubtitle),
                                         kit::TextStyle{12, 400, 0, kit::ColorToken::TextSecondary}, this));
    // The stretch gives the titles the spare width and so pushes the close button to the right
    // edge.
    header->addLayout(titles, 1);
    auto* close = new QPushButton(kit::materialIcon(QStringLiteral("close")), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFont(kit::iconFont(18));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    // The radius is half of the fixed size of 32, which makes the button round.
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; color: %2; }")
                             .arg(hex(kit::theme().color(kit::ColorToken::FieldFill)),
                                  hex(kit::theme().color(kit::ColorToken::TextSecondary))));
    connect(close, &QPushButton::clicked, this, &MergeDisplaysDialog::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    layout->addSpacing(24);
    m_rows = new QVBoxLayout();
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    layout->addLayout(m_rows);
    layout->addSpacing(20);

    m_warning = new QWidget(this);
    auto* warningLayout = new QHBoxLayout(m_warning);
    // The gap of 12 above the button belongs to the warning, so it goes away when the warning is
    // hidden.
    warningLayout->setContentsMargins(0, 0, 0, 12);
    warningLayout->setSpacing(8);
    auto* warningIcon = new QLabel(kit::materialIcon(QStringLiteral("info_outline")), m_warning);
    warningIcon->setFont(kit::iconFont(16));
    kit::setTextColor(warningIcon, kit::theme().color(kit::ColorToken::Warning));
    warningLayout->addWidget(warningIcon);
    auto* warningText =
        new kit::TextLabel(localized(this, kWarning), kit::TextStyle{12, 500, 0, kit::ColorToken::Warning}, m_warning);
    warningLayout->addWidget(warningText, 1);
    layout->addWidget(m_warning);

    m_mergeButton = new MergeButton(this);
    m_mergeButton->setText(localized(this, kMergeText));
    connect(m_mergeButton, &QAbstractButton::clicked, this, &MergeDisplaysDialog::merge);
    layout->addWidget(m_mergeButton);

    // The rows are made last but appear above the warning, because m_rows already has its place in
    // the layout.
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* row = new MonitorRow(
            index, m_monitors[i], isSelected(index), [this](int at) { toggle(at); }, this);
        m_rowWidgets.push_back(row);
        m_rows->addWidget(row);
    }
    // Needs the rows, the warning and the button to exist, so it comes last. Instant makes the
    // button open in its final look.
    showSelection(kit::Transition::Instant);
}

QAbstractButton* MergeDisplaysDialog::mergeButton() const
{
    return m_mergeButton;
}

bool MergeDisplaysDialog::isSelected(int index) const
{
    return std::find(m_selected.begin(), m_selected.end(), index) != m_selected.end();
}

void MergeDisplaysDialog::toggle(int index)
{
    std::vector<int> copy = m_selected;
    if (auto found = std::find(copy.begin(), copy.end(), index); found != copy.end()) {
        copy.erase(found);
    } else {
        // New indices go to the end, so the vector keeps the order of the taps: monitor 2 and then
        // monitor 0 give [2, 0], and merge passes them on in that order.
        copy.push_back(index);
    }
    m_selected = std::move(copy);
    showSelection(kit::Transition::Animated);
}

void MergeDisplaysDialog::merge()
{
    // The same condition drives the warning and the button's look, so a click is refused just
    // while the warning stands.
    if (!canMerge()) {
        return;
    }
    QVariantList list;
    for (int index : m_selected) {
        list << index;
    }
    finish(list);
}

bool MergeDisplaysDialog::warningShown() const
{
    // isHidden gives the warning's own state even before the dialog is on screen, when isVisible
    // would be false in any case.
    return !m_warning->isHidden();
}

std::vector<int> MergeDisplaysDialog::indicesOf(const QVariant& result)
{
    std::vector<int> out;
    // A result that holds no list gives an empty vector, since toList then returns an empty list.
    for (const QVariant& v : result.toList()) {
        out.push_back(v.toInt());
    }
    return out;
}

QList<QWidget*> MergeDisplaysDialog::rows() const
{
    QList<QWidget*> list;
    for (QWidget* row : m_rowWidgets) {
        list.append(row);
    }
    return list;
}

// The rows stay (a tap arrives inside one of them); only their looks, the warning and the button follow.
void MergeDisplaysDialog::showSelection(kit::Transition transition)
{
    for (size_t i = 0; i < m_rowWidgets.size(); ++i) {
        // The cast holds because the constructor fills m_rowWidgets with MonitorRow objects. The
        // rows take no transition: at the first call they already stand at their target.
        static_cast<MonitorRow*>(m_rowWidgets[i])->setSelected(isSelected(static_cast<int>(i)));
    }
    m_warning->setVisible(!canMerge());
    m_mergeButton->setActive(canMerge(), transition);
}

void MergeDisplaysDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    // Inset by half the pen's width, as in the rows, so the card's border is not cut at the
    // dialog's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace app::workspace
