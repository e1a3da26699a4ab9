// XFCE: xfdesktop itself runs on the test display with xfconf in the private session; the screen shows what
// the calls set and xfconf holds it for every monitor and workspace.
#include <QTemporaryDir>

#include "desktops_fixture.h"

namespace host::testing {
namespace {

using engine::ValueMap;

const char* const kOutputs[] = {"DUMMY0", "DUMMY1", "DUMMY2"};
constexpr int kWorkspaces = 4; // openbox's default

// Builds the xfconf path of one backdrop property; Backdrop(1, 2, "image-style") gives
// /backdrop/screen0/monitorDUMMY1/workspace2/image-style. The monitor index picks from kOutputs,
// so it must be 0 to 2, in the same order as kMonitors.
QString Backdrop(int monitor, int workspace, const char* property)
{
    return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/%3")
        .arg(kOutputs[monitor])
        .arg(workspace)
        .arg(property);
}

// An optional without a value equals no string, so a query that yields nothing fails the
// comparison in the tests.
std::optional<QString> Xfconf(const QString& property)
{
    return RunTool("xfconf-query", {"-c", "xfce4-desktop", "-p", property});
}

class XfceDesktop : public DesktopBackgroundTest {
protected:
    void SetUp() override
    {
        DesktopBackgroundTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be looked for
        // here before the display and folder are used.
        if (IsSkipped())
            return;
        if (!Installed("xfdesktop") || !Installed("xfconf-query"))
            GTEST_SKIP() << "xfdesktop4 and xfconf are not installed";
        // xfdesktop starts on a plain grey picture of ours: its own default is slow to load, and xfdesktop
        // does not survive backdrops that change while it loads it. Black behind the pictures, as ours are.
        const QString grey = folder.path() + "/grey.png";
        QImage plain(16, 16, QImage::Format_RGB32);
        plain.fill(kGrey);
        ASSERT_TRUE(plain.save(grey));
        // Seeds all 3 x 4 backdrops before xfdesktop starts. Style 3 and the grey file are values
        // that no test expects later, so a match in xfconf must come from the calls under test.
        for (int m = 0; m < 3; ++m) {
            for (int w = 0; w < kWorkspaces; ++w) {
                ASSERT_TRUE(RunTool(
                    "xfconf-query",
                    {"-c", "xfce4-desktop", "-n", "-t", "int", "-p", Backdrop(m, w, "image-style"), "-s", "3"}));
                ASSERT_TRUE(RunTool(
                    "xfconf-query",
                    {"-c", "xfce4-desktop", "-n", "-t", "string", "-p", Backdrop(m, w, "last-image"), "-s", grey}));
                // One property holding an array of four doubles: each -t goes with the -s at the
                // same position, giving 0, 0, 0, 1.
                ASSERT_TRUE(RunTool("xfconf-query", {"-c",
                                                     "xfce4-desktop",
                                                     "-n",
                                                     "-t",
                                                     "double",
                                                     "-t",
                                                     "double",
                                                     "-t",
                                                     "double",
                                                     "-t",
                                                     "double",
                                                     "-p",
                                                     Backdrop(m, w, "rgba1"),
                                                     "-s",
                                                     "0",
                                                     "-s",
                                                     "0",
                                                     "-s",
                                                     "0",
                                                     "-s",
                                                     "1"}));
            }
        }
        // A copy of this process's environment keeps the session's variables for xfdesktop, and
        // only DISPLAY is replaced. It must be set before start(), as a running process does not
        // take it up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display->name());
        xfdesktop.setProcessEnvironment(environment);
        xfdesktop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xfdesktop.start("xfdesktop", {"--sm-client-disable"});
        ASSERT_TRUE(xfdesktop.waitForStarted());
        // Looks at the centre of each monitor with a tolerance of 8 instead of Near's default 40:
        // grey 0x70 is 112, so each channel must lie between 104 and 120.
        const auto greyEverywhere = [&] {
            const QImage shot = display->screenshot();
            for (const QRect& m : kMonitors)
                if (!Near(shot.pixel(m.center()), kGrey.rgb(), 8))
                    return false;
            return true;
        };
        // waitForStarted tells only that the process runs. Waiting for the grey on screen keeps a
        // test from changing backdrops while xfdesktop still loads them; if it never comes, the
        // test body does not run but TearDown does.
        ASSERT_TRUE(Eventually(greyEverywhere, std::chrono::seconds(30))) << "xfdesktop did not draw its backdrop";
    }
    void TearDown() override
    {
        // stop() comes before the end of xfdesktop, so the desktop is still running while the
        // session goes.
        stop();
        // TearDown also runs after a skip or a failed SetUp, when xfdesktop may never have
        // started. Otherwise it gets five seconds to end by itself before it is killed, and the
        // last wait collects the ended process.
        if (xfdesktop.state() != QProcess::NotRunning) {
            xfdesktop.terminate();
            if (!xfdesktop.waitForFinished(5000))
                xfdesktop.kill();
            xfdesktop.waitForFinished();
        }
    }

