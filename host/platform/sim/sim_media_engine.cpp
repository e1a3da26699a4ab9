#include "host/platform/sim/sim_media_engine.h"

#include <algorithm>

#include "host/platform/sim/sim_record_limit.h"

#include <sstream>

namespace host::platform::sim {

namespace {

std::string number(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string describe(const NormalizedRect& s, const PixelRect& d)
{
    std::ostringstream out;
    out << "updateVideoStream(" << s.left << ',' << s.top << ',' << s.right << ',' << s.bottom << '|' << d.left << ','
        << d.top << ',' << d.right << ',' << d.bottom << ')';
    return out.str();
}

} // namespace

// ---- record ----

std::vector<std::string> SimEngineRecord::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int SimEngineRecord::count(const std::string& call) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& c : m_calls) {
        n += c == call ? 1 : 0;
    }
    return n;
}

#define SIM_GETTER(type, name, member)                                                                                 \
    type SimEngineRecord::name() const                                                                                 \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }
SIM_GETTER(bool, playing, m_playing)
SIM_GETTER(bool, muted, m_muted)
SIM_GETTER(double, volume, m_volume)
SIM_GETTER(double, rate, m_rate)
SIM_GETTER(bool, looping, m_loop)
SIM_GETTER(bool, isShutDown, m_shutDown)
SIM_GETTER(std::string, source, m_source)
#undef SIM_GETTER

std::optional<std::pair<NormalizedRect, PixelRect>> SimEngineRecord::lastStream() const
{
    std::lock_guard lock(m_mutex);
    return m_lastStream;
}

void SimEngineRecord::record(std::string call)
{
    KeepBounded(m_calls);
    m_calls.push_back(std::move(call));
}

void SimEngineRecord::fireEvent(std::uint32_t event, std::uint64_t param1, std::uint32_t param2)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown || m_stopping) {
            return;
        }
        m_queue.push_back({event, param1, param2});
    }
    m_changed.notify_all();
}

bool SimEngineRecord::waitIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_stopping || (m_queue.empty() && !m_delivering); });
}

void SimEngineRecord::worker()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) {
            break;
        }
        const auto event = m_queue.front();
        m_queue.pop_front();
        if (event[0] == static_cast<std::uint32_t>(MediaEngineEvent::LoadedMetadata)) {
            m_loaded = true;
        }
        m_delivering = true;
        lock.unlock();
        if (m_sink) {
            m_sink(static_cast<std::uint32_t>(event[0]), event[1], static_cast<std::uint32_t>(event[2]));
        }
        lock.lock();
        m_delivering = false;
        m_changed.notify_all();
    }
    m_queue.clear();
    m_delivering = false;
    m_changed.notify_all();
}

// ---- engine ----

class SimMediaEngine final : public MediaEngine {
public:
    SimMediaEngine(SimMediaPlatform& platform, std::shared_ptr<SimEngineRecord> record)
        : m_platform(platform), m_record(std::move(record))
    {
        m_record->m_thread = std::thread([r = m_record.get()] { r->worker(); });
    }
    ~SimMediaEngine() override { stopWorker(); }

