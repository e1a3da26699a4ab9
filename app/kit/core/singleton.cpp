#include "kit/core/singleton.h"

#include <mutex>
#include <vector>

namespace app::kit {

namespace {
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& registry()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void registerSingletonReset(std::function<void()> reset)
{
    std::lock_guard lock(registryMutex());
    registry().push_back(std::move(reset));
}

void resetSingletonsForTests()
{
    std::vector<std::function<void()>> resets;
    {
        std::lock_guard lock(registryMutex());
        resets.swap(registry());
    }
    // A singleton's destructor may touch another singleton; dropping newest first keeps its dependencies alive.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) {
        (*it)();
    }
}

} // namespace app::kit
