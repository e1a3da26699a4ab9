#pragma once

#include "kit/core/liveness.h"
#include "kit/core/observable.h"
#include "kit/widgets/animation.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QStackedLayout;

namespace engine {
class FileDrop;
}

namespace app::kit {
class SmoothScrollArea;
class TextLabel;
} // namespace app::kit

namespace app::catalogue {

class AddFilesTile;
class CreatorPageController;
class QueuedFileTile;
class UploadDropPrompt;
struct UploadItem;

// The creator panel's drop target, 200 high across the page: a rounded box whose fill and border brighten while
// files are dragged over it (200 ms). An empty queue shows the prompt; otherwise the strip of queued files (and
// the "Add" tile while there is room) with the count n/100 on the right. Drops come from the host's file-drop
// facility; the paths of a drop inside the zone go to the controller, which keeps the supported files up to the
// queue's room.
class UploadDropZone : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 200;

    explicit UploadDropZone(CreatorPageController& controller, QWidget* parent = nullptr);
    ~UploadDropZone() override;

    // True while files are dragged over the zone.
    [[nodiscard]] const kit::Observable<bool>& hovering() const { return m_hovering; }
    [[nodiscard]] UploadDropPrompt* prompt() const { return m_prompt; }
    [[nodiscard]] QWidget* strip() const { return m_stripPage; }
    [[nodiscard]] kit::SmoothScrollArea* stripScroll() const { return m_scroll; }
    // The strip's tiles in queue order.
    [[nodiscard]] QList<QueuedFileTile*> tiles() const;
    [[nodiscard]] AddFilesTile* addTile() const { return m_addTile; }
    [[nodiscard]] kit::TextLabel* countLabel() const { return m_count; }
    [[nodiscard]] kit::TextLabel* filesWord() const { return m_word; }
    [[nodiscard]] kit::TextLabel* hint() const { return m_hint; }
    // Whether a point of the host's view (logical pixels) is inside the zone.
    [[nodiscard]] bool containsViewPoint(double x, double y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void listenForDrops();
    void setHovering(bool hovering);
    void refresh();
    void retranslate();
    void pickFiles();

    CreatorPageController& m_controller;
    kit::Observable<bool> m_hovering{false};
    kit::Animation m_hover{0.0};
    engine::FileDrop* m_drop = nullptr;
    std::optional<int> m_dropListener;
    kit::LivenessToken m_life;
    QStackedLayout* m_stack = nullptr;
    UploadDropPrompt* m_prompt = nullptr;
    QWidget* m_stripPage = nullptr;
    kit::SmoothScrollArea* m_scroll = nullptr;
    QWidget* m_stripContent = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    QHash<const UploadItem*, QPointer<QueuedFileTile>> m_tiles;
    QList<QPointer<QueuedFileTile>> m_order;
    AddFilesTile* m_addTile = nullptr;
    kit::TextLabel* m_count = nullptr;
    kit::TextLabel* m_word = nullptr;
    kit::TextLabel* m_hint = nullptr;
};

} // namespace app::catalogue