    void setMuted(bool muted) override
    {
        change("setMuted(" + std::string(muted ? "1" : "0") + ")", [&](SimEngineRecord& r) { r.m_muted = muted; });
    }
    void setVolume(double volume) override
    {
        change("setVolume(" + number(volume) + ")", [&](SimEngineRecord& r) { r.m_volume = volume; });
    }
    void setPlaybackRate(double rate) override
    {
        change("setPlaybackRate(" + number(rate) + ")", [&](SimEngineRecord& r) { r.m_rate = rate; });
    }
    void setLoop(bool loop) override
    {
        change("setLoop(" + std::string(loop ? "1" : "0") + ")", [&](SimEngineRecord& r) { r.m_loop = loop; });
    }
    void setSource(std::string_view url) override
    {
        change("setSource(" + std::string(url) + ")", [&](SimEngineRecord& r) { r.m_source = url; });
    }
    void load() override
    {
        std::string source;
        if (!change("load", [&](SimEngineRecord& r) { source = r.m_source; })) {
            return;
        }
        const bool ok = m_platform.passStep(SimMediaStep::Load);
        bool playable = ok;
        {
            std::lock_guard lock(m_platform.m_mutex);
            playable = playable && !m_platform.m_unplayable.count(source);
            auto size = m_platform.m_sizes.find(source);
            std::lock_guard recordLock(m_record->m_mutex);
            m_record->m_size = size == m_platform.m_sizes.end() ? VideoSize{1920, 1080} : size->second;
        }
        m_record->fireEvent(
            static_cast<std::uint32_t>(playable ? MediaEngineEvent::LoadedMetadata : MediaEngineEvent::Error));
    }
    void play() override
    {
        change("play", [](SimEngineRecord& r) { r.m_playing = true; });
    }
    void pause() override
    {
        change("pause", [](SimEngineRecord& r) { r.m_playing = false; });
    }
    void setCurrentTime(double seconds) override { change("setCurrentTime(" + number(seconds) + ")", {}); }
    void shutdown() override
    {
        if (!change("shutdown", {})) {
            return;
        }
        m_platform.passStep(SimMediaStep::Shutdown);
        stopWorker();
    }
    bool hasExtendedControls() override { return true; }
    void enableWindowlessSwapchain(bool enable) override
    {
        change("enableWindowlessSwapchain(" + std::string(enable ? "1" : "0") + ")", {});
    }
    std::optional<VideoSize> nativeVideoSize() override
    {
        std::lock_guard lock(m_record->m_mutex);
        if (m_record->m_shutDown) {
            return std::nullopt;
        }
        return m_record->m_loaded ? m_record->m_size : VideoSize{};
    }
    bool updateVideoStream(const NormalizedRect& source, const PixelRect& destination, std::uint32_t) override
    {
        const bool taken = change(describe(source, destination),
                                  [&](SimEngineRecord& r) { r.m_lastStream = std::make_pair(source, destination); });
        return taken && m_platform.passStep(SimMediaStep::Placement);
    }
    std::uint64_t swapchainHandle() override
    {
        std::lock_guard lock(m_record->m_mutex);
        return (!m_record->m_shutDown && m_record->m_loaded) ? 0x1000 + m_record->m_id : 0;
    }

private:
    // Records the call and applies it; false (and nothing recorded) after shutdown.
    template <typename F>
    bool change(std::string call, F&& apply)
    {
        std::lock_guard lock(m_record->m_mutex);
        if (m_record->m_shutDown) {
            return false;
        }
        m_record->record(std::move(call));
        apply(*m_record);
        return true;
    }
    bool change(std::string call, std::initializer_list<int>)
    {
        return change(std::move(call), [](SimEngineRecord&) {});
    }

    void stopWorker()
    {
        {
            std::lock_guard lock(m_record->m_mutex);
            m_record->m_shutDown = true;
            m_record->m_playing = false;
            m_record->m_stopping = true;
        }
        m_record->m_changed.notify_all();
        if (m_record->m_thread.joinable()) {
            m_record->m_thread.join();
        }
    }

    SimMediaPlatform& m_platform;
    std::shared_ptr<SimEngineRecord> m_record;
};

// ---- composition ----

std::uint64_t SimCompositionDevice::createTargetForWindow(WindowId window, bool)
{
    std::lock_guard lock(m_mutex);
    const auto id = m_next++;
    m_targets[id] = window;
    m_live.insert(id);
    return id;
}

std::uint64_t SimCompositionDevice::createVisual()
{
    std::lock_guard lock(m_mutex);
    const auto id = m_next++;
    m_live.insert(id);
    return id;
}

bool SimCompositionDevice::setRoot(std::uint64_t target, std::uint64_t visual)
{
    std::lock_guard lock(m_mutex);
    if (!m_live.count(target) || !m_live.count(visual)) {
        return false;
    }
    m_roots[target] = visual;
    return true;
}

std::uint64_t SimCompositionDevice::createSurfaceFromHandle(std::uint64_t swapchain)
{
    if (swapchain == 0) {
        return 0;
    }
    std::lock_guard lock(m_mutex);
    const auto id = m_next++;
    m_live.insert(id);
    return id;
}

bool SimCompositionDevice::setContent(std::uint64_t visual, std::uint64_t surface)
{
    std::lock_guard lock(m_mutex);
    if (!m_live.count(visual)) {
        return false;
    }
    m_contents[visual] = surface;
    return true;
}

void SimCompositionDevice::release(std::uint64_t object)
{
    std::lock_guard lock(m_mutex);
    m_live.erase(object);
    m_targets.erase(object);
    m_roots.erase(object);
    m_contents.erase(object);
}

