#pragma once

#include "engine/api/plugins/display_enumeration.h"

namespace engine {

// The screens as Qt sees them, in Qt's order; rectangles in device pixels of the virtual desktop.
class QtDisplayEnumeration final : public DisplayEnumeration {
public:
    [[nodiscard]] std::vector<Display> displays() const override;
};

} // namespace engine
