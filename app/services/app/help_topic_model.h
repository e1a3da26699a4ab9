#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace app::services {

// One contact option of the help page; built only by the help controller.
struct HelpTopicModel {
    char32_t icon = 0; // a glyph of the icon font
    std::optional<QColor> color;
    QString title;
    QString description;
    QString subject;
    QString body;
    bool isLink = false;
    std::optional<QString> url;
};

} // namespace app::services
