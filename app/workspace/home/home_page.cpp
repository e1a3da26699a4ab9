/*
 * Builds the home page and keeps it in step with the monitor and wallpaper services. The
 * constructor creates the widgets once; refresh() then derives the visible view, the map's
 * selection, the merge bar and the side panel from the current state. Taps and buttons do not
 * touch the widgets directly: they change the controller or the services, whose signals lead back
 * to refresh(). Merging and unmerging are coroutines that store the new state first and then send
 * it to the desktop, so a failed send leaves the stored state in place.
 */
#include "workspace/home/home_page.h"

#include "kit/core/liveness.h"
#include "kit/style/fonts.h"
#include "kit/style/stock_style.h"
#include "kit/style/theme.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/progress_ring.h"
#include "kit/widgets/text_label.h"
#include "services/settings/app_localizations.h"
#include "services/settings/system_info.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "workspace/dialogs/merge_displays_dialog.h"
#include "workspace/home/display_layout_map.h"
#include "workspace/home/home_page_controller.h"
#include "workspace/monitor_controller.h"
#include "workspace/native_desktop_service.h"
#include "workspace/panel/monitor_panel.h"
#include "workspace/wallpaper_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace app::workspace {

namespace {

using services::LocalizedText;

// Here and in the texts below the order is English, Portuguese, Spanish.
const LocalizedText kTitle{"Home", "Início", "Inicio"};
const LocalizedText kSubtitle{"Manage your multi-monitor workspace and immersive visuals.",
                              "Gerencie seu espaço de trabalho multi-monitor e visuais imersivos.",
                              "Administre su espacio de trabajo de múltiples monitores e imágenes inmersivas."};
const LocalizedText kHint{"Click on a monitor to configure", "Clique em um monitor para configurar",
                          "Haga clic en un monitor para configurar"};
const LocalizedText kMerge{"Merge Displays", "Juntar Telas", "Fusionar Pantallas"};
const LocalizedText kUnmerge{"Unmerge", "Separar", "Separar"};
constexpr int kHintGap = 32;
constexpr int kMergeBarGap = 24;

// The language is looked up at the time of the call. A widget keeps the string it was given, so
// each text set this way has to be set again in retranslate().
QString localized(const QObject* context, const LocalizedText& text)
{
    Q_UNUSED(context);
    return services::AppLocalizations::current().text(text);
}

// A Material glyph as a button icon.
QIcon glyphIcon(const QString& name, const QColor& color, int px)
{
    // Twice the pixels at a device pixel ratio of 2: for px 16 the pixmap has 32 x 32 pixels, but
    // the painter still works in a 16 x 16 area and the glyph stays sharp on dense screens.
    QPixmap pixmap(px * 2, px * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it must be cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(kit::iconFont(px));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, px, px), Qt::AlignCenter, kit::materialIcon(name));
    // Painting ends before the icon takes the pixmap, so the icon gets a finished image.
    painter.end();
    return QIcon(pixmap);
}

// Names the group's monitors in ascending order, counted from 1: the indices {2, 0} give "Display
// 1 + Display 3". It sorts a copy, so the group keeps its own order.
QString groupText(const MergedDisplayConfig& group)
{
    std::vector<int> indices = group.monitorIndices;
    std::sort(indices.begin(), indices.end());
    QStringList parts;
    for (int index : indices) {
        parts << QStringLiteral("Display %1").arg(index + 1);
    }
    return parts.join(QStringLiteral(" + "));
}

} // namespace

