/*
 * Offers the ways a wallpaper can be spread over the monitors as a row of tappable options, with a
 * note for videos. The section decides in refresh() which options show and which are selected or
 * disabled, and passes that to each option through setState(). An option only draws its state,
 * runs its own tooltip and reports taps. A tap goes straight to the wallpaper service and leaves
 * the option's look alone, so a new selection appears with the next refresh(). Language changes
 * arrive at the section, which passes them on to the options.
 */
#include "workspace/panel/wallpaper_mode_section.h"

#include "kit/style/fonts.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/text_label.h"
#include "workspace/panel/panel_parts.h"
#include "workspace/wallpaper_mode_names.h"
#include "workspace/wallpaper_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace app::workspace {

namespace {

using services::LocalizedText;

const LocalizedText kTitle{"Wallpaper Mode", "Modo De Exibição", "Modo de Fondo"};
const LocalizedText kStretch{"Stretch", "Esticar", "Ajustado"};
const LocalizedText kDuplicate{"Duplicate", "Duplicar", "Duplicado"};
const LocalizedText kPerMonitor{"Per-Monitor", "Por Monitor", "Por Monitor"};
const LocalizedText kVideoNote{"Per-Monitor mode is not available for video wallpapers.",
                               "O modo Por Monitor não está disponível para vídeos.",
                               "El modo Por Monitor no está disponible para fondos de video."};
const LocalizedText kTooltip{"Duplicate and Per-Monitor modes require multiple monitors.",
                             "Os modos Duplicar e Por Monitor exigem múltiplos monitores.",
                             "Los modos Duplicado y Por Monitor requieren varios monitores."};

QString textOf(const LocalizedText& text)
{
    return services::AppLocalizations::current().text(text);
}

} // namespace

// The value is the mode string handed to the tap handler and compared in refresh(); the label is
// kept in all its languages so that retranslate() can pick again.
WallpaperModeOption::WallpaperModeOption(QString value, LocalizedText label, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_label(label), m_dimmer(new panel::Dimmer(this)),
      m_tooltipTimer(new QTimer(this))
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(6);
    layout->addStretch(1);
    m_marker = panel::glyph(QStringLiteral("lock"), 12, kit::ColorToken::TextSecondary, this);
    layout->addWidget(m_marker);
    m_text = new kit::TextLabel(textOf(m_label), kit::TextStyle{12, 400, 0, kit::ColorToken::TextPrimary}, this);
    layout->addWidget(m_text);
    layout->addStretch(1);
    // One shot per hover: entering starts the wait, and leaving before it ends cancels it.
    m_tooltipTimer->setSingleShot(true);
    m_tooltipTimer->setInterval(kTooltipDelayMs);
    connect(m_tooltipTimer, &QTimer::timeout, this, [this] {
        // The text is checked again when the timer fires, since setState() may have lifted the
        // need for several monitors during the wait.
        if (tooltipText().isEmpty()) {
            return;
        }
        m_tooltipShown = true;
        // The anchor is the middle of the lower edge, so an option 100 wide and 40 high uses the
        // local point (50, 40). Qt wants it in global coordinates.
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), tooltipText(), this);
    });
    // Gives the new option the unselected, enabled look until the first setState().
    applyLook();
}

// The flags are independent: needsSeveral controls only the tooltip and does not disable by
// itself, so the caller must pass disabled as well.
void WallpaperModeOption::setState(bool selected, bool disabled, bool needsSeveral)
{
    m_selected = selected;
    m_disabled = disabled;
    m_needsSeveral = needsSeveral;
    applyLook();
}

QString WallpaperModeOption::labelText() const
{
    return m_text->text();
}

// Looks the text up at each call, so the tooltip follows the language without any work in
// retranslate().
QString WallpaperModeOption::tooltipText() const
{
    return m_needsSeveral ? textOf(kTooltip) : QString();
}

double WallpaperModeOption::opacity() const
{
    return m_dimmer->opacity();
}

void WallpaperModeOption::retranslate()
{
    m_text->setText(textOf(m_label));
}

