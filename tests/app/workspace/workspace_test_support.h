#pragma once

#include "../services/services_test_support.h"

#include "engine/api/method_channel.h"
#include "engine/message_router.h"
#include "kit/core/clock.h"
#include "kit/core/fake_clock.h"
#include "kit/core/log.h"
#include "services/accounts/user_storage.h"
#include "workspace/monitor_controller.h"
#include "workspace/native_desktop_service.h"
#include "workspace/wallpaper_service.h"

#include <QElapsedTimer>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace app::testing {

using engine::MethodReply;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

// "method {arguments}" with the kind of every number visible (5, 5L, 5.0).
inline std::string callText(const std::string& method, const Value& arguments)
{
    return method + " " + engine::debugString(arguments);
}

inline Value monitorEntry(int left, int top, int width, int height, bool primary = false)
{
    return ValueMap{{"name", "DISPLAY"}, {"isPrimary", primary}, {"width", width},
                    {"height", height},  {"left", left},         {"top", top}};
}

// The host's end of "wallpaper/channel", scripted: records every call with its exact arguments and answers it
// from the script (a queue per method, then a fixed reply per method, then the defaults below). Methods marked
// silent are never answered.
class FakeHost {
public:
    FakeHost() : m_channel(router.hostEnd(), "wallpaper/channel")
    {
        m_channel.setHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            calls.push_back(callText(call.method, call.arguments));
            if (silent.count(call.method)) {
                held.push_back(std::move(result));
                return;
            }
            const MethodReply reply = replyFor(call.method);
            switch (reply.kind) {
            case MethodReply::Kind::Success:
                result->success(reply.result);
                break;
            case MethodReply::Kind::Error:
                result->error(reply.error.code, reply.error.message, reply.error.details);
                break;
            case MethodReply::Kind::NotImplemented:
                result->notImplemented();
                break;
            }
        });
        setMonitorCount(2);
    }

    // Monitors side by side, 1920 x 1080 each, the first primary.
    void setMonitorCount(int count)
    {
        ValueList list;
        for (int i = 0; i < count; ++i) {
            list.push_back(monitorEntry(i * 1920, 0, 1920, 1080, i == 0));
        }
        monitors = list;
    }

    static MethodReply error(const std::string& message) { return MethodReply::failure({"ERROR", message, Value()}); }

    // The module's reply to a call from the host (pumps the event loop).
    MethodReply callModule(const std::string& method, const Value& arguments)
    {
        std::optional<MethodReply> reply;
        m_channel.invoke(method, arguments, [&reply](MethodReply r) { reply = std::move(r); });
        QElapsedTimer timer;
        timer.start();
        while (!reply && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return reply.value_or(MethodReply::failure({"TEST", "no reply", Value()}));
    }

    // The calls other than the three start-up queries.
    [[nodiscard]] std::vector<std::string> changingCalls() const
    {
        std::vector<std::string> out;
        for (const auto& call : calls) {
            if (call.rfind("getMonitors ", 0) != 0 && call.rfind("getRealNativeWallpapers ", 0) != 0 &&
                call.rfind("getVideoWallpaperState ", 0) != 0) {
                out.push_back(call);
            }
        }
        return out;
    }

    engine::MessageRouter router;
    std::vector<std::string> calls;
    std::map<std::string, std::deque<MethodReply>> queued;
    std::map<std::string, MethodReply> fixed;
    std::set<std::string> silent;
    std::vector<std::unique_ptr<engine::MethodResult>> held;

    Value monitors;
    Value native = ValueMap{};
    Value videoState = ValueMap{{"active", false}, {"path", ""}, {"mode", ""}};

private:
    MethodReply replyFor(const std::string& method)
    {
        if (auto found = queued.find(method); found != queued.end() && !found->second.empty()) {
            MethodReply reply = std::move(found->second.front());
            found->second.pop_front();
            return reply;
        }
        if (auto found = fixed.find(method); found != fixed.end()) {
            return found->second;
        }
        if (method == "getMonitors") {
            return MethodReply::success(monitors);
        }
        if (method == "getRealNativeWallpapers") {
            return MethodReply::success(native);
        }
        if (method == "getVideoWallpaperState") {
            return MethodReply::success(videoState);
        }
        return MethodReply::success(Value(true));
    }

    engine::MethodChannel m_channel;
};

// Fresh folders and singletons, a fake clock, and the channel client attached to a scripted host.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kit::resetSingletonsForTests();
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        m_clock = std::make_shared<kit::FakeClock>();
        kit::setClock(m_clock);
        host = std::make_unique<FakeHost>();
        workspace::NativeDesktopService::instance().attach(host->router.moduleEnd());
    }

    void TearDown() override
    {
        settle();
        kit::resetSingletonsForTests();
        host.reset();
    }

    void signIn(const QString& userId = QStringLiteral("user-1"))
    {
        runTask(services::UserStorage::instance().init(userId));
    }

    [[nodiscard]] QString statePath() const { return services::UserStorage::instance().statePath(); }

    // A real file under the test folder (the restore leaves out configs whose file is gone).
    QString mediaFile(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("media/") + name);
        writeFile(path, "media");
        return path;
    }

    // Runs the task to its end, stepping the fake clock over every wait it starts.
    template <class T>
    T drive(QCoro::Task<T> task)
    {
        bool done = false;
        std::exception_ptr failure;
        std::optional<T> result;
        auto body = [&]() -> QCoro::Task<> {
            try {
                result = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        };
        auto running = body();
        pumpUntil([&] { return done; });
        if (!done) {
            throw std::runtime_error("task did not finish in time");
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        return std::move(*result);
    }

    void drive(QCoro::Task<> task)
    {
        auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        };
        drive(wrapped(std::move(task)));
    }

    // Pumps the event loop (and steps the fake clock over pending waits) until the condition holds.
    template <class F>
    bool pumpUntil(F&& condition, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs) {
                return false;
            }
            if (m_clock->pendingDelays() > 0) {
                m_clock->advance(workspace::WallpaperService::kSettleDelay);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    void initialize()
    {
        drive(workspace::WallpaperService::instance().initialize());
        settle();
    }

    // state.dat as it is on the disk now (after every started write landed).
    workspace::SavedWallpaperState savedOnDisk()
    {
        settle();
        return workspace::SavedWallpaperState::parse(readFile(statePath()));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<kit::FakeClock> m_clock;
    std::unique_ptr<FakeHost> host;
};

} // namespace app::testing