// The widgets come first, then the connections, then the first refresh(). refresh() uses the map,
// the hint, the merge bar and the panel area without null checks, so a signal must not reach it
// before all of them exist.
HomePage::HomePage(QWidget* parent) : QWidget(parent), m_controller(new HomePageController(this)), m_panelWidth(0, this)
{
    // Until the monitors are known the page is one centred progress indicator; then the map, panel and footer.
    m_views = new QStackedLayout(this);
    m_waiting = new QWidget(this);
    m_waiting->setObjectName(QStringLiteral("HomeWaiting"));
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    waitingLayout->addWidget(new kit::ProgressRing(32, 3, kit::theme().color(kit::ColorToken::Accent), m_waiting), 0,
                             Qt::AlignCenter);
    m_views->addWidget(m_waiting);
    m_main = new QWidget(this);
    m_views->addWidget(m_main);
    auto* row = new QHBoxLayout(m_main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(m_main);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new frame::PageHeader({.title = localized(this, kTitle), .subtitle = localized(this, kSubtitle)}, content);
    column->addWidget(m_header);
    auto* centre = new QWidget(content);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(40, 40, 40, 40);
    centreLayout->setSpacing(0);
    // Starts without a tap handler or a selection; the refresh() at the end of the constructor
    // supplies both.
    m_map = new DisplayLayoutMap({}, std::nullopt, centre);
    centreLayout->addWidget(m_map);
    // The gaps above the hint and the merge bar belong to them: they go when those are hidden.
    m_hintHolder = new QWidget(centre);
    auto* hintLayout = new QVBoxLayout(m_hintHolder);
    hintLayout->setContentsMargins(0, kHintGap, 0, 0);
    m_hint = new kit::TextLabel(localized(this, kHint), kit::TextStyle{13, 400, 0, kit::ColorToken::TextSecondary},
                                m_hintHolder);
    m_hint->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(m_hint);
    centreLayout->addWidget(m_hintHolder);
    // This also sets the chip and the two buttons, which refresh() shows and hides.
    m_mergeBar = buildMergeBar();
    m_mergeBar->setParent(centre);
    // Replaces the zero margins buildMergeBar() gave the layout.
    m_mergeBar->layout()->setContentsMargins(0, kMergeBarGap, 0, 0);
    centreLayout->addWidget(m_mergeBar, 0, Qt::AlignHCenter);
    column->addWidget(centre);
    column->addStretch(1);
    leftLayout->addWidget(new frame::PageScrollBody(content, QMargins()), 1);

    auto* footer = new QWidget(left);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(40, 8, 40, 16);
    m_osName = new kit::TextLabel(QString(), kit::TextStyle{11, 400, 0, kit::ColorToken::TextTertiary}, footer);
    m_version = new kit::TextLabel(QString(), kit::TextStyle{11, 400, 0, kit::ColorToken::TextTertiary}, footer);
    footerLayout->addWidget(m_osName);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_version);
    leftLayout->addWidget(footer);
    row->addWidget(left, 1);

    m_panelArea = new QWidget(m_main);
    // The area starts closed; refresh() animates it open when there is something to show.
    m_panelArea->setFixedWidth(0);
    // Sends the area's resizes through eventFilter(), which fits the panel to the new height.
    m_panelArea->installEventFilter(this);
    row->addWidget(m_panelArea);
    // Adding 0.5 before the cast rounds to the nearest pixel: 174.6 becomes 175, where a bare cast
    // would give 174.
    connect(&m_panelWidth, &kit::Animation::valueChanged, this,
            [this](double w) { m_panelArea->setFixedWidth(static_cast<int>(w + 0.5)); });

    // A changed selection reaches the widgets through this connection, whoever set it.
    connect(m_controller, &HomePageController::selectionChanged, this, &HomePage::refresh);
    // For both services the controller is connected before refresh(). Qt calls slots in the order
    // of connection, so the controller has picked its selection by the time refresh() reads it.
    // With the order reversed, refresh() would first draw the page with the old selection.
    connect(&WallpaperService::instance(), &WallpaperService::changed, m_controller,
            &HomePageController::onServiceChanged);
    connect(&MonitorController::instance(), &MonitorController::changed, m_controller,
            &HomePageController::onServiceChanged);
    connect(&WallpaperService::instance(), &WallpaperService::changed, this, &HomePage::refresh);
    connect(&MonitorController::instance(), &MonitorController::changed, this, &HomePage::refresh);

    // Does nothing when start-up already ran it.
    WallpaperService::instance().initialize();
    // Not awaited: the footer labels stay empty until the information arrives.
    loadSystemInfo();
    // The services may already hold their monitors and send no signal now, so the first selection
    // is made by hand. refresh() still has to follow, because the controller emits nothing when
    // the selection stays the same.
    m_controller->onServiceChanged();
    refresh();
}