bool SimCompositionDevice::commit()
{
    ++m_commits;
    return true;
}

std::size_t SimCompositionDevice::liveObjects() const
{
    std::lock_guard lock(m_mutex);
    return m_live.size();
}

std::uint64_t SimCompositionDevice::contentOfWindow(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [target, w] : m_targets) {
        if (w != window) {
            continue;
        }
        auto root = m_roots.find(target);
        if (root == m_roots.end()) {
            return 0;
        }
        auto content = m_contents.find(root->second);
        return content == m_contents.end() ? 0 : content->second;
    }
    return 0;
}

// ---- platform ----

SimMediaPlatform::SimMediaPlatform() = default;

SimMediaPlatform::~SimMediaPlatform()
{
    std::lock_guard lock(m_mutex);
    m_hanging.clear();
    m_released.notify_all();
}

void SimMediaPlatform::failStep(SimMediaStep step, bool fail)
{
    std::lock_guard lock(m_mutex);
    if (fail) {
        m_failing.insert(step);
    } else {
        m_failing.erase(step);
    }
}

void SimMediaPlatform::hangStep(SimMediaStep step)
{
    std::lock_guard lock(m_mutex);
    m_hanging.insert(step);
}

void SimMediaPlatform::releaseStep(SimMediaStep step)
{
    {
        std::lock_guard lock(m_mutex);
        m_hanging.erase(step);
    }
    m_released.notify_all();
}

void SimMediaPlatform::setNativeSize(const std::string& url, VideoSize size)
{
    std::lock_guard lock(m_mutex);
    m_sizes[url] = size;
}

void SimMediaPlatform::setUnplayable(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    m_unplayable.insert(url);
}

std::vector<std::shared_ptr<SimEngineRecord>> SimMediaPlatform::engines() const
{
    std::lock_guard lock(m_mutex);
    return m_engines;
}

std::shared_ptr<SimEngineRecord> SimMediaPlatform::engineForWindow(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_engines.rbegin(); it != m_engines.rend(); ++it) {
        if ((*it)->window() == window) {
            return *it;
        }
    }
    return nullptr;
}

bool SimMediaPlatform::waitIdle(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (const auto& engine : engines()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!engine->waitIdle(std::max(left, std::chrono::milliseconds(0)))) {
            return false;
        }
    }
    return true;
}

bool SimMediaPlatform::passStep(SimMediaStep step)
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [&] { return !m_hanging.count(step); });
    return !m_failing.count(step);
}

bool SimMediaPlatform::enterPlaybackThread()
{
    if (!passStep(SimMediaStep::EnterThread)) {
        return false;
    }
    ++m_entered;
    return true;
}

void SimMediaPlatform::leavePlaybackThread()
{
    ++m_left;
}

bool SimMediaPlatform::createSharedDevices(bool& compositionCreated)
{
    ++m_deviceAttempts;
    compositionCreated = false;
    if (!passStep(SimMediaStep::Devices)) {
        return false;
    }
    compositionCreated = passStep(SimMediaStep::Composition);
    std::lock_guard lock(m_mutex);
    m_compositionMade = compositionCreated;
    return true;
}

CompositionDevice* SimMediaPlatform::composition()
{
    std::lock_guard lock(m_mutex);
    return m_compositionMade ? &m_composition : nullptr;
}

std::unique_ptr<MediaEngine> SimMediaPlatform::createEngine(const MediaEngineParams& params)
{
    if (!passStep(SimMediaStep::Engine)) {
        return nullptr;
    }
    auto record = std::make_shared<SimEngineRecord>();
    record->m_window = params.window;
    record->m_withDeviceManager = params.withDeviceManager;
    record->m_sink = params.sink;
    {
        std::lock_guard lock(m_mutex);
        record->m_id = m_nextEngine++;
        // Engines that were shut down are forgotten once there are many; live ones are always kept.
        if (m_engines.size() >= kRecordLimit / 16) {
            const auto half = m_engines.begin() + static_cast<std::ptrdiff_t>(m_engines.size() / 2);
            m_engines.erase(std::remove_if(m_engines.begin(), half, [](const auto& e) { return e->isShutDown(); }),
                            half);
        }
        m_engines.push_back(record);
    }
    return std::make_unique<SimMediaEngine>(*this, record);
}

} // namespace host::platform::sim
