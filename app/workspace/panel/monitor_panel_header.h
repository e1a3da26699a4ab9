#pragma once

#include "workspace/merged_display_config.h"
#include "workspace/monitor_model.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

namespace panel {
class GlyphButton;
}

// The top of the monitor panel: "Merged Display" with the group's size and Unmerge, or "Monitor Details" with the
// monitor's number, size and primary mark and, with several monitors and no group, a close button.
class MonitorPanelHeader : public QWidget {
    Q_OBJECT
public:
    struct Content {
        MonitorModel monitor;
        int index = 0;
        bool showClose = false;
        bool merged = false;
        std::optional<MergedDisplayConfig> mergedGroup;
        std::vector<MonitorModel> monitors;
    };

    MonitorPanelHeader(std::function<void()> onClose, std::function<void()> onUnmerge, QWidget* parent = nullptr);

    void setContent(const Content& content);

    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString lineText() const;
    [[nodiscard]] QPushButton* closeButton() const { return m_close; }
    [[nodiscard]] panel::GlyphButton* unmergeButton() const { return m_unmerge; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply();

    Content m_content;
    QLabel* m_glyph = nullptr;
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_line = nullptr;
    QPushButton* m_close = nullptr;
    panel::GlyphButton* m_unmerge = nullptr;
};

} // namespace app::workspace
