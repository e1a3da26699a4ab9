/*
 * Checks how setting a wallpaper finds its target, from the question put to the user down to the
 * calls that reach the fake host. Each test takes a seeded wallpaper, starts the action in a local
 * coroutine that raises a flag at its end, and pumps events until the picker shows or the flag is
 * up. The outcome is mostly read from the recorded host calls, whose method name and arguments
 * tell one monitor from the whole desktop. The merged group and the applied configs live in shared
 * singletons, which the tests set and read directly.
 */
#include "cards_test_support.h"

#include "kit/core/log.h"
#include "services/accounts/user_storage.h"
#include "workspace/dialogs/select_monitor_dialog.h"
#include "workspace/wallpaper_actions.h"

namespace app::testing {
namespace {

using workspace::MonitorOption;
using workspace::SelectMonitorDialog;
using workspace::WallpaperActions;

// Gives every test a signed-in user with initialized storage, a visible root window and a context
// widget to start the action from.
class MonitorPickerTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        signIn(kUserEmail);
        runTask(services::UserStorage::instance().init(QStringLiteral("user-1")));
        showRoot();
        // The root owns the context widget. A test may still delete it early, because Qt then
        // takes it off its parent's child list.
        m_context = new QWidget(m_root.get());
        m_context->show();
    }

    // Searches the overlay anew on each call and gives null both without an overlay and without an
    // open picker. Waiting loops therefore never hold a pointer to a picker that has closed.
    [[nodiscard]] SelectMonitorDialog* picker() const
    {
        auto* host = overlay();
        if (!host) {
            return nullptr;
        }
        for (auto* dialog : host->dialogs()) {
            if (auto* found = qobject_cast<SelectMonitorDialog*>(dialog)) {
                return found;
            }
        }
        return nullptr;
    }

    // Keeps the recorded calls with a capital-W "Wallpaper" anywhere in their text, which drops
    // calls such as getMonitors. Arguments are part of that text, so a path with the word would
    // match too.
    [[nodiscard]] std::vector<std::string> wallpaperCalls() const
    {
        std::vector<std::string> out;
        for (const auto& call : host->calls) {
            if (call.find("Wallpaper") != std::string::npos) {
                out.push_back(call);
            }
        }
        return out;
    }

    QWidget* m_context = nullptr;
};

TEST_F(MonitorPickerTest, OneMonitorAsksNothingAndDownloadsToEveryMonitor)
{
    setMonitors(1);
    const auto w = seededWallpaper();
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await WallpaperActions::setAsWallpaper(m_context, w);
        done = true;
    };
    // The coroutine reaches `done` and `w` through the captures of `body`, so `body` has to stay
    // in scope until the flag is up.
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] {
        // Checked on every pass, so a picker that came up only for a moment would fail the test as
        // well.
        EXPECT_EQ(picker(), nullptr);
        return done;
    }));
    const auto calls = wallpaperCalls();
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 is a starts-with test. The space after the name keeps longer names
    // such as setWallpaperZoom from matching.
    EXPECT_EQ(calls[0].rfind("setWallpaper ", 0), 0u) << calls[0];
}

TEST_F(MonitorPickerTest, TwoMonitorsTheChosenOneGetsIt)
{
    setMonitors(2);
    const auto w = seededWallpaper();
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await WallpaperActions::setAsWallpaper(m_context, w);
        done = true;
    };
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] { return picker() != nullptr; }));
    ASSERT_EQ(picker()->shownOptions().size(), 2u);
    test_support::saveWidgetShot(picker(), QStringLiteral("workspace_select_monitor_two"));
    // Row 1 is the second option, and the call below must carry the same zero-based index.
    QTest::mouseClick(picker()->optionRow(1), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    const auto calls = wallpaperCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("setStaticWallpaperForMonitor ", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find(R"("monitorIndex": 1)"), std::string::npos) << calls[0];
}

TEST_F(MonitorPickerTest, ClosingThePickerAppliesNothingAndAllMonitorsAppliesEverywhere)
{
    setMonitors(2);
    const auto w = seededWallpaper();
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close" : "all monitors");
        // Both rounds share one host, so the record is emptied for the second round to count only
        // its own calls.
        host->calls.clear();
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await WallpaperActions::setAsWallpaper(m_context, w);
            done = true;
        };
        auto run = body();
        ASSERT_TRUE(pumpUntil([&] { return picker() != nullptr; }));
        // Closing ends the action with no host call, while the link for all monitors ends it with
        // a single setWallpaper that names no monitor.
        QTest::mouseClick(close ? picker()->closeButton() : picker()->allMonitorsLink(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        const auto calls = wallpaperCalls();
        if (close) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].rfind("setWallpaper ", 0), 0u) << calls[0];
        }
        // The closed picker leaves the overlay on its own time; the next round must not find it.
        ASSERT_TRUE(pumpUntil([&] { return picker() == nullptr; }));
    }
}

