// The pause policy: the foreground watcher and the resource monitor.
#include "host/platform/displays.h"
#include "host/platform/media_engine.h"
#include "host/platform/process_services.h"
#include "host/platform/win_events.h"
#include "host/platform/window_system.h"
#include "host/video/pause_decisions.h"
#include "host/video/video_wallpaper_engine.h"

#include <utility>

namespace host {

namespace {

bool startTracked(platform::Platform& platform, TrackedThread& tracked, std::function<void()> body)
{
    auto completion = std::make_shared<TrackedThread::Completion>();
    auto wrapped = [body = std::move(body), completion] {
        body();
        // Stored before the event is set, so that a waiter woken by finished reads 0 and not the
        // initial -1.
        completion->exitCode = 0;
        completion->finished.set();
    };
    bool started = false;
    if (platform.process) {
        started = platform.process->startThread(std::move(wrapped), tracked.thread);
    } else {
        try {
            tracked.thread = std::thread(std::move(wrapped));
            started = true;
        } catch (const std::system_error&) { }
    }
    if (started) {
        tracked.completion = std::move(completion);
    }
    return started;
}

} // namespace

// The caller must hold renderContextsLock, because the list is walked here without taking it. The
// playing flag is left as it is: a paused context still counts as playing, which is how a later
// call with play = true finds it again.
void VideoWallpaperEngine::playOrPauseUnderLock(bool play)
{
    for (const auto& context : m_context.video.renderContexts) {
        auto engine = context->engine();
        // A context without an engine, or one that is not playing, has nothing to pause or resume.
        if (!engine || !context->playing) {
            continue;
        }
        if (play) {
            engine->play();
        } else {
            engine->pause();
        }
    }
}

// Sets videosPausedFlag under the same lock that CheckForegroundCoverage holds while it decides,
// so the watcher sees either the state before this pause or the finished one. The watcher's own
// pauses leave this flag alone, which keeps the two sources of a pause apart.
void VideoWallpaperEngine::PauseAllVideos()
{
    std::lock_guard lock(m_context.video.renderContextsLock);
    m_context.video.videosPausedFlag = true;
    playOrPauseUnderLock(false);
}

// Resumes each playing context, including those the watcher had paused; watcherPausedFlag is not
// touched here.
void VideoWallpaperEngine::ResumeAllVideos()
{
    std::lock_guard lock(m_context.video.renderContextsLock);
    m_context.video.videosPausedFlag = false;
    playOrPauseUnderLock(true);
}

// ---- foreground watcher ----

void VideoWallpaperEngine::StartForegroundWatcher()
{
    auto& state = m_context.video;
    // A stored run means a watcher was already started, so a second start does nothing.
    if (state.watcher) {
        return;
    }
    auto run = std::make_shared<ForegroundWatcherRun>();
    state.watcherPausedFlag = false;
    if (!m_context.platform.winEvents) {
        return;
    }
    // The thread builds its own engine object on the shared host context, so it does not depend on
    // the lifetime of the object that started it. The captured run keeps the stop event and the
    // flags alive for as long as the thread needs them.
    if (!startTracked(m_context.platform, run->thread,
                      [host = &m_context, run] { VideoWallpaperEngine(*host).ForegroundWatcherThread(run); })) {
        return; // no watcher this time; the next start tries again
    }
    state.watcher = std::move(run);
}

// Takes the run out of the shared state first, so a later start creates a fresh one, then tells
// the thread to leave in three ways: the running flag, the stop event and a quit message. The flag
// also silences callbacks that are still under way, since CheckForegroundCoverage tests it under
// its lock.
void VideoWallpaperEngine::StopForegroundWatcher()
{
    auto& state = m_context.video;
    auto run = std::move(state.watcher);
    state.watcher.reset();
    if (!run) {
        return;
    }
    run->running = false;
    run->stopEvent.set();
    // The id is 0 before the thread has stored it and after it has removed its hooks; the stop
    // event alone must do then.
    if (const auto id = run->threadId.load()) {
        m_context.platform.winEvents->postQuit(id);
    }
    // A run that does not end in time is let go with its own state; it leaves at its next wake-up.
    JoinOrGiveUp(run->thread, m_context.timings.watcherStopWait, state.reaper);
    state.watcherPausedFlag = false;
}

// Installs the hooks and serves them until the run is stopped. The hook callbacks refer to this
// object and to the run, so both hooks are removed before the method returns.
void VideoWallpaperEngine::ForegroundWatcherThread(const std::shared_ptr<ForegroundWatcherRun>& run)
{
    auto& events = *m_context.platform.winEvents;
    run->threadId = events.currentThreadId();
    auto proc = [this, run](const platform::WinEvent& event) { ForegroundEventProc(run, event); };
    const auto systemHook =
        events.setWinEventHook(platform::kEventSystemForeground, platform::kEventSystemMinimizeEnd, proc);
    const auto locationHook =
        events.setWinEventHook(platform::kEventObjectLocationChange, platform::kEventObjectLocationChange, proc);
    events.createMessageQueue();

    while (run->running) {
        const auto woke = events.waitForEventOrInput(run->stopEvent);
        if (woke == platform::WinEvents::WaitResult::Event) {
            break;
        }
        // A false result from pumpMessages ends the loop; clearing running as well keeps later
        // coverage checks from acting for this run.
        if (woke == platform::WinEvents::WaitResult::Input && !events.pumpMessages()) {
            run->running = false;
            break;
        }
    }
    if (systemHook) {
        events.unhookWinEvent(systemHook);
    }
    if (locationHook) {
        events.unhookWinEvent(locationHook);
    }
    run->threadId = 0;
}

void VideoWallpaperEngine::ForegroundEventProc(const std::shared_ptr<ForegroundWatcherRun>& run,
                                               const platform::WinEvent& event)
{
    // Events about parts of a window, such as its caret or a child object, say nothing about
    // coverage.
    if (event.idObject != platform::kObjIdWindow) {
        return;
    }
    // Location changes arrive for windows all over the desktop; only a move or resize of the
    // foreground window can change the verdict.
    if (event.event == platform::kEventObjectLocationChange &&
        event.window != m_context.platform.windows->foregroundWindow()) {
        return;
    }
    CheckForegroundCoverage(run);
}

// Gathers the facts, lets DecideForegroundCoverage judge them and carries out the verdict.
// renderContextsLock is held from start to end, so neither the list nor videosPausedFlag can
// change between the decision and the pause or resume, and playOrPauseUnderLock may be called
// directly.
void VideoWallpaperEngine::CheckForegroundCoverage(const std::shared_ptr<ForegroundWatcherRun>& run)
{
    auto& state = m_context.video;
    auto& windows = *m_context.platform.windows;
    auto* displays = m_context.platform.displays;

    std::lock_guard lock(state.renderContextsLock);
    // A run that was stopped (or given up on) decides nothing any more, also when its stop came while it
    // waited for the lock.
    if (!run->running) {
        return;
    }
    WatcherForeground foreground;
    const auto window = windows.foregroundWindow();
    foreground.exists = window != 0;
    std::vector<platform::Rect> monitors;
    if (window) {
        foreground.className = windows.className(window);
        foreground.toolWindow = windows.exStyle(window) & platform::kWsExToolWindow;
        foreground.maximised = windows.placementShowCommand(window) == platform::ShowCommand::ShowMaximized;
        foreground.rect = windows.windowRect(window).value_or(platform::Rect{});
        for (const auto& context : state.renderContexts) {
            // With the Null fallback a render window that lies on no monitor yields 0 and is left
            // out, instead of being counted for the nearest one.
            const auto monitor =
                displays ? displays->fromWindow(context->window, platform::Displays::Fallback::Null) : 0;
            if (!monitor) {
                continue;
            }
            if (auto info = displays->info(monitor)) {
                monitors.push_back(info->rect);
            }
        }
    }
    switch (DecideForegroundCoverage(state.renderContexts.empty(), state.videosPausedFlag, foreground, monitors)) {
    case CoverageVerdict::Reset:
        // Only the watcher's claim is dropped and nothing is resumed, so a pause made by
        // PauseAllVideos stays in force.
        state.watcherPausedFlag = false;
        break;
    case CoverageVerdict::Ignore:
        break;
    case CoverageVerdict::Covered:
        // The exchange makes the pause happen once: of three Covered verdicts in a row, only the
        // first finds false and pauses.
        if (!state.watcherPausedFlag.exchange(true)) {
            playOrPauseUnderLock(false);
        }
        break;
    case CoverageVerdict::Uncovered:
        // Resumes only what the watcher itself paused; without an earlier Covered verdict the flag
        // is false and nothing happens.
        if (state.watcherPausedFlag.exchange(false)) {
            playOrPauseUnderLock(true);
        }
        break;
    }
}

// ---- resource monitor ----

void VideoWallpaperEngine::StartResourceMonitor()
{
    auto& monitor = m_context.video.resourceMonitor;
    // The flag is set before the thread starts because the loop tests it first. The exchange lets
    // one caller through; the others return.
    if (monitor.running.exchange(true)) {
        return;
    }
    if (!startTracked(m_context.platform, monitor.thread,
                      [host = &m_context] { VideoWallpaperEngine(*host).ResourceMonitorLoop(); })) {
        monitor.running = false; // the monitor is simply off
    }
}

// Joins without a time limit, so it must not run on the monitor thread itself, nor be called with
// renderContextsLock held, which a pass may be waiting for.
void VideoWallpaperEngine::StopResourceMonitor()
{
    auto& monitor = m_context.video.resourceMonitor;
    {
        // Clearing the flag under wakeLock closes the gap between the loop's test of its predicate
        // and its going to sleep; otherwise the notification could fall into that gap and the stop
        // would last a full period.
        std::lock_guard lock(monitor.wakeLock);
        monitor.running = false;
    }
    monitor.wake.notify_all();
    if (monitor.thread.started()) {
        monitor.thread.thread.join();
        monitor.thread = {};
    }
}

void VideoWallpaperEngine::SetMemoryLimitMb(std::int32_t limit)
{
    m_context.video.memoryLimitMb = limit;
}

// Each pass waits one period, settles the memory and coverage states, and acts only when they
// differ from those of the pass before. wakeLock is held for the wait alone, so a stop can set its
// flag while a pass is working.
void VideoWallpaperEngine::ResourceMonitorLoop()
{
    auto& monitor = m_context.video.resourceMonitor;
    auto& windows = *m_context.platform.windows;
    auto* displays = m_context.platform.displays;
    auto* process = m_context.platform.process;
    std::uint64_t tick = 0;
    bool previousOver = false, previousCovered = false;
    // Passes without render windows leave the foreground unread: nothing could be paused, and its reads are
    // most of an idle program's work. The first pass with render windows again takes the coverage it finds as
    // the state it had, as the passes it skipped would have left it.
    bool coverageUnread = false;

    while (monitor.running) {
        // Taken after the previous pass has finished its work, so the period is a pause between
        // passes and not a fixed rate. The first pass waits too.
        const auto passStart = std::chrono::steady_clock::now();
        {
            std::unique_lock lock(monitor.wakeLock);
            monitor.wake.wait_until(lock, passStart + m_context.timings.resourceMonitorPeriod,
                                    [&] { return !monitor.running; });
        }
        if (!monitor.running) {
            break;
        }

        // The working set is read at ticks 0, 5, 10 and so on; ticks 1 to 4 repeat the result of
        // tick 0 through previousOver. A new limit can therefore take a few passes to show.
        const bool over = MemoryOverLimit(m_context.video.memoryLimitMb, tick, previousOver, [&] {
            return process ? process->workingSetBytes() : std::optional<std::uint64_t>{};
        });
        ++tick;

        const auto act = [&](bool covered) {
            switch (DecideResourceMonitorAction(over, covered, previousOver, previousCovered)) {
            case MonitorAction::PauseAndTrim:
                PauseAllVideos();
                if (process) {
                    process->trimWorkingSet();
                }
                break;
            case MonitorAction::Resume:
                ResumeAllVideos();
                break;
            case MonitorAction::None:
                break;
            }
            previousOver = over;
            previousCovered = covered;
        };
        // The call also drops unplayable contexts, so this loop clears them away even when nobody
        // asks for the active video. Passing previousCovered on leaves memory as the only thing
        // that can cause an action here.
        if (!HasRenderWindows()) {
            coverageUnread = true;
            act(previousCovered);
            continue;
        }

        MonitorForeground foreground;
        const auto window = windows.foregroundWindow();
        foreground.exists = window != 0;
        if (window) {
            foreground.desktopOrShell = window == windows.desktopWindow() || window == windows.shellWindow();
            foreground.className = windows.className(window).substr(0, 256);
            foreground.visible = windows.isVisible(window);
            foreground.iconic = windows.isIconic(window);
            foreground.zoomed = windows.isZoomed(window);
            foreground.rect = windows.windowRect(window);
            if (displays) {
                // The rectangles stay empty when there is no display service or the monitor's data
                // cannot be read.
                if (const auto id = displays->fromWindow(window, platform::Displays::Fallback::Nearest)) {
                    if (auto info = displays->info(id)) {
                        foreground.monitor = info->rect;
                        foreground.work = info->work;
                    }
                }
            }
        }
        const bool covered = ForegroundCoversMonitor(foreground);
        // For example, if the first window appears while a full-screen program is in front,
        // previousCovered and covered are both true, and coverage alone causes no pause in this
        // pass.
        if (std::exchange(coverageUnread, false)) {
            previousCovered = covered;
        }
        act(covered);
    }
}

} // namespace host
