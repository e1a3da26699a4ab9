#include "host/platform/sim/sim_imaging.h"

namespace host::platform::sim {

bool SimImaging::startup()
{
    if (m_startupFails || !m_real.startup()) {
        return false;
    }
    ++m_running;
    return true;
}

void SimImaging::shutdown()
{
    m_real.shutdown();
    --m_running;
}

std::unique_ptr<SourceImage> SimImaging::load(std::u16string_view path)
{
    return m_real.load(path);
}

bool SimImaging::renderToBmp(const SourceImage& source, Size canvas, DrawRect destination, std::u16string_view bmpPath)
{
    return renderToBmps(source, {BmpTarget{canvas, destination, std::u16string(bmpPath)}}).front();
}

std::vector<bool> SimImaging::renderToBmps(const SourceImage& source, const std::vector<BmpTarget>& targets)
{
    ++m_renderCalls;
    m_renders += static_cast<int>(targets.size());
    if (!targets.empty()) {
        m_lastCanvas = targets.back().canvas;
        m_lastDestination = targets.back().destination;
    }
    if (m_saveFails) {
        return std::vector<bool>(targets.size(), false);
    }
    return m_real.renderToBmps(source, targets);
}

} // namespace host::platform::sim
