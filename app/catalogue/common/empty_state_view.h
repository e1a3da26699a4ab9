#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace app::kit {
class TextLabel;
}

namespace app::catalogue {

// A centred notice: an optional 48-pixel grey glyph, a 16-pixel grey title and an optional 13-pixel darker line.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    // `icon` is a Material glyph name. Every page passes 40 pixels of padding on all sides.
    EmptyStateView(std::optional<QString> icon, const QString& title, std::optional<QString> subtitle = std::nullopt,
                   QMargins padding = QMargins(40, 40, 40, 40), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

private:
    kit::TextLabel* m_title = nullptr;
    kit::TextLabel* m_subtitle = nullptr;
};

} // namespace app::catalogue
