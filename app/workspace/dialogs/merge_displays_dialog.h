#pragma once

#include "kit/widgets/animation.h"
#include "kit/widgets/overlay_host.h"
#include "workspace/monitor_model.h"

#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

class MergeButton;

// Picks the monitors of the merged canvas. Ends with a QVariantList of the chosen indices in the order they were
// checked ("Merge"), or without a result (close button, barrier). The current group is preselected.
class MergeDisplaysDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    explicit MergeDisplaysDialog(std::vector<MonitorModel> monitors, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<int>& selected() const { return m_selected; }
    [[nodiscard]] bool canMerge() const { return m_selected.size() >= 2; }
    void toggle(int index);
    // Presses "Merge" (does nothing while fewer than two are selected).
    void merge();
    [[nodiscard]] QAbstractButton* mergeButton() const;
    // The monitor rows, in index order (kept for the dialog's life).
    [[nodiscard]] QList<QWidget*> rows() const;
    [[nodiscard]] bool warningShown() const;

    [[nodiscard]] static std::vector<int> indicesOf(const QVariant& result);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] bool isSelected(int index) const;
    void showSelection(kit::Transition transition);

    std::vector<MonitorModel> m_monitors;
    std::vector<int> m_selected;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_warning = nullptr;
    std::vector<QWidget*> m_rowWidgets;
    MergeButton* m_mergeButton = nullptr;
};

} // namespace app::workspace
