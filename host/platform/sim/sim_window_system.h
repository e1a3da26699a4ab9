#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/file_system.h"
#include "host/platform/window_system.h"

namespace host::platform::sim {

// How the simulated shell answers message 0x052C sent to Progman.
enum class SimShellBehaviour {
    Classic,            // a top-level WorkerW appears right after the icons' top-level window
    ProgmanChildWorker, // a WorkerW child of Progman appears right after SHELLDLL_DefView
    NoWorker,           // nothing appears
    NoProgman,          // there is no Progman at all
};

// A simulated window tree: top-level and child z-order lists (top first), classes, titles, styles,
// visibility, placement and screen rectangles, and which windows belong to this process. Windows created
// through the interface are this process's; the shell's windows and the foreign windows that tests create
// are not. Test helpers that move, maximise, minimise or activate a window raise the window events a real
// desktop raises. Safe from any thread; window procedures, enumeration callbacks and the event sink run
// without the tree's lock held.
class SimWindowSystem final : public WindowSystem {
public:
    explicit SimWindowSystem(FileSystem& files);

    bool registerClass(const WindowClass& windowClass) override;
    bool isClassRegistered(std::u16string_view name) override;
    WindowId createWindow(const CreateWindowParams& params) override;
    bool destroyWindow(WindowId window) override;
    bool isWindow(WindowId window) override;
    bool isVisible(WindowId window) override;
    bool isIconic(WindowId window) override;
    bool isZoomed(WindowId window) override;
    std::optional<ShowCommand> placementShowCommand(WindowId window) override;
    std::u16string className(WindowId window) override;
    std::uint32_t style(WindowId window) override;
    std::uint32_t exStyle(WindowId window) override;
    WindowId parent(WindowId window) override;
    std::optional<Rect> windowRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    std::optional<Point> screenToClient(WindowId window, Point point) override;
    WindowId findWindow(std::u16string_view className) override;
    WindowId findWindowEx(WindowId parent, WindowId childAfter, std::u16string_view className) override;
    void enumWindows(const std::function<bool(WindowId)>& callback) override;
    std::vector<WindowId> children(WindowId window) override;
    WindowId foregroundWindow() override;
    WindowId desktopWindow() override;
    WindowId shellWindow() override;
    bool showWindow(WindowId window, ShowCommand command) override;
    bool setWindowPos(WindowId window, WindowId insertAfter, Point position, Size size, std::uint32_t flags) override;
    WindowId setParent(WindowId child, WindowId newParent) override;
    bool setWindowRegion(WindowId window, const std::vector<Rect>& visible) override;
    std::vector<Rect> windowRegion(WindowId window) override;
    std::int64_t sendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam,
                             std::int64_t lParam) override;
    std::optional<std::int64_t> sendMessageTimeout(WindowId window, std::uint32_t message, std::uint64_t wParam,
                                                   std::int64_t lParam, std::uint32_t timeoutMs) override;
    BitmapId loadBitmapFromFile(std::u16string_view path, std::int32_t width, std::int32_t height) override;
    void deleteBitmap(BitmapId bitmap) override;

    // ---- test API ----
    // Builds Progman (with SHELLDLL_DefView and its icon list) over the virtual screen and the taskbar.
    void buildShell(SimShellBehaviour behaviour, Rect virtualScreen, Rect taskbar);
    void setSpawnWorkerTimesOut(bool timesOut); // 0x052C goes unanswered, nothing appears
    [[nodiscard]] WindowId progman() const;
    [[nodiscard]] WindowId defView() const;
    [[nodiscard]] WindowId taskbar() const;
    [[nodiscard]] WindowId spawnedWorker() const; // the worker made by 0x052C, 0 when none

    // Foreign windows, created on top of the z-order (not yet the foreground).
    WindowId createForeignWindow(std::u16string className, Rect rect, std::uint32_t exStyle = 0,
                                 std::uint32_t style = kWsOverlappedWindow | kWsVisible);
    void setForeground(WindowId window); // 0: no foreground window
    void moveForeign(WindowId window, Rect rect);
    void maximize(WindowId window, Rect maximizedRect);
    void minimize(WindowId window);
    void restore(WindowId window);

    void failCreateWindowAfter(int successes); // that many creations succeed, then all fail (-1: never fail)
    void failBitmapLoads(bool fail);

    // Receives every window event (event, window, idObject, raised for a window of this process).
    void setEventSink(std::function<void(std::uint32_t, WindowId, std::int32_t, bool)> sink);

    [[nodiscard]] std::vector<WindowId> zOrder(WindowId parent) const; // 0: top-level windows
    [[nodiscard]] BitmapId staticBitmap(WindowId window) const;
    [[nodiscard]] std::size_t liveBitmaps() const;
    [[nodiscard]] int messagesSent(std::uint32_t message) const;
    [[nodiscard]] std::size_t windowCount(std::u16string_view className) const;
    // How often the foreground window was asked for.
    [[nodiscard]] int foregroundReads() const { return m_foregroundReads.load(); }

private:
    enum class Placement { Normal, Maximized, Minimized };
    struct Win {
        WindowId id = 0;
        std::u16string className, title;
        std::uint32_t style = 0, exStyle = 0;
        WindowId parent = 0;
        Rect rect; // screen
        Rect normalRect;
        Placement placement = Placement::Normal;
        bool own = false;
        BitmapId bitmap = 0;
        WindowProc proc;
        std::vector<WindowId> children; // top first
        std::vector<Rect> region;       // client coordinates; empty: the whole window
    };

    // Callers hold m_mutex.
    Win* find(WindowId window);
    const Win* find(WindowId window) const;
    std::vector<WindowId>& siblings(WindowId parent);
    WindowId addWindow(Win win, WindowId insertAfter);
    void moveTree(Win& win, int dx, int dy);
    void destroyTree(WindowId window);
    bool visibleChain(const Win& win) const;
    std::int64_t shellProc(WindowId window, std::uint32_t message);
    void raise(std::uint32_t event, WindowId window);

    FileSystem& m_files;
    mutable std::recursive_mutex m_mutex;
    std::atomic<int> m_foregroundReads{0};
    std::map<WindowId, Win> m_windows;
    std::vector<WindowId> m_topLevel;
    std::map<std::u16string, WindowClass, std::less<>> m_classes;
    std::map<BitmapId, std::u16string> m_bitmaps;
    std::vector<std::pair<WindowId, std::uint32_t>> m_sent;
    std::function<void(std::uint32_t, WindowId, std::int32_t, bool)> m_sink;
    SimShellBehaviour m_behaviour = SimShellBehaviour::NoProgman;
    Rect m_virtualScreen;
    WindowId m_progman = 0, m_defView = 0, m_taskbar = 0, m_spawned = 0, m_foreground = 0;
    WindowId m_desktop = 0;
    WindowId m_nextId = 0x10000;
    BitmapId m_nextBitmap = 0x900000;
    bool m_spawnTimesOut = false;
    int m_createsLeft = -1;
    bool m_failBitmaps = false;
};

} // namespace host::platform::sim
