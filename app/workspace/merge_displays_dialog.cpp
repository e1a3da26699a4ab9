#include "workspace/merge_displays_dialog.h"

#include "kit/fonts.h"
#include "kit/palette.h"
#include "kit/text_label.h"
#include "kit/theme.h"
#include "services/app_localizations.h"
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

QString localized(const QObject* context, const LocalizedText& text)
{
    Q_UNUSED(context);
    return services::AppLocalizations::current().text(text);
}

QString hex(const QColor& c) { return c.name(QColor::HexArgb); }

// One monitor row: a tap toggles it.
class MonitorRow : public QWidget {
public:
    MonitorRow(int index, const MonitorModel& monitor, bool selected, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent), m_index(index), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("row"));
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        const QColor accent = kit::theme().color(kit::ColorToken::Accent);
        setStyleSheet(QStringLiteral("#row { background: %1; border: 1px solid %2; border-radius: 10px; }")
                          .arg(hex(selected ? kit::palette::withOpacity(accent, 0.1)
                                            : kit::theme().color(kit::ColorToken::FieldFill)),
                               hex(selected ? accent : kit::theme().color(kit::ColorToken::FieldBorder))));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(12);
        auto* box = new QLabel(selected ? kit::materialIcon(QStringLiteral("check")) : QString(), this);
        box->setFixedSize(20, 20);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(kit::iconFont(14));
        box->setStyleSheet(QStringLiteral("background: %1; border: 1.5px solid %2; border-radius: 5px; color: %3;")
                               .arg(hex(selected ? accent : kit::theme().color(kit::ColorToken::Transparent)),
                                    hex(selected ? accent : kit::theme().color(kit::ColorToken::TextSecondary)),
                                    hex(kit::theme().color(kit::ColorToken::OnAccent))));
        layout->addWidget(box);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* nameRow = new QHBoxLayout();
        nameRow->setSpacing(8);
        nameRow->addWidget(new kit::TextLabel(QStringLiteral("Display %1").arg(index + 1),
                                              kit::TextStyle{14, 600, 0, kit::ColorToken::TextPrimary}, this));
        if (monitor.isPrimary) {
            auto* badge = new kit::TextLabel(QStringLiteral("PRIMARY"),
                                             kit::TextStyle{9, 700, 1.0, kit::ColorToken::Accent}, this);
            nameRow->addWidget(badge);
        }
        nameRow->addStretch(1);
        texts->addLayout(nameRow);
        texts->addWidget(new kit::TextLabel(QStringLiteral("%1 × %2").arg(monitor.width).arg(monitor.height),
                                            kit::TextStyle{12, 400, 0, kit::ColorToken::TextSecondary}, this));
        layout->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
            m_onTap(m_index);
        }
    }

private:
    int m_index;
    std::function<void(int)> m_onTap;
};

} // namespace

MergeDisplaysDialog::MergeDisplaysDialog(std::vector<MonitorModel> monitors, QWidget* parent)
    : kit::OverlayDialog(parent), m_monitors(std::move(monitors))
{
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
    titles->addWidget(new kit::TextLabel(localized(this, kTitle), kit::TextStyle{18, 700, 0, kit::ColorToken::TextPrimary}, this));
    titles->addWidget(
        new kit::TextLabel(localized(this, kSubtitle), kit::TextStyle{12, 400, 0, kit::ColorToken::TextSecondary}, this));
    header->addLayout(titles, 1);
    auto* close = new QPushButton(kit::materialIcon(QStringLiteral("close")), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFont(kit::iconFont(18));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; color: %2; }")
                             .arg(hex(kit::theme().color(kit::ColorToken::FieldFill)),
                                  hex(kit::theme().color(kit::ColorToken::TextSecondary))));
    connect(close, &QPushButton::clicked, this, &MergeDisplaysDialog::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    layout->addSpacing(24);
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(10);
    layout->addLayout(m_rows);
    layout->addSpacing(20);

    m_warning = new QWidget(this);
    auto* warningLayout = new QHBoxLayout(m_warning);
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

    m_mergeButton = new QPushButton(localized(this, kMergeText), this);
    m_mergeButton->setFixedHeight(44);
    m_mergeButton->setFont(kit::theme().font(14, 700, 0.5));
    connect(m_mergeButton, &QPushButton::clicked, this, &MergeDisplaysDialog::merge);
    layout->addWidget(m_mergeButton);
    rebuildRows();
}

void MergeDisplaysDialog::toggle(int index)
{
    std::vector<int> copy = m_selected;
    if (auto found = std::find(copy.begin(), copy.end(), index); found != copy.end()) {
        copy.erase(found);
    } else {
        copy.push_back(index);
    }
    m_selected = std::move(copy);
    rebuildRows();
}

void MergeDisplaysDialog::merge()
{
    if (!canMerge()) {
        return;
    }
    QVariantList list;
    for (int index : m_selected) {
        list << index;
    }
    finish(list);
}

bool MergeDisplaysDialog::warningShown() const { return !m_warning->isHidden(); }

std::vector<int> MergeDisplaysDialog::indicesOf(const QVariant& result)
{
    std::vector<int> out;
    for (const QVariant& v : result.toList()) {
        out.push_back(v.toInt());
    }
    return out;
}

void MergeDisplaysDialog::rebuildRows()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool on = std::find(m_selected.begin(), m_selected.end(), index) != m_selected.end();
        m_rows->addWidget(new MonitorRow(index, m_monitors[i], on, [this](int at) { toggle(at); }, this));
    }
    m_warning->setVisible(!canMerge());
    const QColor accent = kit::theme().color(kit::ColorToken::Accent);
    const QColor white = kit::theme().color(kit::ColorToken::TextPrimary);
    m_mergeButton->setCursor(canMerge() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_mergeButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
            .arg(hex(canMerge() ? accent : kit::palette::withOpacity(accent, 0.2)),
                 hex(canMerge() ? white : kit::palette::withOpacity(white, 0.4))));
    adjustSize();
}

void MergeDisplaysDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(kit::theme().color(kit::ColorToken::Card));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace app::workspace
