/*
 * Builds a row of icon buttons behind the application icon and turns presses on the free part of
 * the bar into a window move. Minimise, close and move go to the engine's window facility, looked
 * up at the moment of use, while expand is the caller's callback. The settings button and the rest
 * of the window share one menu flag: a click only flips it, and the flag's signal then colours the
 * button.
 */
#include "mini/mini_title_bar.h"

#include "engine/api/plugins/window_control.h"
#include "kit/core/assets.h"
#include "mini/mini_hover_controls.h"
#include "mini/mini_texts.h"
#include "services/app/module_plugins.h"
#include "ui/view_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace app::catalogue {

namespace {
constexpr int kIconSize = 36;

// Asked for anew at each use and never stored; the callers test the result for null and do nothing
// without a facility.
engine::WindowControl* windowControl()
{
    return services::facility<engine::WindowControl>();
}
} // namespace

MiniTitleBar::MiniTitleBar(kit::Observable<bool>& menuOpen, std::function<void()> expand, QWidget* parent)
    : QWidget(parent), m_menuOpen(menuOpen)
{
    setObjectName(QStringLiteral("MiniTitleBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    auto* icon = new QLabel(this);
    icon->setFixedSize(kIconSize, kIconSize);
    const QPixmap pixmap = kit::appIconPixmap();
    if (!pixmap.isNull()) {
        // The pixmap is scaled in device pixels and then marked with the ratio: at a ratio of 2 it
        // is fitted into 72 x 72 pixels and drawn as 36 x 36. Without the mark it would be laid
        // out at twice the size.
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled =
            pixmap.scaled(QSize(kIconSize, kIconSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        icon->setPixmap(scaled);
    }
    // Presses on the icon fall through to the bar, so the window can be dragged by it too.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_expand = new HoverIconButton(QString::fromLatin1(mini_texts::kExpandGlyph), QString(), std::move(expand), true,
                                   false, this);
    // The click reads the flag through a reference, so the observable must outlive the bar. The
    // button's active state is not set here but by the connection below.
    m_settings = new HoverIconButton(
        QString::fromLatin1(mini_texts::kSettingsGlyph), QString(), [this] { m_menuOpen.set(!m_menuOpen.value()); },
        m_menuOpen.value(), false, this);
    m_minimize = new HoverIconButton(
        QString::fromLatin1(mini_texts::kMinimizeGlyph), QString(),
        [] {
            if (auto* control = windowControl()) {
                control->minimize();
            }
        },
        false, false, this);
    m_close = new HoverIconButton(
        QString::fromLatin1(mini_texts::kCloseGlyph), QString(),
        [] {
            // The host only hides the window; mini mode stays on.
            if (auto* control = windowControl()) {
                control->close();
            }
        },
        false, true, this);
    row->addWidget(m_expand, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    m_settings->setObjectName(QStringLiteral("MiniSettingsButton"));
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(m_minimize, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    // Follows the flag whoever changes it, so the accent also goes when the menu is closed from
    // elsewhere.
    connect(&m_menuOpen, &kit::ObservableSignal::changed, this, [this] { m_settings->setActive(m_menuOpen.value()); });
    // The buttons were made with empty tooltips; this fills them, and must come after all four
    // exist.
    retranslate();
}

void MiniTitleBar::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_expand->setTooltipText(texts.text(mini_texts::kExpand));
    m_settings->setTooltipText(texts.text(mini_texts::kSettings));
    m_minimize->setTooltipText(texts.text(mini_texts::kMinimize));
    m_close->setTooltipText(texts.text(mini_texts::kClose));
}

void MiniTitleBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void MiniTitleBar::mousePressEvent(QMouseEvent* event)
{
    // Only arms the drag. Nothing moves yet, so a plain click on the bar leaves the window where
    // it is.
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->position().toPoint();
        m_dragArmed = true;
    }
    event->accept();
}

void MiniTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // The move starts once the pointer travels; the facility skips it while the window is full screen.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the call, so one press starts at most one move, even if the release
        // never reaches this widget. With a drag distance of 10, a travel of 6 across and 4 down
        // is enough to get here.
        m_dragArmed = false;
        if (auto* control = windowControl()) {
            control->startDragging();
        }
    }
    event->accept();
}

void MiniTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    event->accept();
}

} // namespace app::catalogue
