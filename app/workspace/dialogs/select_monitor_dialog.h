#pragma once

#include "kit/widgets/animation.h"
#include "kit/widgets/overlay_host.h"

#include <QString>

#include <optional>
#include <vector>

namespace app::workspace {

// One choice of the monitor picker.
struct MonitorOption {
    QString title;
    QString subtitle;
    bool isPrimary = false;
    int indexToReturn = 0;
    QString iconLabel;

    friend bool operator==(const MonitorOption&, const MonitorOption&) = default;
};

// The monitor picker: one row per choice (the merged group first when there is one, then each monitor outside it),
// and "Aplicar em todos os monitores". It ends with the chosen row's index, with -1 for all monitors, or without a
// result (close button, Escape, barrier). With fewer than two monitors, or a group of every monitor, it ends itself
// with -1 right after it is shown. Its texts exist in Portuguese only.
class SelectMonitorDialog : public kit::OverlayDialog {
    Q_OBJECT
public:
    // The card's width, unless the window it opens in is narrower (then it keeps 12 px from each edge).
    static constexpr int kWidth = 360;

    explicit SelectMonitorDialog(QWidget* parent = nullptr);

    // The choices as MonitorController holds the monitors now.
    [[nodiscard]] static std::vector<MonitorOption> options();

    [[nodiscard]] const std::vector<MonitorOption>& shownOptions() const { return m_options; }
    [[nodiscard]] std::optional<int> hoveredOption() const { return m_hovered; }
    // The row widget of option `position` (tests click it).
    [[nodiscard]] QWidget* optionRow(int position) const;
    [[nodiscard]] QWidget* allMonitorsLink() const { return m_allLink; }
    [[nodiscard]] QWidget* closeButton() const { return m_close; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setHovered(std::optional<int> position);
    void rebuildRows();
    [[nodiscard]] int fittedWidth() const;

    std::vector<MonitorOption> m_options;
    std::optional<int> m_hovered;
    QList<QWidget*> m_rows;
    QWidget* m_rowsBox = nullptr;
    QWidget* m_allLink = nullptr;
    QWidget* m_close = nullptr;
    QWidget* m_header = nullptr;
    bool m_checkedAfterShow = false;
};

} // namespace app::workspace
