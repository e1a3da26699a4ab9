#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <list>
#include <memory>

#include "desktops_fixture.h"

namespace host::testing {

using namespace std::chrono_literals;

// Videos on a desktop whose own programs run on the test display: the desktop program (xfdesktop, Caja,
// Nemo, GNOME Shell), another window manager in openbox's place, a compositing manager. Each program is
// stopped after the test, and openbox comes back where it was replaced.
class DesktopProgramsTest : public DesktopBackgroundTest {
protected:
    void SetUp() override
    {
        DesktopBackgroundTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        clip = folder.path() + "/clip.mp4";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "20", "-pix_fmt",
                      "yuv420p", "-c:v", "mpeg4", "-q:v", "5", clip});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        stop();
        for (auto it = programs.rbegin(); it != programs.rend(); ++it)
            end(**it);
        programs.clear();
        if (windowManagerReplaced) {
            // Detached from the test's output: a runner waits for every holder of that pipe to end.
            QProcess openbox;
            openbox.setProgram("openbox");
            openbox.setArguments({"--replace", "--sm-disable"});
            openbox.setProcessEnvironment(environment());
            openbox.setStandardOutputFile(QProcess::nullDevice());
            openbox.setStandardErrorFile(QProcess::nullDevice());
            openbox.startDetached();
            Eventually([&] { return windowManagerName() == "Openbox"; }, 10s);
        }
        if (display)
            display->resetLayout();
    }

    // The program and whatever it started in its process group.
    static void end(QProcess& program)
    {
        if (program.state() == QProcess::NotRunning)
            return;
        const auto group = static_cast<pid_t>(program.processId());
        ::kill(-group, SIGTERM);
        if (!program.waitForFinished(5000))
            ::kill(-group, SIGKILL);
        program.waitForFinished();
        ::kill(-group, SIGKILL); // helpers that outlived it
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display->name());
        return env;
    }

    // A program on the test display, in this test's private session; it ends with the test.
    QProcess& run(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env.isEmpty() ? environment() : env);
        // Their output goes to files: a helper they leave running must not hold the test runner's pipe.
        const QString log = folder.path() + "/" + QFileInfo(program).fileName() + ".log";
        process->setStandardOutputFile(log, QIODevice::Append);
        process->setStandardErrorFile(log, QIODevice::Append);
        process->setChildProcessModifier([] { ::setsid(); });
        process->start(program, arguments);
        process->waitForStarted();
        programs.push_back(std::move(process));
        return *programs.back();
    }

    // A program that refuses to run as root (Nemo's desktop), as an ordinary user with a home and a session
    // bus of its own; as it is where the tests do not run as root.
    // Its desktop folder holds one file, so that it shows an icon.
    QProcess& runAsUser(const QString& program, const QStringList& arguments)
    {
        userHome = std::make_unique<QTemporaryDir>();
        const QString home = userHome->path();
        QDir().mkpath(home + "/Desktop");
        QFile note(home + "/Desktop/notes.txt");
        note.open(QIODevice::WriteOnly);
        note.write("an icon on the desktop\n");
        note.close();
        if (geteuid() != 0) {
            QProcessEnvironment env = environment();
            env.insert("HOME", home);
            return run(program, arguments, env);
        }
        const auto own = [](const QString& path) { return ::chown(path.toLocal8Bit().constData(), 65534, 65534) == 0; };
        own(home);
        own(home + "/Desktop");
        own(home + "/Desktop/notes.txt");
        QStringList command = {"--reuid=65534",
                               "--regid=65534",
                               "--clear-groups",
                               "env",
                               "-i",
                               "DISPLAY=" + display->name(),
                               "HOME=" + home,
                               "XDG_RUNTIME_DIR=" + home,
                               "PATH=/usr/bin:/bin",
                               "dbus-run-session",
                               "--",
                               program};
        command += arguments;
        return run("setpriv", command);
    }

    // The running window manager's name (_NET_WM_NAME of its check window).
    QString windowManagerName() const
    {
        const auto id = RunTool("xprop", {"-display", display->name(), "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"});
        if (!id || !id->contains("# "))
            return {};
        const QString window = id->section("# ", 1).trimmed();
        const auto name = RunTool("xprop", {"-display", display->name(), "-id", window, "-notype", "_NET_WM_NAME"});
        if (!name || !name->contains('"'))
            return {};
        return name->section('"', 1, 1);
    }

    // Another window manager in openbox's place; false when it did not take over.
    bool replaceWindowManager(const QString& program, const QStringList& arguments, const QString& name)
    {
        windowManagerReplaced = true;
        run(program, arguments);
        return Eventually([&] { return windowManagerName() == name; }, 20s);
    }

    // What the screen shows as ImageMagick's import reads it (it sees a compositing manager's 32-bit windows,
    // which a plain read of the root does not).
    QImage importShot() const
    {
        QProcess import;
        import.setProcessEnvironment(environment());
        // Uncompressed: a compressed picture of a whole screen of video takes seconds to write.
        import.start("import", {"-window", "root", "ppm:-"});
        if (!import.waitForFinished(30000) || import.exitCode() != 0)
            return {};
        return QImage::fromData(import.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
    }

    QImage shot() const { return useImport ? importShot() : display->screenshot(); }

    // The areas where the video's frames do not advance: each looked at in two looks at the whole screen a
    // moment apart until it differs and is not dark, or time is up.
    std::vector<QRect> stillAreas(std::vector<QRect> areas) const
    {
        Eventually(
            [&] {
                const QImage first = shot();
                std::this_thread::sleep_for(200ms);
                const QImage second = shot();
                std::erase_if(areas, [&](const QRect& area) {
                    const QImage a = first.copy(area);
                    bool dark = true;
                    for (int y = 0; y < a.height() && dark; y += 37)
                        for (int x = 0; x < a.width() && dark; x += 41)
                            dark = qGray(a.pixel(x, y)) < 16;
                    return !dark && a != second.copy(area);
                });
                return areas.empty();
            },
            20s);
        return areas;
    }
    void expectFramesAdvance(const std::vector<QRect>& areas) const
    {
        for (const QRect& area : stillAreas(areas))
            ADD_FAILURE() << "no moving video at " << area.x() << "," << area.y() << " " << area.width() << "x"
                          << area.height();
    }

    // The desktop's icons: the pixels of a corner of the first monitor that differ from its backdrop (the colour
    // at the corner's far end, where no icon goes).
    // Far enough from the backdrop to be an icon's own pixel, not an edge blended with what lies below it.
    static constexpr int kIconDistance = 40;
    struct Icons {
        QRect area;
        QImage pixels;
        QRgb backdrop = 0;
        int count = 0;
    };
    Icons icons(const QRect& corner = QRect(0, 0, 400, 700)) const
    {
        Icons found;
        found.pixels = shot().copy(corner);
        found.area = corner;
        found.backdrop = found.pixels.pixel(found.pixels.width() - 1, found.pixels.height() - 1);
        for (int y = 0; y < found.pixels.height(); ++y)
            for (int x = 0; x < found.pixels.width(); ++x)
                found.count += !Near(found.pixels.pixel(x, y), found.backdrop, kIconDistance);
        return found;
    }
    // The share of the icons' pixels that the screen still shows as they were.
    double iconsShown(const Icons& before) const
    {
        const QImage now = shot().copy(before.area);
        int kept = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (!Near(before.pixels.pixel(x, y), before.backdrop, kIconDistance))
                    kept += Near(now.pixel(x, y), before.pixels.pixel(x, y), 24);
        return before.count ? static_cast<double>(kept) / before.count : 0.0;
    }

    bool plainEverywhere(QRgb colour) const
    {
        const QImage now = shot();
        for (const QRect& m : kMonitors)
            if (!Near(now.pixel(m.center()), colour, 10))
                return false;
        return true;
    }

    QString clip;
    bool useImport = false;
    bool windowManagerReplaced = false;
    std::list<std::unique_ptr<QProcess>> programs;
    std::unique_ptr<QTemporaryDir> userHome;
};

} // namespace host::testing
