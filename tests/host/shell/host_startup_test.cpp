/*
 * Runs the host's whole start-up, from command line to exit code, against a simulated desktop
 * session. The tests that reach the message loop hand whenIdle a callback before calling RunHost.
 * The callback works while the main window exists, and it has to end the loop, through "Sair" or a
 * posted quit, so that RunHost returns and the state left behind can be checked. The console and
 * command-line tests at the end call their functions directly and need no loop.
 */
#include <gtest/gtest.h>

#include "channel_fixture.h"
#include "host/platform/host_windows.h"
#include "host/shell/command_line.h"
#include "host/shell/host_startup.h"
#include "host/shell/host_window.h"
#include "host/wide_text.h"

namespace host::testing {
namespace {

using platform::ShowCommand;
using platform::WindowId;

// The main window of the running first instance.
WindowId MainWindow(SimSession& session)
{
    // Looks up by title alone and gives 0 once no such window exists, which the tests use as proof
    // that it was destroyed.
    return session.windows.findWindowByTitle(u"dusklane");
}

// The choice is set before the click because the right click opens the menu that takes it.
void ChooseSair(SimSession& session)
{
    session.tray.chooseInNextMenu(kMenuExitId);
    session.tray.click(MainWindow(session), kTrayIconId, platform::kWmRButtonUp);
}

TEST(HostStartup, RunsUntilSairAndTearsDownInOrder)
{
    ChannelSetup s;
    auto& session = s.session;
    // The program path holds a space and is quoted, so it has to count as one word. That word is
    // dropped, and the engine gets only "a" and "b c".
    session.startup.setCommandLine(u"\"C:\\Program Files\\Dusklane\\dusklane.exe\" a \"b c\"");
    session.windows.whenIdle([&] {
        // The window stays hidden until the first frame, so the visibility check below depends on
        // this call.
        session.views.last->drawFrame();
        ModuleSide module(session.views.last->router.moduleEnd());
        const auto monitors = module.call("getMonitors");
        EXPECT_EQ(monitors.result.get<engine::ValueList>().size(), 2u);
        EXPECT_TRUE(module.call("setVideoWallpaper", engine::ValueMap{{"path", ChannelSetup::kVideo}}).isSuccess());
        EXPECT_TRUE(session.windows.isVisible(MainWindow(session)));
        EXPECT_TRUE(session.mutexes.exists(kSingleInstanceMutexName));
        ChooseSair(session);
    });

    EXPECT_EQ(RunHost(session.context, session.shell, session.views), 0);
    EXPECT_FALSE(session.windows.stalled());
    EXPECT_EQ(session.views.arguments, (std::vector<std::string>{"a", "b c"}));
    EXPECT_TRUE(s.contexts().empty());
    EXPECT_EQ(MainWindow(session), 0u);
    EXPECT_TRUE(session.tray.icons().empty());
    EXPECT_FALSE(session.windows.classRegistered(kHostWindowClassName));
    EXPECT_FALSE(session.context.video.resourceMonitor.running.load());
    // One initialisation and a depth of 0 together show that the apartment was entered once and
    // left again.
    EXPECT_EQ(session.startup.apartmentInits(), 1);
    EXPECT_EQ(session.startup.apartmentDepth(), 0);
    EXPECT_FALSE(session.mutexes.exists(kSingleInstanceMutexName));
}

// After the loop, in this order: the render windows stop, the main window goes (with its view), then the
// apartment ends.
TEST(HostStartup, EndsWithRenderWindowsStoppedWhateverEndedTheLoop)
{
    ChannelSetup s;
    auto& session = s.session;
    // Both start at values the checks reject, so the test also fails if the view is never
    // destroyed.
    std::optional<std::size_t> contextsWhenViewWent;
    int apartmentWhenViewWent = -1;
    session.views.onViewDestroyed = [&] {
        contextsWhenViewWent = s.contexts().size();
        apartmentWhenViewWent = session.startup.apartmentDepth();
    };
    session.windows.whenIdle([&] {
        session.views.last->drawFrame();
        ModuleSide module(session.views.last->router.moduleEnd());
        module.call("setVideoWallpaper", engine::ValueMap{{"path", ChannelSetup::kVideo}});
        // Without a render window running at this point, the empty list after the loop would prove
        // nothing.
        ASSERT_FALSE(s.contexts().empty());
        session.windows.postQuitMessage(0); // not through "Sair"
    });
    EXPECT_EQ(RunHost(session.context, session.shell, session.views), 0);
    EXPECT_TRUE(s.contexts().empty());
    EXPECT_EQ(contextsWhenViewWent, std::size_t{0});
    // A depth of 1 means the apartment was still open while the view was being destroyed.
    EXPECT_EQ(apartmentWhenViewWent, 1);
    EXPECT_EQ(session.startup.apartmentDepth(), 0);
}

TEST(HostStartup, MainWindowCreationFailureExitsWithOne)
{
    // Round 0 has no UI engine, round 1 has an engine but the native window cannot be created.
    // Both have to give exit code 1.
    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        SimSession session;
        if (failure == 0)
            session.views.withEngine = false;
        else
            session.windows.failNextCreate();
        EXPECT_EQ(RunHost(session.context, session.shell, session.views), 1);
        EXPECT_FALSE(session.windows.stalled()); // no message loop ran
        EXPECT_EQ(MainWindow(session), 0u);
    }
}

// A second start exits with 0 and brings the first instance's window to the front, showing it first when it is
// hidden or minimised. When the first instance's window cannot be found, it says so and exits with its own code.
TEST(HostStartup, ASecondInstanceActivatesTheFirstAndExits)
{
    enum class State { Hidden, Minimised, Visible, NoWindow };
    for (const State state : {State::Hidden, State::Minimised, State::Visible, State::NoWindow}) {
        SCOPED_TRACE(static_cast<int>(state));
        SimSession session;
        session.desktop.displays().addMonitor({0, 0, 1920, 1080}, true);
        // The second start runs entirely inside the first one's callback, so the first instance is
        // still in its loop and its mutex still exists.
        session.windows.whenIdle([&] {
            session.views.last->drawFrame();
            const WindowId first = MainWindow(session);
            if (state == State::Hidden)
                session.windows.userClose(first);
            if (state == State::Minimised)
                session.windows.userMinimize(first);
            if (state == State::NoWindow) // e.g. its title changed
                session.windows.destroyWindow(first);
            // Takes the window out of the foreground, so finding it there later shows that the
            // second instance put it there.
            session.windows.setForegroundWindow(0);
            // Closing or minimising above may already have recorded show commands. Only those
            // after this count belong to the second instance.
            const auto commandsBefore = session.windows.showCommands(first).size();

            // The second process: its own start-up services in the same session.
            platform::sim::SimStartup second(session.mutexes);
            // A copy in which only the start-up services are replaced. Windows and tray stay
            // shared, which lets the second instance find the first one's window.
            platform::ShellPlatform shell = session.shell;
            shell.startup = &second;
            HostContext context(session.desktop.platform());
            FakeEngineViewFactory views(session.windows);
            EXPECT_EQ(RunHost(context, shell, views), state == State::NoWindow ? kExitFirstInstanceUnreachable : 0);
            EXPECT_EQ(views.last, nullptr); // it never started an engine
            // The second instance has to give back the handles it opened even though it leaves
            // early.
            EXPECT_EQ(second.openHandles(), 0);
            EXPECT_EQ(second.problems().size(), state == State::NoWindow ? 1u : 0u);
            if (state == State::NoWindow) {
                EXPECT_NE(second.problems()[0].find("another copy is running"), std::string::npos);
            }

            if (state != State::NoWindow) {
                const auto commands = session.windows.showCommands(first);
                const std::vector<ShowCommand> added(commands.begin() + static_cast<long>(commandsBefore),
                                                     commands.end());
                // A visible window gets no show command. Hidden and minimised windows both get the
                // same pair, Show and then Restore, so one path covers both states.
                if (state == State::Visible)
                    EXPECT_TRUE(added.empty());
                else
                    EXPECT_EQ(added, (std::vector<ShowCommand>{ShowCommand::Show, ShowCommand::Restore}));
                EXPECT_TRUE(session.windows.isVisible(first));
                EXPECT_FALSE(session.windows.isIconic(first));
                EXPECT_EQ(session.windows.foreground(), first);
                ChooseSair(session);
            } else {
                // The window that owned the tray icon is destroyed, so "Sair" cannot be reached
                // and the quit is posted directly.
                session.windows.postQuitMessage(0);
            }
        });
        EXPECT_EQ(RunHost(session.context, session.shell, session.views), 0);
        EXPECT_FALSE(session.windows.stalled());
    }
}

TEST(HostStartup, WithoutTheMutexTheProgramStillStarts)
{
    SimSession session;
    // When the mutex cannot be created there is no way to tell whether another copy runs. The host
    // then starts its engine as usual instead of giving up.
    session.mutexes.setCreateFails(true);
    session.windows.whenIdle([&] {
        session.views.last->drawFrame();
        ChooseSair(session);
    });
    EXPECT_EQ(RunHost(session.context, session.shell, session.views), 0);
    EXPECT_NE(session.views.last, nullptr);
}

TEST(HostStartup, ConsolePlan)
{
    struct Case {
        bool parent, debugger, allocFails;
        platform::sim::SimStartup::Console console;
        int resyncs;
    };
    using Console = platform::sim::SimStartup::Console;
    // A parent console wins even when a debugger is present. Without a parent, only a debugger
    // leads to a console of the host's own, and only that case resyncs the engine's output. If the
    // allocation fails, there is no console and no resync.
    for (const auto& c : {Case{true, true, false, Console::Parent, 0}, Case{false, true, false, Console::Own, 1},
                          Case{false, false, false, Console::None, 0}, Case{false, true, true, Console::None, 0}}) {
        SimSession session;
        session.startup.setParentConsole(c.parent);
        session.startup.setDebugger(c.debugger);
        session.startup.setAllocConsoleFails(c.allocFails);
        PrepareConsole(session.shell, session.views);
        EXPECT_EQ(session.startup.console(), c.console);
        EXPECT_EQ(session.views.resyncs, c.resyncs);
    }
}

TEST(HostStartup, CommandLineSplitsAsWindowsDoes)
{
    // Backslashes are special only before a quote: a\\b keeps both, while the four before "d e"
    // become two and the quote then opens. In """x""" the first quote opens, the next two give one
    // quote and close, x is plain, and the last three repeat this, so the word is "x" with its
    // quotes.
    const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> cases = {
        {u"prog.exe a \"b c\"", {u"prog.exe", u"a", u"b c"}},
        {u"\"C:\\Program Files\\d.exe\" x", {u"C:\\Program Files\\d.exe", u"x"}},
        {u"p \"\" a\\\\b \\\"q\\\" \"x\\\"y\" c\\\\\\\\\"d e\"",
         {u"p", u"", u"a\\\\b", u"\"q\"", u"x\"y", u"c\\\\d e"}},
        {u"p  \t spaced   out ", {u"p", u"spaced", u"out"}},
        // A doubled quote inside quotes is a quote that also closes them.
        {u"p \"a \"\"quoted\"\" word\"", {u"p", u"a \"quoted", u"word"}},
        {u"p \"\"\"x\"\"\" y", {u"p", u"\"x\"", u"y"}},
        {u"p", {u"p"}},
    };
    for (const auto& [line, words] : cases) {
        SCOPED_TRACE(WideToUtf8(line));
        EXPECT_EQ(SplitCommandLine(line), words);
    }
    // Quoting is the inverse of splitting.
    for (const std::u16string argument : {u"plain", u"two words", u"", u"tail\\", u"in \"quotes\"", u"a\\\"b"}) {
        SCOPED_TRACE(WideToUtf8(argument));
        // The leading p uses up the first word's rule, so the argument is split by the rule for
        // later words.
        EXPECT_EQ(SplitCommandLine(u"p " + QuoteCommandLineArgument(argument)),
                  (std::vector<std::u16string>{u"p", argument}));
    }
    // The program path by the first word's own rule: it splits back whole where it can, and never spills into
    // the arguments.
    const std::vector<std::pair<std::u16string, std::u16string>> programs = {
        {u"/usr/bin/dusklane", u"/usr/bin/dusklane"},
        {u"/opt/Dusk Lane/dusklane", u"/opt/Dusk Lane/dusklane"},
        {u"/opt/a\"b/dusklane", u"/opt/a\"b/dusklane"},
        {u"/opt/a\"b c/dusklane", u"/opt/ab c/dusklane"},
        {u"\"/opt/x", u"/opt/x"},
        {u"C:\\dir\\", u"C:\\dir\\"},
        {u"", u""},
    };
    for (const auto& [program, expected] : programs) {
        SCOPED_TRACE(WideToUtf8(program));
        EXPECT_EQ(SplitCommandLine(QuoteProgramPath(program) + u" a \"b c\""),
                  (std::vector<std::u16string>{expected, u"a", u"b c"}));
    }
    // An argument that is not valid text reaches the module empty, its neighbours unchanged.
    SimSession session;
    std::u16string line = u"p ok ";
    // A high surrogate followed by a space has no partner, so it cannot be turned into UTF-8.
    line += char16_t(0xD800);
    line += u" last";
    session.startup.setCommandLine(line);
    // The bad word keeps its place as an empty string. Dropping it would shift "last" to a
    // different position.
    EXPECT_EQ(CollectCommandLineArguments(session.startup), (std::vector<std::string>{"ok", "", "last"}));
}

} // namespace
} // namespace host::testing
