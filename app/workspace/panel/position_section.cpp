/*
 * Lets the user shift the wallpaper by whole pixels on two axes and return it to the origin.
 * refresh() copies the target and its offsets into members, and those feed the labels, the
 * sliders, the dimming and the visibility of the reset button. In the other direction, a slider
 * callback joins its own new value with the stored offset of the other axis, because the target
 * takes both at once. Storing comes before applying throughout, and applying happens only at the
 * end of a drag or on reset.
 */
#include "workspace/panel/position_section.h"

#include "kit/style/fonts.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "services/settings/app_localizations.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/panel_slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace app::workspace {

namespace {

using services::LocalizedText;

const LocalizedText kTitle{"Position", "Posição", "Posición"};
const LocalizedText kReset{"Reset", "Resetar", "Restablecer"};

QString textOf(const LocalizedText& text)
{
    return services::AppLocalizations::current().text(text);
}

// Rounds halves away from zero, so 12.5 gives 13 and -12.5 gives -13; a plain cast would cut both
// toward zero.
int rounded(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

PositionSection::PositionSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    m_title = panel::sectionTitle(textOf(kTitle), this);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    m_reset = new panel::GlyphButton(
        QStringLiteral("refresh"), textOf(kReset), kit::ColorToken::Accent,
        [this] {
            // The copy stays unchanged even if storing leads to a refresh() that replaces m_target
            // before applyOffsets() runs.
            const PanelTarget target = m_target;
            // applyOffsets() takes no values, so the zeros have to be stored before it is called.
            target.storeOffsets(0, 0);
            target.applyOffsets();
        },
        this);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    titleRow->addWidget(m_reset);
    column->addLayout(titleRow);

    m_body = new QWidget(this);
    auto* rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // buildRow() fills the slider and label pointers, so both rows must exist before the callbacks
    // below are attached. Adding a row to this layout also makes m_body its parent.
    rows->addWidget(buildRow(QStringLiteral("swap_horiz"), m_sliderX, m_valueX));
    rows->addWidget(buildRow(QStringLiteral("swap_vert"), m_sliderY, m_valueY));
    column->addWidget(m_body);
    m_dimmer = new panel::Dimmer(this);

    // X takes y as it was at the last rebuild, and Y takes x.
    m_sliderX->setOnChanged([this](double v) {
        const PanelTarget target = m_target;
        // With m_y at -30, dragging X to 120 stores the pair (120, -30).
        target.storeOffsets(rounded(v), m_y);
    });
    m_sliderX->setOnChangeEnd([this](double v) {
        const PanelTarget target = m_target;
        // The final value is stored once more, so that what is applied is the position where the
        // drag ended, whether or not a change was reported just before.
        target.storeOffsets(rounded(v), m_y);
        target.applyOffsets();
    });
    m_sliderY->setOnChanged([this](double v) {
        const PanelTarget target = m_target;
        target.storeOffsets(m_x, rounded(v));
    });
    m_sliderY->setOnChangeEnd([this](double v) {
        const PanelTarget target = m_target;
        target.storeOffsets(m_x, rounded(v));
        target.applyOffsets();
    });
}

// Returns one axis row and hands its slider and value label back through the reference parameters,
// so the same code serves X and Y. The label starts at "0" and gets its real number from
// refresh().
QWidget* PositionSection::buildRow(const QString& glyphName, PanelSlider*& slider, kit::TextLabel*& value)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(panel::glyph(glyphName, 16, kit::ColorToken::TextSecondary, row));
    value = new kit::TextLabel(QStringLiteral("0"), kit::TextStyle{11, 500, 0, kit::ColorToken::TextPrimary}, row);
    value->setFont(panel::monoFont(11));
    value->setFixedWidth(28);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    // The step count equals the span, 500 - (-500) = 1000, which makes each step one pixel.
    slider = new PanelSlider(PanelTarget::kMinOffset, PanelTarget::kMaxOffset,
                             PanelTarget::kMaxOffset - PanelTarget::kMinOffset, row);
    layout->addWidget(slider, 1);
    return row;
}

void PositionSection::refresh(const PanelTarget& target)
{
    m_target = target;
    // A target without a wallpaper path leaves the offsets on display but makes the sliders inert
    // and dims the section.
    m_active = target.positionPath().has_value();
    m_x = target.offsetX();
    m_y = target.offsetY();
    m_valueX->setText(QString::number(m_x));
    m_valueY->setText(QString::number(m_y));
    m_sliderX->setValue(m_x);
    m_sliderY->setValue(m_y);
    m_sliderX->setInteractive(m_active);
    m_sliderY->setInteractive(m_active);
    // Reset shows only when there is something to undo: (0, 0) hides it, (0, 5) shows it, and an
    // inactive section hides it whatever the offsets are.
    m_reset->setVisible(m_active && (m_x != 0 || m_y != 0));
    m_dimmer->setDimmed(!m_active);
}

QString PositionSection::valueTextX() const
{
    return m_valueX->text();
}
QString PositionSection::valueTextY() const
{
    return m_valueY->text();
}
double PositionSection::opacity() const
{
    return m_dimmer->opacity();
}

// Only the title and the reset button hold words; the offset labels are bare numbers and need no
// update here.
void PositionSection::retranslate()
{
    m_title->setText(textOf(kTitle));
    m_reset->setText(textOf(kReset));
}

void PositionSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace app::workspace
