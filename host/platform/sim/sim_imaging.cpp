#include "host/platform/sim/sim_imaging.h"

namespace host::platform::sim {

bool SimImaging::startup()
{
    if (m_startupFails || !m_real.startup())
        return false;
    ++m_running;
    return true;
}

void SimImaging::shutdown()
{
    m_real.shutdown();
    --m_running;
}

std::unique_ptr<SourceImage> SimImaging::load(std::u16string_view path) { return m_real.load(path); }

bool SimImaging::renderToBmp(const SourceImage& source, Size canvas, DrawRect destination,
                             std::u16string_view bmpPath)
{
    ++m_renders;
    m_lastCanvas = canvas;
    m_lastDestination = destination;
    if (m_saveFails)
        return false;
    return m_real.renderToBmp(source, canvas, destination, bmpPath);
}

} // namespace host::platform::sim