HomePage::~HomePage() = default;

// Creates the chip and both buttons together; refresh() later decides which of them show. The bar
// has no parent yet, the constructor gives it one.
QWidget* HomePage::buildMergeBar()
{
    auto* bar = new QWidget();
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_mergedChip = new QWidget(bar);
    // The style sheet set in refresh() selects the chip by this name; with another name it would
    // lose its background.
    m_mergedChip->setObjectName(QStringLiteral("mergedChip"));
    auto* chipLayout = new QHBoxLayout(m_mergedChip);
    chipLayout->setContentsMargins(14, 8, 14, 8);
    chipLayout->setSpacing(8);
    auto* chipIcon = new QLabel(kit::materialIcon(QStringLiteral("link")), m_mergedChip);
    chipIcon->setFont(kit::iconFont(16));
    m_mergedChipText =
        new kit::TextLabel(QString(), kit::TextStyle{13, 600, 0, kit::ColorToken::OnAccent}, m_mergedChip);
    chipLayout->addWidget(chipIcon);
    chipLayout->addWidget(m_mergedChipText);
    layout->addWidget(m_mergedChip);

    m_unmergeButton = kit::makeOutlinedButton(localized(this, kUnmerge));
    m_unmergeButton->setFixedHeight(36);
    m_unmergeButton->setCursor(Qt::PointingHandCursor);
    // The task is dropped here, so unmergeDisplays() catches the send's exceptions itself.
    connect(m_unmergeButton, &QPushButton::clicked, this, [this] { unmergeDisplays(); });
    layout->addWidget(m_unmergeButton);

    const QColor buttonText = kit::theme().color(kit::ColorToken::TextSecondary);
    m_mergeButton = kit::makeOutlinedButton(localized(this, kMerge));
    m_mergeButton->setObjectName(QStringLiteral("MergeDisplaysButton"));
    m_mergeButton->setIcon(glyphIcon(QStringLiteral("call_merge"), buttonText, 16));
    m_mergeButton->setFixedHeight(36);
    m_mergeButton->setCursor(Qt::PointingHandCursor);
    connect(m_mergeButton, &QPushButton::clicked, this, [this] { mergeDisplays(); });
    layout->addWidget(m_mergeButton);
    return bar;
}

// With a single monitor or a merged group the area is open even when nothing is selected. With
// several separate monitors it opens only for a selection.
bool HomePage::panelOpen() const
{
    const auto& monitors = MonitorController::instance();
    return m_controller->selectedMonitor().has_value() || monitors.monitorCount() == 1 || monitors.hasMergedGroup();
}

QString HomePage::panelKey() const
{
    return m_panelKey;
}

QWidget* HomePage::hint() const
{
    return m_hint;
}

QWidget* HomePage::mergeButton() const
{
    return m_mergeButton;
}

QWidget* HomePage::unmergeButton() const
{
    return m_unmergeButton;
}

