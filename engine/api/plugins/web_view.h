#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <string>

class QWidget;

namespace engine {

// An embedded web view showing one page inside the module's view.
class WebView : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kWebViewPlugin;

    // A widget child of `parent` that shows `url`, or null when no web view is available here.
    [[nodiscard]] virtual QWidget* createView(const std::string& url, QWidget* parent) = 0;
};

} // namespace engine
