#pragma once

#include "kit/widgets/animation.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace app::frame {
class PageHeader;
}
namespace app::kit {
class TextLabel;
}

namespace app::workspace {

class DisplayLayoutMap;
class HomePageController;
class MonitorPanel;

// Page 0 of the shell: the map of the monitors, the merge bar and, at the right, the area of the monitor panel.
class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 350; // MonitorPanel::kWidth

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    [[nodiscard]] HomePageController& controller() const { return *m_controller; }
    [[nodiscard]] DisplayLayoutMap* map() const { return m_map; }
    [[nodiscard]] bool panelOpen() const;
    // "merged", "monitor_<i>", or empty when the panel area holds nothing.
    [[nodiscard]] QString panelKey() const;
    [[nodiscard]] QWidget* panelArea() const { return m_panelArea; }
    // The hint under the map, the merge bar, and the lone progress indicator shown while no monitor is known.
    [[nodiscard]] QWidget* hint() const;
    [[nodiscard]] QWidget* mergeBar() const { return m_mergeBar; }
    [[nodiscard]] QWidget* waitingView() const { return m_waiting; }
    [[nodiscard]] QWidget* mergeButton() const;
    [[nodiscard]] QWidget* unmergeButton() const;
    [[nodiscard]] QWidget* mergedChip() const { return m_mergedChip; }

    void selectMonitor(std::optional<int> index);
    QCoro::Task<> mergeDisplays();
    QCoro::Task<> unmergeDisplays();

    // The panel on show (none while the area is empty).
    [[nodiscard]] MonitorPanel* panel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void retranslate();
    QWidget* buildMergeBar();
    QCoro::Task<> loadSystemInfo();

    HomePageController* m_controller = nullptr;
    QStackedLayout* m_views = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_main = nullptr;
    frame::PageHeader* m_header = nullptr;
    DisplayLayoutMap* m_map = nullptr;
    QWidget* m_hintHolder = nullptr;
    kit::TextLabel* m_hint = nullptr;
    QWidget* m_mergeBar = nullptr;
    QWidget* m_mergedChip = nullptr;
    kit::TextLabel* m_mergedChipText = nullptr;
    QPushButton* m_unmergeButton = nullptr;
    QPushButton* m_mergeButton = nullptr;
    kit::TextLabel* m_osName = nullptr;
    kit::TextLabel* m_version = nullptr;
    QWidget* m_panelArea = nullptr;
    MonitorPanel* m_panel = nullptr;
    QString m_panelKey;
    kit::Animation m_panelWidth;
};

} // namespace app::workspace
