#pragma once

#include <QWidget>

class QComboBox;

namespace app::kit {
class TextLabel;
}

namespace app::frame {

class AccentColorTile;
class PageHeader;
class PageScrollBody;
class SettingsSectionLabel;
class SettingsSliderTile;
class SettingsSwitchTile;

// Page 6 of the shell: the user's preferences of SettingsController, each changed through its setter and in
// effect at once. It keeps no state: every change of the controller is shown again on the same widgets, and a
// language change re-applies every text.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // The accent colours offered, in order.
    static const QRgb kAccentColors[3];

    explicit SettingsPage(QWidget* parent = nullptr);

    // "50%" for 0.5, "123%" for 1.234: the value × 100 cut toward zero.
    [[nodiscard]] static QString scaleLabel(double value);
    // Tiles share a row of two from this width of the tile area on.
    static constexpr int kTwoColumnWidth = 600;
    static constexpr int kTileGap = 16;

    [[nodiscard]] PageHeader* header() const { return m_header; }
    [[nodiscard]] PageScrollBody* body() const { return m_body; }
    [[nodiscard]] SettingsSectionLabel* languageSection() const { return m_languageSection; }
    [[nodiscard]] SettingsSectionLabel* interfaceSection() const { return m_interfaceSection; }
    [[nodiscard]] SettingsSectionLabel* generalSection() const { return m_generalSection; }
    [[nodiscard]] kit::TextLabel* languagePrompt() const { return m_languagePrompt; }
    [[nodiscard]] QComboBox* languageBox() const { return m_language; }
    [[nodiscard]] SettingsSwitchTile* rememberTile() const { return m_remember; }
    [[nodiscard]] SettingsSliderTile* scaleTile() const { return m_scale; }
    [[nodiscard]] SettingsSwitchTile* compactTile() const { return m_compact; }
    [[nodiscard]] SettingsSwitchTile* autoPlayTile() const { return m_autoPlay; }
    [[nodiscard]] AccentColorTile* accentTile() const { return m_accent; }
    [[nodiscard]] SettingsSwitchTile* launchTile() const { return m_launch; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showValues();

    PageHeader* m_header = nullptr;
    PageScrollBody* m_body = nullptr;
    SettingsSectionLabel* m_languageSection = nullptr;
    SettingsSectionLabel* m_interfaceSection = nullptr;
    SettingsSectionLabel* m_generalSection = nullptr;
    kit::TextLabel* m_languagePrompt = nullptr;
    QComboBox* m_language = nullptr;
    SettingsSwitchTile* m_remember = nullptr;
    SettingsSliderTile* m_scale = nullptr;
    SettingsSwitchTile* m_compact = nullptr;
    SettingsSwitchTile* m_autoPlay = nullptr;
    AccentColorTile* m_accent = nullptr;
    SettingsSwitchTile* m_launch = nullptr;
};

} // namespace app::frame
