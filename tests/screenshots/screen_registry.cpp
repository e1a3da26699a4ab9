/*
 * Collects screens in a function static, so addScreen works during static initialisation whatever
 * the file order.
 */
#include "screen_registry.h"

namespace screenshots {

namespace {
std::vector<Screen>& registry()
{
    static std::vector<Screen> list;
    return list;
}
} // namespace

bool addScreen(Screen screen)
{
    registry().push_back(std::move(screen));
    return true;
}

const std::vector<Screen>& screens()
{
    return registry();
}

} // namespace screenshots