// Works from the current state alone, not from what changed, so any signal may call it and
// repeated calls do no harm to a panel in use: as long as its key stays the same, the panel is
// kept and only gets new inputs.
void HomePage::refresh()
{
    const auto& monitors = MonitorController::instance();
    const int count = monitors.monitorCount();
    const bool multi = count >= 2;
    const bool merged = monitors.hasMergedGroup();
    // With no monitors the rest still runs on the hidden main view; the key then comes out empty
    // and the function returns before it indexes the monitor list.
    m_views->setCurrentWidget(count == 0 ? m_waiting : m_main);

    // Stays empty for a single monitor or a merged group, which makes the tiles untappable.
    std::function<void(int)> onSelect;
    if (multi && !merged) {
        onSelect = [this](int index) { selectMonitor(index); };
    }
    // The effective selection also marks the only monitor when none was chosen.
    m_map->setSelection(onSelect, m_controller->effectiveSelection());
    // The hint shows only while a tap would work and nothing is selected yet.
    m_hintHolder->setVisible(multi && !merged && !m_controller->selectedMonitor());
    m_mergeBar->setVisible(multi);
    m_mergedChip->setVisible(merged);
    m_unmergeButton->setVisible(merged);
    m_mergeButton->setVisible(!merged);
    // The group is dereferenced only inside this check. The colours are read from the theme on
    // each pass, and the QLabel rule also colours the link glyph, which is a plain QLabel.
    if (merged) {
        m_mergedChipText->setText(groupText(*monitors.mergedGroup()));
        m_mergedChip->setStyleSheet(
            QStringLiteral("#mergedChip { background: %1; border-radius: 8px; } QLabel { color: %2; }")
                .arg(kit::theme().color(kit::ColorToken::Accent).name(),
                     kit::theme().color(kit::ColorToken::OnAccent).name()));
    }

    const bool open = panelOpen();
    const double target = open ? kPanelWidth : 0;
    // Nothing starts when the width is already at its target, so refreshes of a page at rest cause
    // no movement.
    if (m_panelWidth.value() != target) {
        m_panelWidth.animateTo(target, kit::durations::kStandard, kit::curves::standard());
    }
    const std::optional<int> effective = m_controller->effectiveSelection();
    // The key tells which panel belongs in the area: index 1 gives "monitor_1", while a merged
    // group has one key whatever its index. An open area still gets an empty key when the selected
    // index is out of range.
    const QString key = !(open && effective) ? QString()
        : merged                             ? QStringLiteral("merged")
                                             : QStringLiteral("monitor_%1").arg(*effective);
    if (key != m_panelKey) {
        m_panelKey = key;
        // Its own button may be what runs this (close, unmerge): it goes once the event is done. Hiding it ends a
        // drag in it, which may notify and run this again: the page already holds the new key by then.
        if (MonitorPanel* old = std::exchange(m_panel, nullptr)) {
            old->hide();
            // Takes the old panel out of the area at once, although its deletion waits for the
            // event loop.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    if (key.isEmpty()) {
        return;
    }
    // A non-empty key means that effective is set, and effectiveSelection() has checked it against
    // the monitor count, so it can index the list.
    MonitorPanel::Inputs inputs{.monitor = monitors.monitors()[static_cast<size_t>(*effective)],
                                .index = *effective,
                                .showClose = multi && !merged,
                                .merged = merged,
                                .mergedGroup = monitors.mergedGroup(),
                                .monitors = monitors.monitors(),
                                .onClose = [this] { selectMonitor(std::nullopt); },
                                .onUnmerge = [this] { unmergeDisplays(); }};
    // Set when the key did not change, and also when a nested run during hide() has already built
    // the new panel. Either way an update is enough and no second panel is made.
    if (m_panel) {
        m_panel->setInputs(std::move(inputs));
        return;
    }
    // The panel keeps its full width and is clipped while the area is narrower.
    m_panel = new MonitorPanel(std::move(inputs), m_panelArea);
    m_panel->setObjectName(key);
    // The area has no layout, so the panel is placed by hand, here and in eventFilter().
    m_panel->setGeometry(0, 0, kPanelWidth, m_panelArea->height());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_panel->show();
}

// Runs on each step of the width animation too. The panel keeps its width of 350 and follows only
// the area's height; the event itself is passed on.
bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panelArea && event->type() == QEvent::Resize && m_panel) {
        m_panel->setGeometry(0, 0, kPanelWidth, m_panelArea->height());
    }
    return QWidget::eventFilter(watched, event);
}

// The controller treats the already selected index as a request to clear it. The page follows
// through selectionChanged.
void HomePage::selectMonitor(std::optional<int> index)
{
    m_controller->selectMonitor(index);
}

