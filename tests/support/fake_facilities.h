#pragma once

// In-memory stand-ins for the host's file facilities, for module tests: publish them in an engine::PluginRegistry
// and hand that to app::services::setPluginRegistry. The window control has its own (fake_window_control.h).

#include "engine/api/plugins/file_dialog.h"
#include "engine/api/plugins/file_drop.h"
#include "engine/api/plugins/url_opener.h"
#include "engine/api/plugins/video_thumbnail.h"

#include <QFile>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Drops as the host reports them; the test plays a drag with enter/move/leave/drop (view coordinates).
class FakeFileDrop final : public engine::FileDrop {
public:
    ListenerId addListener(Handlers handlers) override
    {
        m_listeners.emplace_back(m_next, std::move(handlers));
        return m_next++;
    }
    void removeListener(ListenerId id) override
    {
        std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
    }
    [[nodiscard]] std::size_t listenerCount() const { return m_listeners.size(); }

    void enter(Point at)
    {
        each([at](const Handlers& h) {
            if (h.entered)
                h.entered(at);
        });
    }
    void move(Point at)
    {
        each([at](const Handlers& h) {
            if (h.moved)
                h.moved(at);
        });
    }
    void leave()
    {
        each([](const Handlers& h) {
            if (h.exited)
                h.exited();
        });
    }
    void drop(const std::vector<std::string>& paths, Point at)
    {
        each([&paths, at](const Handlers& h) {
            if (h.dropped)
                h.dropped(paths, at);
        });
    }

private:
    template <class Call>
    void each(Call call)
    {
        const auto listeners = m_listeners;
        for (const auto& [id, handlers] : listeners)
            call(handlers);
    }
    std::vector<std::pair<ListenerId, Handlers>> m_listeners;
    ListenerId m_next = 1;
};

// A file dialog that records what it was opened with and answers `answer` (empty: cancelled) on the next turn of
// the event loop, or when the test calls finish() if `hold` is set.
class FakeFileDialog final : public engine::FileDialog {
public:
    std::vector<Options> opened;
    std::vector<std::string> answer;
    bool hold = false;

    void openFiles(Options options, std::function<void(std::vector<std::string>)> done) override
    {
        opened.push_back(std::move(options));
        m_pending = std::move(done);
        if (!hold)
            QTimer::singleShot(0, [this] { finish(); });
    }
    void finish()
    {
        if (auto done = std::exchange(m_pending, nullptr))
            done(answer);
    }

private:
    std::function<void(std::vector<std::string>)> m_pending;
};

// Video stills: records the requests; when `succeed` is set it writes a small file at the destination and answers
// its path on the next turn of the event loop, else answers nothing.
class FakeVideoThumbnail final : public engine::VideoThumbnail {
public:
    std::vector<Request> requests;
    bool succeed = true;

    void createJpeg(Request request, std::function<void(std::optional<std::string>)> done) override
    {
        requests.push_back(request);
        const bool ok = succeed;
        QTimer::singleShot(0, [request = std::move(request), done = std::move(done), ok] {
            if (!ok) {
                done(std::nullopt);
                return;
            }
            QFile file(QString::fromStdString(request.outputPath));
            const bool written = file.open(QIODevice::WriteOnly) && file.write("still") == 5;
            done(written ? std::optional<std::string>(request.outputPath) : std::nullopt);
        });
    }
};

// A URL opener that records what it was asked to open; `openable` decides canOpen and open.
class RecordingUrlOpener final : public engine::UrlOpener {
public:
    std::function<bool(const std::string&)> openable = [](const std::string&) { return true; };
    std::vector<std::string> opened;

    [[nodiscard]] bool canOpen(const std::string& url) const override { return openable(url); }
    bool open(const std::string& url) override
    {
        if (!openable(url))
            return false;
        opened.push_back(url);
        return true;
    }
};

} // namespace test_support