TEST_F(MonitorPickerTest, OptionsWithAndWithoutAMergedGroup)
{
    setMonitors(3);
    auto& monitors = workspace::MonitorController::instance();
    // Titles and labels count from 1 while the index to send counts from 0, so "Display 3" carries
    // 2.
    std::vector<MonitorOption> expected{
        {"Display 1", "1920 × 1080", true, 0, "1"},
        {"Display 2", "2560 × 1440", false, 1, "2"},
        {"Display 3", "3200 × 1800", false, 2, "3"},
    };
    EXPECT_EQ(SelectMonitorDialog::options(), expected);

    // The group replaces its members and comes first. Its title lists them in ascending order
    // although they were given as {2, 0}, it carries the smallest index, 0, and it is not marked
    // primary even though monitor 0 is. Monitor 1 follows as an ordinary option.
    monitors.setMergedGroup({2, 0});
    expected = {{"Monitores Unidos (1 e 3)", "Grupo Mesclado", false, 0, "M"},
                {"Display 2", "2560 × 1440", false, 1, "2"}};
    EXPECT_EQ(SelectMonitorDialog::options(), expected);

    // Choosing the group sends its smallest index, which apply turns into the group case.
    monitors.setMergedGroup({0, 1});
    const auto w = seededWallpaper();
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await WallpaperActions::setAsWallpaper(m_context, w);
        done = true;
    };
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] { return picker() != nullptr; }));
    ASSERT_EQ(picker()->shownOptions().front().title, QStringLiteral("Monitores Unidos (1 e 2)"));
    test_support::saveWidgetShot(picker(), QStringLiteral("workspace_select_monitor_group"));
    QTest::mouseClick(picker()->optionRow(0), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // The exact calls are left open here; the stored configs below decide whether the right
    // monitors were reached.
    EXPECT_FALSE(wallpaperCalls().empty());
    const auto& configs = workspace::WallpaperService::instance().monitorConfigs();
    const auto first = configs.find(0);
    const auto second = configs.find(1);
    const auto third = configs.find(2);
    // Both members must have a config before their paths are compared, since the lookups can come
    // back empty.
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->path.isEmpty());
    EXPECT_EQ(second->path, first->path);
    // Monitor 2 is outside the group, so it may have no config at all or one without a path.
    EXPECT_FALSE(third && !third->path.isEmpty());
}

TEST_F(MonitorPickerTest, AGroupOfEveryMonitorClosesThePickerForAllMonitors)
{
    setMonitors(2);
    // The group covers both monitors, which leaves nothing to choose between: the action must end
    // by itself and go to the whole desktop.
    workspace::MonitorController::instance().setMergedGroup({0, 1});
    const auto w = seededWallpaper();
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await WallpaperActions::setAsWallpaper(m_context, w);
        done = true;
    };
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Unlike the one-monitor test, this looks only at the end, so a picker that came and went in
    // between is accepted.
    EXPECT_EQ(picker(), nullptr);
    const auto calls = wallpaperCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("setWallpaper ", 0), 0u) << calls[0];
}

TEST_F(MonitorPickerTest, AContextGoneBeforeTheQuestionAppliesNothing)
{
    setMonitors(2);
    const auto w = seededWallpaper();
    // Gone before the call: the library lookup can finish before the call returns, so a context deleted only
    // after it would still be alive when the question is asked.
    QPointer<QWidget> context(m_context);
    delete m_context;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        // The QPointer turned null with the delete, so the action receives an empty context rather
        // than a dangling address. It must end without asking and without a host call.
        co_await WallpaperActions::setAsWallpaper(context, w);
        done = true;
    };
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(wallpaperCalls().empty());
}

TEST_F(MonitorPickerTest, AHostRefusalIsLoggedAndShowsNothing)
{
    setMonitors(1);
    host->fixed["setWallpaper"] = FakeHost::error("no desktop");
    // Capturing starts before the action runs, so that its error line is not missed.
    kit::LogCapture log;
    const auto w = seededWallpaper();
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await WallpaperActions::setAsWallpaper(m_context, w);
        done = true;
    };
    auto run = body();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Exactly one line must carry this text. What follows the colon is not checked.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("[WallpaperActions] Erro ao definir wallpaper: ")).size() == 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // A refused call must also clear the mark of the wallpaper being applied.
    EXPECT_FALSE(workspace::WallpaperService::instance().applyingId());
    // With no overlay there can be no snack bar, so a missing overlay passes too.
    EXPECT_EQ(overlay() ? overlay()->snackBars().current() : nullptr, nullptr);
}

} // namespace
} // namespace app::testing