void WallpaperModeOption::applyLook()
{
    m_marker->setVisible(m_disabled);
    m_text->setTextStyle(kit::TextStyle{12, m_selected ? 600 : 400, 0, kit::ColorToken::TextPrimary});
    // A selected label uses the plain colour of its text style; any other is drawn in the same
    // colour at 60 % opacity. Clearing the override matters when an option becomes selected, or it
    // would stay faded.
    m_text->setColorOverride(m_selected ? std::nullopt
                                        : std::optional<QColor>(kit::palette::withOpacity(
                                              kit::theme().color(kit::ColorToken::TextPrimary), 0.6)));
    m_dimmer->setDimmed(m_disabled);
    setCursor(m_disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void WallpaperModeOption::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has moved off it, so
    // the rect check lets the user cancel a tap by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_disabled && m_onTap) {
        m_onTap(m_value);
        // Returning here keeps the event accepted. The base handler ignores it, which would pass a
        // handled tap on to the parent.
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WallpaperModeOption::enterEvent(QEnterEvent* event)
{
    if (!tooltipText().isEmpty()) {
        m_tooltipTimer->start();
    }
    QWidget::enterEvent(event);
}

// Stops a wait still running, then hides the tooltip only if this option showed it: QToolTip is
// shared by the whole application, and an unconditional hide could remove another widget's text.
void WallpaperModeOption::leaveEvent(QEvent* event)
{
    m_tooltipTimer->stop();
    if (m_tooltipShown) {
        m_tooltipShown = false;
        QToolTip::hideText();
    }
    QWidget::leaveEvent(event);
}

void WallpaperModeOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white = kit::theme().color(kit::ColorToken::TextPrimary);
    painter.setPen(
        QPen(m_selected ? kit::palette::withOpacity(white, 0.25) : kit::theme().color(kit::ColorToken::Border), 1));
    painter.setBrush(m_selected ? kit::palette::withOpacity(white, 0.12)
                                : kit::theme().color(kit::ColorToken::FieldFill));
    // The half-pixel inset centres the 1 px pen inside the widget. At 100 by 40 the outline runs
    // from 0.5 to 99.5 across and 0.5 to 39.5 down, so no edge is cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

WallpaperModeSection::WallpaperModeSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_title = panel::sectionTitle(textOf(kTitle), this);
    column->addWidget(m_title);

    m_note = new QWidget(this);
    m_note->setObjectName(QStringLiteral("videoNote"));
    m_note->setAttribute(Qt::WA_StyledBackground);
    const QColor amber = kit::theme().color(kit::ColorToken::Warning);
    // The object name in the selector keeps the box off the glyph and text inside, so it must
    // match the name set above. HexArgb is needed because the default colour name drops the alpha,
    // which would turn the faint tint solid.
    m_note->setStyleSheet(QStringLiteral("#videoNote { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(kit::palette::withOpacity(amber, 0.1).name(QColor::HexArgb),
                                   kit::palette::withOpacity(amber, 0.3).name(QColor::HexArgb)));
    auto* noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(10, 8, 10, 8);
    noteRow->setSpacing(8);
    noteRow->addWidget(panel::glyph(QStringLiteral("info_outline"), 14, kit::ColorToken::Warning, m_note), 0,
                       Qt::AlignTop);
    m_noteText = new kit::TextLabel(textOf(kVideoNote), kit::TextStyle{11, 500, 0, kit::ColorToken::Warning}, m_note);
    m_noteText->setWordWrap(true);
    noteRow->addWidget(m_noteText, 1);
    column->addWidget(m_note);

    auto* options = new QHBoxLayout();
    options->setSpacing(8);
    m_stretch = new WallpaperModeOption(modeString(WallpaperMode::Stretch), kStretch, this);
    m_duplicate = new WallpaperModeOption(modeString(WallpaperMode::Duplicate), kDuplicate, this);
    m_perMonitor = new WallpaperModeOption(modeString(WallpaperMode::PerMonitor), kPerMonitor, this);
    // This order is also the order on screen from left to right.
    for (WallpaperModeOption* option : {m_stretch, m_duplicate, m_perMonitor}) {
        options->addWidget(option);
        option->setOnTap([](const QString& value) { WallpaperService::instance().setModeAndApply(value); });
    }
    column->addLayout(options);
}

// Sorts the target into three cases: one monitor of several hides the section, the merged group
// gets Stretch alone, and the only monitor gets Duplicate and Per-Monitor.
void WallpaperModeSection::refresh(const PanelTarget& target)
{
    if (!target.merged && target.several) {
        hide();
        return;
    }
    const bool video = target.video();
    // Works out one option's state from its mode string; current is the string that counts as
    // selected.
    const auto rule = [&](WallpaperModeOption* option, const QString& current) {
        const QString& value = option->value();
        const WallpaperMode mode = modeOf(value);
        // Stretch never needs several monitors, so in the merged group it comes out enabled and
        // without a tooltip, for a video too.
        const bool needsSeveral =
            !target.several && (mode == WallpaperMode::Duplicate || mode == WallpaperMode::PerMonitor);
        const bool disabled = needsSeveral || (video && mode == WallpaperMode::PerMonitor);
        option->setState(current == value, disabled, needsSeveral);
    };
    if (target.merged) {
        // The merged group is always stretched over the desktop.
        rule(m_stretch, modeString(WallpaperMode::Stretch));
        m_stretch->show();
        m_duplicate->hide();
        m_perMonitor->hide();
        m_note->hide();
    } else {
        // Past the early return, an unmerged target means a single monitor, so both options below
        // come out disabled with the tooltip, video or not. Selection is a string comparison: if
        // the service's mode is neither of the two, neither is highlighted.
        const QString& mode = WallpaperService::instance().mode();
        rule(m_duplicate, mode);
        rule(m_perMonitor, mode);
        m_stretch->hide();
        m_duplicate->show();
        m_perMonitor->show();
        // Set at each refresh, because the merged branch hides the note and the target may switch
        // between a video and an image.
        m_note->setVisible(video);
    }
    show();
}

bool WallpaperModeSection::videoNoteShown() const
{
    // isHidden() reports the section's own choice. isVisible() would also be false while a parent
    // is not on screen.
    return !m_note->isHidden();
}

std::vector<WallpaperModeOption*> WallpaperModeSection::options() const
{
    std::vector<WallpaperModeOption*> out;
    for (WallpaperModeOption* option : {m_stretch, m_duplicate, m_perMonitor}) {
        if (!option->isHidden()) {
            out.push_back(option);
        }
    }
    return out;
}

void WallpaperModeSection::retranslate()
{
    m_title->setText(textOf(kTitle));
    m_noteText->setText(textOf(kVideoNote));
    // Includes the hidden options, since a later refresh() may show them without setting their
    // text.
    for (WallpaperModeOption* option : {m_stretch, m_duplicate, m_perMonitor}) {
        option->retranslate();
    }
}

void WallpaperModeSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace app::workspace
