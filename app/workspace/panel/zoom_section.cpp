/*
 * Lets the user scale the wallpaper with two step buttons, a slider and a percentage that doubles
 * as a reset. refresh() caches the target's zoom, and the slider position, button states and
 * percentage all derive from that one number. User actions go to a copy of the target and leave
 * the cached zoom alone, so the next button step starts from what the last refresh() brought. A
 * short animation shifts the percentage between two text colours as the zoom leaves or returns to
 * 100 %.
 */
#include "workspace/panel/zoom_section.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/panel/panel_slider.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace app::workspace {

namespace {

// The title is a fixed string with no translations, which is why this section has no language
// handling.
const QString kTitle = QStringLiteral("ZOOM");
constexpr auto kEmphasisDuration = std::chrono::milliseconds(120);

} // namespace

ZoomSection::ZoomSection(QWidget* parent) : QWidget(parent), m_emphasis(0.0, this)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(panel::sectionTitle(kTitle, this));

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    m_minus = makeStepButton(QStringLiteral("remove"));
    connect(m_minus, &QPushButton::clicked, this, [this] {
        const PanelTarget target = m_target;
        // Floating-point subtraction may leave a value just off a tenth, and a step may pass the
        // limit; stepZoom() clamps and rounds, so the raw difference can be passed as it is.
        target.stepZoom(m_zoom - 0.1);
    });
    row->addWidget(m_minus);
    // The range of 2.5 over 25 steps gives 0.1 per step, the same amount as the buttons.
    m_slider = new PanelSlider(PanelTarget::kMinZoom, PanelTarget::kMaxZoom, 25, this);
    m_slider->setOnChanged([this](double v) {
        const PanelTarget target = m_target;
        target.storeZoom(v);
    });
    // Passes the final value itself, as applyZoom() takes the zoom as an argument.
    m_slider->setOnChangeEnd([this](double v) {
        const PanelTarget target = m_target;
        target.applyZoom(v);
    });
    row->addWidget(m_slider, 1);
    m_plus = makeStepButton(QStringLiteral("add"));
    connect(m_plus, &QPushButton::clicked, this, [this] {
        const PanelTarget target = m_target;
        target.stepZoom(m_zoom + 0.1);
    });
    row->addWidget(m_plus);

    m_percentBox = new panel::TapBox(
        [this] {
            // As in the other handlers, the copy keeps the target intact if the call brings a
            // refresh() with it.
            const PanelTarget target = m_target;
            target.resetZoom();
        },
        this);
    auto* percentLayout = new QHBoxLayout(m_percentBox);
    percentLayout->setContentsMargins(4, 0, 0, 0);
    m_percent = new kit::TextLabel(QStringLiteral("100%"), kit::TextStyle{11, 600, 0, kit::ColorToken::TextSecondary},
                                   m_percentBox);
    m_percent->setFont(panel::monoFont(11));
    m_percent->setMinimumWidth(38);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentLayout->addWidget(m_percent);
    row->addWidget(m_percentBox);
    column->addLayout(row);

    // Repaints the percentage on every animation step; without this the colour would change only
    // at a refresh().
    connect(&m_emphasis, &kit::Animation::valueChanged, this, [this] { applyPercentColour(); });
}

// The glyph is the button's text, so it needs the icon font. The colours are written into the
// style sheet once, when the button is made, with a separate rule for the disabled state that
// refresh() sets at the limits.
QPushButton* ZoomSection::makeStepButton(const QString& glyphName)
{
    auto* button = new QPushButton(kit::materialIcon(glyphName), this);
    button->setFixedSize(26, 26);
    button->setFont(kit::iconFont(16));
    const auto& theme = kit::theme();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 6px; color: %3; }"
                       "QPushButton:disabled { color: %4; border-color: %5; }")
            .arg(theme.color(kit::ColorToken::FieldFill).name(), theme.color(kit::ColorToken::Outline).name(),
                 theme.color(kit::ColorToken::TextPrimary).name(), theme.color(kit::ColorToken::TextTertiary).name(),
                 theme.color(kit::ColorToken::Border).name()));
    return button;
}

void ZoomSection::refresh(const PanelTarget& target)
{
    m_target = target;
    m_zoom = target.zoom();
    m_slider->setValue(m_zoom);
    // The comparisons are strict, so minus is off at exactly 0.5 and plus at exactly 3.0, while
    // both work in between.
    m_minus->setEnabled(m_zoom > PanelTarget::kMinZoom);
    m_plus->setEnabled(m_zoom < PanelTarget::kMaxZoom);
    m_minus->setCursor(m_minus->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_plus->setCursor(m_plus->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Rounding guards against binary fractions: 2.3 * 100 comes out just under 230, and cutting it
    // off would show 229%.
    m_percent->setText(QStringLiteral("%1%").arg(std::lround(m_zoom * 100)));
    // Exactly 1.0 moves the emphasis to 0 and any other zoom moves it to 1, so going from 110 % to
    // 120 % keeps the same goal.
    m_emphasis.animateTo(m_zoom != 1.0 ? 1.0 : 0.0, kEmphasisDuration, kit::curves::standard());
    // Sets the colour at once as well, which covers a refresh where the emphasis does not move,
    // such as a first one at 100 %.
    applyPercentColour();
}

QString ZoomSection::percentText() const
{
    return m_percent->text();
}

// Blends from the secondary to the primary text colour by the emphasis, reading the theme anew at
// each call.
void ZoomSection::applyPercentColour()
{
    const auto& theme = kit::theme();
    m_percent->setColorOverride(kit::mixColor(theme.color(kit::ColorToken::TextSecondary),
                                              theme.color(kit::ColorToken::TextPrimary), m_emphasis.value()));
}

} // namespace app::workspace
