#pragma once

#include "host/platform/qt/qt_imaging.h"

namespace host::platform::sim {

// The real Qt imaging with failures that tests can switch on (start-up, saving) and counters.
class SimImaging final : public Imaging {
public:
    explicit SimImaging(FileSystem& files) : m_real(files) { }

    bool startup() override;
    void shutdown() override;
    std::unique_ptr<SourceImage> load(std::u16string_view path) override;
    bool renderToBmp(const SourceImage& source, Size canvas, DrawRect destination,
                     std::u16string_view bmpPath) override;
    std::vector<bool> renderToBmps(const SourceImage& source, const std::vector<BmpTarget>& targets) override;

    void setStartupFails(bool fails) { m_startupFails = fails; }
    void setSaveFails(bool fails) { m_saveFails = fails; }
    [[nodiscard]] int running() const { return m_running; }         // started minus shut down
    [[nodiscard]] int renders() const { return m_renders; }         // bitmaps asked for
    [[nodiscard]] int renderCalls() const { return m_renderCalls; } // each a decode of its source
    // The destination of the last render, for checking the placement without reading pixels.
    [[nodiscard]] DrawRect lastDestination() const { return m_lastDestination; }
    [[nodiscard]] Size lastCanvas() const { return m_lastCanvas; }

private:
    QtImaging m_real;
    bool m_startupFails = false;
    bool m_saveFails = false;
    int m_running = 0;
    int m_renders = 0;
    int m_renderCalls = 0;
    DrawRect m_lastDestination;
    Size m_lastCanvas;
};

} // namespace host::platform::sim
