#pragma once

#include "engine/api/plugins/display_enumeration.h"

namespace host::platform::linux_desktop {

// The screens as Qt sees them, in Qt's order; rectangles in device pixels of the virtual desktop.
class QtDisplayEnumeration final : public engine::DisplayEnumeration {
public:
    [[nodiscard]] std::vector<Display> displays() const override;
};

} // namespace host::platform::linux_desktop
