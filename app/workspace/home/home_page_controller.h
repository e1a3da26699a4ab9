#pragma once

#include <QObject>

#include <optional>

namespace app::workspace {

// The home page's selected monitor; lives as long as the page, so the selection survives page switches.
class HomePageController : public QObject {
    Q_OBJECT
public:
    explicit HomePageController(QObject* parent = nullptr);

    [[nodiscard]] std::optional<int> selectedMonitor() const { return m_selected; }
    void setSelectedMonitor(std::optional<int> index);

    // The selection the map and the panel use: the selected index, else 0 when there is exactly one monitor. An
    // index the monitor list no longer holds counts as none.
    [[nodiscard]] std::optional<int> effectiveSelection() const;

    // A tap on a tile (or the panel's close with none).
    void selectMonitor(std::optional<int> index);
    // Run on every change of the wallpaper service.
    void onServiceChanged();

    // The selection while a group is merged: its smallest index, the monitor whose config the group took (and the
    // one the panel's per-monitor sections edit), also when monitor 0 is not a member.
    [[nodiscard]] static int mergedSelection();

signals:
    void selectionChanged();

private:
    std::optional<int> m_selected;
};

} // namespace app::workspace