    // Waits for the screen to show the source on those monitors; the failures of the last look otherwise.
    void expectShown(const QImage& source, const std::vector<QRect>& monitors, Fit fit)
    {
        std::vector<std::string> mismatches;
        Eventually(
            [&] {
                // Each look replaces the list, so a passing look leaves it empty and a timeout
                // leaves only the latest differences. The box spans all three monitors even when
                // fewer are checked, because Span places the picture over the whole desktop.
                mismatches = PictureMismatches(display->screenshot(), source, monitors, fit, Box(Monitors(3)));
                return mismatches.empty();
            },
            std::chrono::seconds(15));
        for (const auto& line : mismatches)
            ADD_FAILURE() << line;
        EXPECT_EQ(xfdesktop.state(), QProcess::Running) << "xfdesktop ended";
    }

    static inline const QColor kGrey{0x70, 0x70, 0x70};
    QProcess xfdesktop;
};

// The whole-desktop picture in the modes that xfdesktop draws as we do: on every monitor, and in xfconf for
// every monitor and workspace with the matching image style.
TEST_F(XfceDesktop, WholeDesktopPictureShowsOnEveryMonitorWithItsStyle)
{
    // At 2:1 the picture is wider than every monitor, so the modes give different results: on the
    // first monitor Fill cuts 120 pixels from each side, while Fit leaves 60-pixel bars above and
    // below.
    const QImage source = Quadrants({800, 400}, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QString file = folder.path() + "/quadrants.png";
    ASSERT_TRUE(source.save(file));
    auto& live = start("XFCE");
    struct Case {
        const char* mode;
        Fit fit;
        const char* style;
    };
    // "Stretch" is checked as Fit::Span, one picture across the box of all monitors, not as
    // Fit::Stretch, which would distort it to each monitor.
    for (const Case& c : {Case{"Fill", Fit::Fill, "5"}, Case{"Fit", Fit::Fit, "4"}, Case{"Stretch", Fit::Span, "6"}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", c.mode}}), Ok());
        ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", c.mode}}), Ok());
        expectShown(source, Monitors(3), c.fit);
        for (int m = 0; m < 3; ++m) {
            for (int w = 0; w < kWorkspaces; ++w) {
                // xfconf is read once without waiting, which is why it comes after expectShown has
                // waited for the screen.
                EXPECT_EQ(Xfconf(Backdrop(m, w, "last-image")), file) << m << "/" << w;
                EXPECT_EQ(Xfconf(Backdrop(m, w, "image-style")), QString(c.style)) << m << "/" << w;
            }
        }
    }
}

// One picture per monitor: each monitor shows its own, filled, on every workspace; the others keep theirs.
TEST_F(XfceDesktop, OnePicturePerMonitorGoesToThatMonitorsBackdrops)
{
    // No colour appears twice among the three pictures, so one that lands on the wrong monitor is
    // noticed.
    const QColor colours[][4] = {{Qt::red, Qt::green, Qt::blue, Qt::yellow},
                                 {Qt::cyan, Qt::magenta, Qt::white, Qt::darkGreen},
                                 {Qt::darkBlue, Qt::darkRed, Qt::gray, Qt::darkYellow}};
    std::vector<QImage> sources;
    std::vector<QString> files;
    for (int m = 0; m < 3; ++m) {
        sources.push_back(Quadrants({600 + 100 * m, 500}, colours[m][0], colours[m][1], colours[m][2], colours[m][3]));
        files.push_back(folder.path() + QStringLiteral("/monitor%1.png").arg(m));
        ASSERT_TRUE(sources.back().save(files.back()));
    }
    auto& live = start("XFCE");
    // All three are set before the first check, so the loop below also shows that a later call
    // left the earlier monitors alone.
    for (int m = 0; m < 3; ++m)
        ASSERT_EQ(
            live.module.call("setWallpaperForMonitor", ValueMap{{"path", files[m].toStdString()}, {"monitorIndex", m}}),
            Ok());
    for (int m = 0; m < 3; ++m) {
        // expectShown gets a list of one monitor here, so its messages always say "monitor 0";
        // this trace gives the real index.
        SCOPED_TRACE(m);
        expectShown(sources[m], {kMonitors[m]}, Fit::Fill);
        for (int w = 0; w < kWorkspaces; ++w) {
            EXPECT_EQ(Xfconf(Backdrop(m, w, "last-image")), files[m]) << w;
            // The calls pass no mode, yet the style must be the one that "Fill" gives in the test
            // above.
            EXPECT_EQ(Xfconf(Backdrop(m, w, "image-style")), QString("5")) << w;
        }
    }
}

} // namespace
} // namespace host::testing
