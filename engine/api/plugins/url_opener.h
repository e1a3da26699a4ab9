#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <string>

namespace engine {

// Opens a URL in the default browser (or the handler of its scheme).
class UrlOpener : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kUrlOpenerPlugin;

    [[nodiscard]] virtual bool canOpen(const std::string& url) const = 0;
    virtual bool open(const std::string& url) = 0;
};

} // namespace engine
