#pragma once

#include "services/settings/app_localizations.h"
#include "workspace/panel/panel_target.h"

#include <QWidget>

class QTimer;

namespace app::kit {
class TextLabel;
}

namespace app::workspace {

namespace panel {
class Dimmer;
}

// One choice of the mode section. A disabled option is at 35 % with a marker glyph and ignores taps; one that needs
// several monitors carries the tooltip, shown after the pointer rests 300 ms.
class WallpaperModeOption : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTooltipDelayMs = 300;

    WallpaperModeOption(QString value, services::LocalizedText label, QWidget* parent = nullptr);

    void setState(bool selected, bool disabled, bool needsSeveral);
    [[nodiscard]] const QString& value() const { return m_value; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isDisabled() const { return m_disabled; }
    [[nodiscard]] QString labelText() const;
    // The tooltip the option carries (empty: none) and whether it is on screen now.
    [[nodiscard]] QString tooltipText() const;
    [[nodiscard]] bool tooltipShown() const { return m_tooltipShown; }
    [[nodiscard]] double opacity() const;
    void setOnTap(std::function<void(const QString&)> onTap) { m_onTap = std::move(onTap); }
    void retranslate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QString m_value;
    services::LocalizedText m_label;
    kit::TextLabel* m_text = nullptr;
    QWidget* m_marker = nullptr;
    panel::Dimmer* m_dimmer = nullptr;
    QTimer* m_tooltipTimer = nullptr;
    bool m_selected = false;
    bool m_disabled = false;
    bool m_needsSeveral = false;
    bool m_tooltipShown = false;
    std::function<void(const QString&)> m_onTap;
};

// "Wallpaper Mode": the one "Stretch" option of the merged group, or "Duplicate" and "Per-Monitor" for the only
// monitor (both disabled there) with a note above them for a video; hidden for a monitor of several.
class WallpaperModeSection : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperModeSection(QWidget* parent = nullptr);

    void refresh(const PanelTarget& target);

    [[nodiscard]] bool videoNoteShown() const;
    // The options on show, in order.
    [[nodiscard]] std::vector<WallpaperModeOption*> options() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    kit::TextLabel* m_title = nullptr;
    QWidget* m_note = nullptr;
    kit::TextLabel* m_noteText = nullptr;
    WallpaperModeOption* m_stretch = nullptr;
    WallpaperModeOption* m_duplicate = nullptr;
    WallpaperModeOption* m_perMonitor = nullptr;
};

} // namespace app::workspace
