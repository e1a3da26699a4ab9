/*
 * Accepts files by drop or by picker, hands them to the controller and shows the resulting queue
 * as a strip of tiles. The tiles are not touched by the drop or pick code: the controller's
 * items() signal runs refresh(), which reuses tiles by item address, orders them and chooses
 * between prompt and strip. Drag events take a second path through m_hovering, which drives both
 * the prompt and the painted box. The drop listener is registered once, at construction or at a
 * later show, and removed in the destructor.
 */
#include "catalogue/creator/upload_drop_zone.h"

#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_texts.h"
#include "catalogue/creator/queued_file_tile.h"
#include "catalogue/creator/upload_drop_prompt.h"
#include "engine/api/plugins/file_drop.h"
#include "kit/style/palette.h"
#include "kit/style/theme.h"
#include "kit/widgets/smooth_scroll_area.h"
#include "kit/widgets/text_label.h"
#include "services/app/module_plugins.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app::catalogue {

using kit::palette::kGrey0F;
using kit::palette::kGrey1A;
using kit::palette::kGrey1F;
using kit::palette::kGrey52;

// Builds both pages before the first refresh(), which needs the prompt, the strip, the Add tile
// and the count label to exist. The signals are connected before that, so later changes of the
// queue arrive by themselves.
UploadDropZone::UploadDropZone(CreatorPageController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("UploadDropZone"));
    setFixedHeight(kHeight);
    connect(&m_hover, &kit::Animation::valueChanged, this, qOverload<>(&QWidget::update));

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_prompt = new UploadDropPrompt([this] { pickFiles(); });
    m_stack->addWidget(m_prompt);

    m_stripPage = new QWidget();
    auto* row = new QHBoxLayout(m_stripPage);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(24);
    m_scroll = new kit::SmoothScrollArea(kit::ScrollAxis::Horizontal);
    m_scroll->setObjectName(QStringLiteral("QueuedFileStrip"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Together with the transparent style this lets the box drawn by paintEvent() show through
    // behind the tiles.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->setFixedHeight(QueuedFileTile::kSize.height());
    m_stripContent = new QWidget();
    m_stripRow = new QHBoxLayout(m_stripContent);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(10);
    // The trailing stretch takes the spare width, so a few tiles stay packed at the left.
    m_stripRow->addStretch(1);
    m_scroll->setWidget(m_stripContent);
    row->addWidget(m_scroll, 1, Qt::AlignVCenter);

    auto* counts = new QVBoxLayout();
    counts->setSpacing(2);
    counts->addStretch(1);
    m_count = new kit::TextLabel(kit::TextStyle{32, 700, -0.5, kit::ColorToken::TextPrimary});
    m_count->setObjectName(QStringLiteral("QueueCount"));
    m_count->setAlignment(Qt::AlignRight);
    counts->addWidget(m_count);
    m_word = new kit::TextLabel(kit::TextStyle{13, 500, 0, kit::ColorToken::TextSecondary});
    m_word->setAlignment(Qt::AlignRight);
    counts->addWidget(m_word);
    counts->addSpacing(6);
    m_hint = new kit::TextLabel(kit::TextStyle{11, 400, 0, kit::ColorToken::TextTertiary});
    m_hint->setAlignment(Qt::AlignRight);
    counts->addWidget(m_hint);
    counts->addStretch(1);
    row->addLayout(counts);
    m_stack->addWidget(m_stripPage);

    m_addTile = new AddFilesTile([this] { pickFiles(); });
    m_stripRow->insertWidget(0, m_addTile);

    connect(&m_controller.items(), &kit::ObservableSignal::changed, this, &UploadDropZone::refresh);
    // One place turns the hover state into visuals: the prompt gets the plain flag, while m_hover
    // runs between 0 and 1 for the blend in paintEvent().
    connect(&m_hovering, &kit::ObservableSignal::changed, this, [this] {
        m_prompt->setHovering(m_hovering.value());
        m_hover.animateTo(m_hovering.value() ? 1.0 : 0.0, kit::durations::kHover);
    });
    retranslate();
    refresh();
    listenForDrops();
}

UploadDropZone::~UploadDropZone()
{
    // Without removal the facility would keep callbacks that point to a destroyed zone. Nothing is
    // removed if registration never succeeded.
    if (m_dropListener && m_drop) {
        m_drop->removeListener(*m_dropListener);
    }
}

void UploadDropZone::listenForDrops()
{
    // Called from the constructor and again at each show, so an existing registration must end the
    // call here or a drop would be handled twice.
    if (m_dropListener) {
        return;
    }
    auto* drop = services::facility<engine::FileDrop>();
    if (!drop) {
        return; // no host yet (or none at all); tried again when the zone is shown
    }
    // The zone removes its listener when it goes; the guard covers a facility that outlived the registry.
    m_drop = drop;
    // The callbacks hold a copy of this guard and test it before they use any member through the
    // captured this.
    const auto life = m_life.guard();
    m_dropListener = drop->addListener({
        [this, life](engine::FileDrop::Point p) {
            if (life)
                setHovering(containsViewPoint(p.x, p.y));
        },
        [this, life](engine::FileDrop::Point p) {
            if (life)
                setHovering(containsViewPoint(p.x, p.y));
        },
        [this, life] {
            if (life)
                setHovering(false);
        },
        [this, life](const std::vector<std::string>& paths, engine::FileDrop::Point p) {
            if (!life) {
                return;
            }
            // The hover state is cleared for a drop outside the zone too, because the drag is over
            // either way; only a drop inside passes its paths on.
            const bool inside = containsViewPoint(p.x, p.y);
            setHovering(false);
            if (!inside) {
                return;
            }
            QStringList dropped;
            for (const std::string& path : paths) {
                // fromStdString() reads the bytes as UTF-8, so names outside ASCII survive the
                // conversion.
                dropped.append(QString::fromStdString(path));
            }
            m_controller.addDroppedFiles(dropped);
        },
    });
}

bool UploadDropZone::containsViewPoint(double x, double y) const
{
    if (!isVisible()) {
        return false; // another page of the shell is in front
    }
    // The host's view fills the window the module draws into.
    const QPoint local = mapFrom(window(), QPointF(x, y).toPoint());
    // With the zone at (40, 100) in the window, the point (50, 150) becomes (10, 50) and is
    // inside; (50, 90) becomes (10, -10) and is not.
    return rect().contains(local);
}

void UploadDropZone::setHovering(bool hovering)
{
    m_hovering.set(hovering);
}

// Shared by the prompt's browse button and the Add tile, so both open the same picker.
void UploadDropZone::pickFiles()
{
    [[maybe_unused]] auto picking = m_controller.pickFiles();
}

QList<QueuedFileTile*> UploadDropZone::tiles() const
{
    QList<QueuedFileTile*> list;
    // Tiles destroyed since the last refresh() read as null here and are left out.
    for (const auto& tile : m_order) {
        if (tile) {
            list.append(tile);
        }
    }
    return list;
}

void UploadDropZone::refresh()
{
    const auto& queue = m_controller.items().value();
    QHash<const UploadItem*, QPointer<QueuedFileTile>> kept;
    QList<QPointer<QueuedFileTile>> order;
    for (const auto& item : queue) {
        QPointer<QueuedFileTile> tile = m_tiles.value(item.get());
        if (!tile) {
            // The tile holds its item weakly, so a tile that waits for deletion does not keep a
            // removed item alive.
            std::weak_ptr<UploadItem> weak = item;
            tile = new QueuedFileTile([this, weak] {
                const auto alive = weak.lock();
                const auto& current = m_controller.items().value();
                // The index is looked up at the time of the call, because it shifts as others
                // leave: an item queued at 3 sits at 2 once item 0 is gone. An expired item skips
                // the loop.
                for (std::size_t i = 0; alive && i < current.size(); ++i) {
                    if (current[i] == alive) {
                        m_controller.removeAt(static_cast<int>(i));
                        // Leave at once: current refers to the controller's own queue, which the
                        // removal changes.
                        return;
                    }
                }
            });
        }
        // Reused tiles are updated as well, since items are changed in place and keep their
        // address.
        tile->setItem(*item);
        kept.insert(item.get(), tile);
        order.append(tile);
    }
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        if (!kept.contains(it.key()) && it.value()) {
            // The tile is deleted only from the event loop; until then hiding keeps it out of
            // sight and out of the row's space.
            it.value()->deleteLater();
            it.value()->hide();
        }
    }
    m_tiles = kept;
    m_order = order;
    // Tiles in queue order, then the Add tile, then the stretch.
    for (int i = 0; i < order.size(); ++i) {
        // Each tile is taken out and put back at its queue index, which pushes retired tiles
        // behind. With A removed from A, B, Add, the row becomes B, A, Add here, and B, Add, A
        // after the Add tile is moved.
        m_stripRow->removeWidget(order[i]);
        m_stripRow->insertWidget(i, order[i]);
        order[i]->show();
    }
    m_stripRow->removeWidget(m_addTile);
    m_stripRow->insertWidget(static_cast<int>(order.size()), m_addTile);
    // The Add tile keeps its place in the row when hidden, so it returns there when there is room
    // again.
    m_addTile->setVisible(m_controller.canAddMore());

    m_stack->setCurrentWidget(queue.empty() ? static_cast<QWidget*>(m_prompt) : m_stripPage);
    m_count->setText(QStringLiteral("%1/%2").arg(queue.size()).arg(CreatorPageController::kMaxItems));
}

void UploadDropZone::retranslate()
{
    const auto texts = frame::viewLocalizations(this);
    m_word->setText(texts.text(creator_texts::kStripWord));
    m_hint->setText(texts.text(creator_texts::kStripHint));
}

void UploadDropZone::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Tries again for a zone that was built before the file-drop facility was registered; once
    // registered, this does nothing.
    listenForDrops();
}

void UploadDropZone::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void UploadDropZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One value from 0 (rest) to 1 (hover) drives fill, border colour and border width, so they
    // stay in step. Halfway the border is 1.25 wide.
    const double t = m_hover.value();
    const QColor fill = kit::mixColor(QColor::fromRgba(kGrey0F), QColor::fromRgba(kGrey1A), t);
    const QColor border = kit::mixColor(QColor::fromRgba(kGrey1F), QColor::fromRgba(kGrey52), t);
    const double width = kit::lerp(1.0, 1.5, t);
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    // The pen is centred on the outline, so half its width would fall outside the widget and be
    // cut off without this inset.
    const double inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
}

} // namespace app::catalogue