// Asks for the monitors to merge, stores the group, selects it and sends it to the desktop. It
// ends early when the dialog is dismissed or fewer than two monitors are chosen.
QCoro::Task<> HomePage::mergeDisplays()
{
    // A copy, because the service's list may change while the dialog is open.
    const auto monitors = MonitorController::instance().monitors();
    if (monitors.size() < 2) {
        co_return;
    }
    // The page can be destroyed while the dialog is awaited. The guard must exist before the wait
    // and be checked before any member is used after it.
    kit::LivenessGuard guard(this);
    const std::optional<QVariant> result = co_await kit::OverlayHost::of(this).showDialog(
        new MergeDisplaysDialog(monitors), {.barrierDismissible = true, .barrierColor = QColor(0, 0, 0, 0x8A)});
    if (!guard || !result) {
        co_return;
    }
    const std::vector<int> indices = MergeDisplaysDialog::indicesOf(*result);
    if (indices.size() < 2) {
        co_return;
    }
    auto& ws = WallpaperService::instance();
    ws.merge(indices);
    // The merge has to come first: mergedSelection() reads the stored group and returns 0 without
    // one. Setting the selection here also covers a monitor chosen earlier, which
    // onServiceChanged() would leave in place.
    m_controller->setSelectedMonitor(HomePageController::mergedSelection());
    const QString path = ws.currentPath().value_or(QString());
    // Without a current wallpaper the group is stored but nothing is sent.
    if (path.isEmpty()) {
        co_return;
    }
    try {
        // No member is used after this wait, so the guard needs no second check.
        co_await ws.sendMergedGroup(true);
    } catch (const std::exception&) {
        // Logged by the channel client; the merged state stays as stored.
    }
}

// Splits the group and sends the separate monitors' wallpapers. All use of the page's members
// comes before the first wait, so no liveness guard is needed.
QCoro::Task<> HomePage::unmergeDisplays()
{
    auto& ws = WallpaperService::instance();
    ws.unmerge();
    m_controller->setSelectedMonitor(std::nullopt);
    auto& desktop = NativeDesktopService::instance();
    try {
        // Stored configs without a wallpaper stay out of the layout: the host would clear those monitors.
        std::vector<MonitorConfig> layout = ws.sendableConfigs();
        // With two or more monitors and at least one sendable config, the layout is sent and the
        // function ends. With an empty layout, or a single monitor, the current wallpaper is sent
        // instead, if there is one.
        if (MonitorController::instance().monitorCount() >= 2 && !layout.empty()) {
            co_await desktop.applyPerMonitorLayout(std::move(layout));
            co_return;
        }
        const QString path = ws.currentPath().value_or(QString());
        if (path.isEmpty()) {
            co_return;
        }
        if (ws.isVideo()) {
            co_await desktop.setVideoWallpaper(path, ws.mode());
        } else {
            co_await desktop.setWallpaper(path, ws.mode());
        }
    } catch (const std::exception&) {
        // Logged by the channel client; the unmerged state is stored.
    }
}

QCoro::Task<> HomePage::loadSystemInfo()
{
    kit::LivenessGuard guard(this);
    const services::SystemInfo info = co_await services::getSystemInfo();
    // The page may have been closed during the wait, and its labels with it.
    if (!guard) {
        co_return;
    }
    m_osName->setText(info.operatingSystem);
    m_version->setText(info.appVersion);
}

// Repeats the texts that were fixed when the widgets were built.
void HomePage::retranslate()
{
    m_header->setTitle(localized(this, kTitle));
    m_header->setSubtitle(localized(this, kSubtitle));
    m_hint->setText(localized(this, kHint));
    m_mergeButton->setText(localized(this, kMerge));
    m_unmergeButton->setText(localized(this, kUnmerge));
}

void HomePage::changeEvent(QEvent* event)
{
    // Qt sends this event when the installed translators change; the base class still gets it
    // afterwards.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace app::workspace
