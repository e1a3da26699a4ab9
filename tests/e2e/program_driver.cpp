/*
 * Runs the program as a child process on an X display, reads what it shows from a tab-separated
 * file and operates it through `xdotool`. install() lays out the folder that start() and
 * environment() rely on, so it comes first. Lookups and waits go back to elements(), which reads
 * the geometry file afresh on each call, while input goes out through xdotool(). The start counter
 * names the output file of the current run, which diagnostics() quotes on a failure.
 */
#include "program_driver.h"

#include "tests/support/geometry_dump/widget_geometry_dump.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <thread>

#include <X11/Xlib.h>
#include <unistd.h>

namespace e2e {

namespace {

// How long a rectangle and name must stay unchanged before waitSettled() accepts them: about eight
// polls of Eventually().
constexpr auto kSettle = std::chrono::milliseconds(400);

QString binDir()
{
    // The variable wins; the fallback is relative to the test executable's own folder and needs a
    // QCoreApplication to exist.
    const QString dir = qEnvironmentVariable("DUSKLANE_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin") : dir;
}

// A hard link where the file system allows it (the program and module are large), else a copy.
bool linkOrCopy(const QString& from, const QString& to)
{
    // Both link() and QFile::copy() refuse a target that exists, so an earlier copy has to go
    // first.
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

// The last `bytes` bytes of a file: with 4000, a 10000-byte file is read from offset 6000. The cut
// ignores character borders, so the first character may come out damaged. A file that cannot be
// opened gives a short note instead, so a failure message can still be put together.
QString tail(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no %1)").arg(path);
    if (file.size() > bytes)
        file.seek(file.size() - bytes);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The timeout limits when a new round may begin, not how long `condition` itself takes, so a slow
// condition can overrun it.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        // QProcess learns of a child's end through the event loop. Without this, running() would
        // keep answering true inside a wait after the program had ended.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One look after the deadline: it catches a change during the last sleep, and makes a zero
    // timeout still check once.
    return condition();
}

// A tray manager announces itself by owning the selection `_NET_SYSTEM_TRAY_Sn`, where n is the
// screen number, so screen 0 is asked here. An owner of 0 means that nobody holds it. Each call
// opens and closes its own connection, so it can be polled, and a display that cannot be opened
// counts as having no tray.
bool NotificationAreaRuns(const QString& displayName)
{
    Display* display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const bool owned = XGetSelectionOwner(display, selection) != 0;
    XCloseDisplay(display);
    return owned;
}

bool StartNotificationArea(QProcess& tray, const QString& display)
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        return false;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tray.setProcessEnvironment(env);
    tray.setStandardOutputFile(QProcess::nullDevice());
    tray.setStandardErrorFile(QProcess::nullDevice());
    tray.start(trayer,
               {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"), QStringLiteral("left"),
                QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("64"),
                QStringLiteral("--heighttype"), QStringLiteral("pixel"), QStringLiteral("--height"),
                QStringLiteral("32"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                QStringLiteral("--transparent"), QStringLiteral("false")});
    // True means only that the process runs. It may not own the tray selection yet, so a caller
    // that needs the area polls NotificationAreaRuns() as well.
    return tray.waitForStarted(10000);
}

ProgramDriver::ProgramDriver(QString display, QString folder, QString apiBaseUrl)
    : m_display(std::move(display)), m_folder(std::move(folder)), m_apiBaseUrl(std::move(apiBaseUrl))
{ }

ProgramDriver::~ProgramDriver()
{
    // Gives the program a chance to end on SIGTERM; the destructor of QProcess would kill a
    // running child outright.
    stop();
}

QString ProgramDriver::home() const
{
    return m_folder + QStringLiteral("/home");
}

QString ProgramDriver::programPath() const
{
    if (!m_installed.isEmpty())
        return m_installed;
    return m_folder + QStringLiteral("/program/dusklane");
}

bool ProgramDriver::install()
{
    // canonicalPath() follows symbolic links, so a launcher that is a link leads to the folder of
    // the real program. In that case source and target are the same folder.
    const QString from = m_installed.isEmpty() ? binDir() : QFileInfo(m_installed).canonicalPath();
    const QString to = m_installed.isEmpty() ? m_folder + QStringLiteral("/program") : from;
    if (!QFile::exists(from + QStringLiteral("/dusklane")) || !QFile::exists(from + QStringLiteral("/data/app.so"))) {
        m_error = QStringLiteral("no built program in ") + from;
        return false;
    }
    if (!QDir().mkpath(to + QStringLiteral("/data/assets"))) {
        m_error = QStringLiteral("cannot make ") + to;
        return false;
    }
    // Copying is skipped for an installed program. There `from` equals `to`, and linkOrCopy()
    // would remove the file before trying to link it to itself.
    bool ok = !m_installed.isEmpty() ||
        (linkOrCopy(from + QStringLiteral("/dusklane"), to + QStringLiteral("/dusklane")) &&
         linkOrCopy(from + QStringLiteral("/data/app.so"), to + QStringLiteral("/data/app.so")));
    // Hidden files are asked for because the iterator otherwise leaves out names that begin with a
    // dot.
    QDirIterator assets(from + QStringLiteral("/data/assets"), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
    // Keeps the folder layout: `from`/data/assets/a/b.png goes to `to`/data/assets/a/b.png, with
    // the folder `a` made first. The first failure ends the loop.
    while (ok && m_installed.isEmpty() && assets.hasNext()) {
        const QString file = assets.next();
        const QString target =
            to + QStringLiteral("/data/assets/") + QDir(from + QStringLiteral("/data/assets")).relativeFilePath(file);
        ok = QDir().mkpath(QFileInfo(target).path()) && linkOrCopy(file, target);
    }
    // The module reads its back end from the `.env` asset beside it.
    QFile env(to + QStringLiteral("/data/assets/.env"));
    // The `.env` copied above may be a hard link to the one in the build folder. Removing the name
    // first makes open() create a new file, where writing in place would change the build's own.
    QFile::remove(env.fileName());
    ok = ok && env.open(QIODevice::WriteOnly) &&
        env.write(QStringLiteral("API_BASE_URL=%1\nSITE_BASE_URL=%1\n").arg(m_apiBaseUrl).toUtf8()) > 0;
    env.close();
    // These are the folders environment() points the program at, made for an installed program
    // too. Folders that exist already count as success, so install() can run again on the same
    // folder.
    for (const char* dir : {"/home", "/home/config", "/home/data", "/home/cache", "/home/state", "/run"})
        ok = ok && QDir().mkpath(m_folder + QLatin1String(dir));
    // The XDG rules want the runtime folder to be accessible to its owner alone (mode 0700).
    ok = ok &&
        QFile::setPermissions(m_folder + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ok)
        m_error = QStringLiteral("cannot copy the program into ") + to;
    return ok;
}

// Built anew at each start() from the test's own environment, so a changed video output or session
// bus takes effect at the next start and not in a running program.
QProcessEnvironment ProgramDriver::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home() + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QStringLiteral("/run"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Forces X11 even when the test is run from a Wayland session, since `xdotool` reaches X
    // windows.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Empty has to remove the variable, not just skip it: the test's own environment may carry a
    // value that would be passed on.
    if (m_videoOutput.isEmpty())
        env.remove(QStringLiteral("DUSKLANE_VIDEO_OUTPUT"));
    else
        env.insert(QStringLiteral("DUSKLANE_VIDEO_OUTPUT"), m_videoOutput);
    // The geometry file comes from a test plugin Qt loads into the program: the shipped program has no such code.
    env.insert(QLatin1String(WidgetGeometryDump::kFileVariable), m_folder + QStringLiteral("/geometry.tsv"));
    // Our folder goes in front and an inherited path is kept: `/ours` and `/theirs` give
    // `/ours:/theirs`. With nothing inherited there is no trailing colon.
    const QString pluginPath = env.value(QStringLiteral("QT_PLUGIN_PATH"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"),
               QStringLiteral(DUSKLANE_GEOMETRY_PLUGIN_PATH) +
                   (pluginPath.isEmpty() ? QString() : QLatin1Char(':') + pluginPath));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QLatin1String(WidgetGeometryDump::kPluginKey));
    // The program keeps its session in the keyring on this bus.
    if (!m_sessionBus.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);
    return env;
}

// Call it only when the previous run has ended: QProcess refuses to start a second child while one
// runs. True means that the process exists, not that a window is up; waitForWidget() tells that.
bool ProgramDriver::start()
{
    // The folder outlives a run. A file left from the last one would make elements() report
    // widgets that the new program has not drawn yet.
    QFile::remove(m_folder + QStringLiteral("/geometry.tsv"));
    // A pause marker left from the last run would keep the new one from writing its geometry at
    // all.
    pauseGeometry(false);
    // Each run writes to its own file, beginning with `output-1.txt`, so a restart does not
    // overwrite the output of the run before.
    ++m_starts;
    m_process.setProcessEnvironment(environment());
    m_process.setWorkingDirectory(m_folder);
    m_process.setStandardOutputFile(m_folder + QStringLiteral("/output-%1.txt").arg(m_starts));
    m_process.setStandardErrorFile(m_folder + QStringLiteral("/output-%1.txt").arg(m_starts), QIODevice::Append);
    m_process.start(programPath(), {});
    if (!m_process.waitForStarted(20000)) {
        m_error = QStringLiteral("the program did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

// False while QProcess is still in its starting state, and it changes only once events are
// processed or one of the waitFor calls notices the end.
bool ProgramDriver::running() const
{
    return m_process.state() == QProcess::Running;
}

qint64 ProgramDriver::pid() const
{
    return m_process.processId();
}

// A program that has already ended answers at once. A crash or a kill by signal gives -1, which no
// normal exit code on Unix can be, so 0 stands for an orderly end.
std::optional<int> ProgramDriver::waitForExit(std::chrono::milliseconds timeout)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(static_cast<int>(timeout.count())))
        return std::nullopt;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void ProgramDriver::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        // Waits again after the kill, so that the child is really gone before its folder or this
        // object is reused. Altogether stop() can block for about 20 seconds.
        m_process.waitForFinished(10000);
    }
}

// The marker works by existing: it is created empty and closed at once, and its content does not
// matter.
void ProgramDriver::pauseGeometry(bool paused)
{
    const QString marker = m_folder + QStringLiteral("/geometry.tsv.pause");
    if (paused)
        QFile(marker).open(QIODevice::WriteOnly);
    else
        QFile::remove(marker);
}

// A file that is missing or not yet written gives an empty list, just as if nothing were shown.
std::vector<UiElement> ProgramDriver::elements() const
{
    std::vector<UiElement> out;
    QFile file(m_folder + QStringLiteral("/geometry.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Fields 0 to 8 are required. The empty piece after the last newline has one field and
        // drops out here, as does any row cut short.
        if (fields.size() < 9)
            continue;
        UiElement element;
        element.kind = QString::fromUtf8(fields[0]);
        element.name = QString::fromUtf8(fields[1]);
        element.rect = QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt());
        element.window = fields[6].toULong();
        element.enabled = fields[7] == "1";
        element.text = QString::fromUtf8(fields[8]);
        // The last two fields are optional: without them an element counts as covered and as fully
        // opaque.
        element.onTop = fields.size() > 9 && fields[9] == "1";
        element.opacity = fields.size() > 10 ? fields[10].trimmed().toInt() : 100;
        out.push_back(std::move(element));
    }
    return out;
}

// Both strings must match exactly, and the first match in file order wins when a name occurs
// twice. Moving the element out is fine because the list is this call's own copy.
std::optional<UiElement> ProgramDriver::find(const QString& kind, const QString& name) const
{
    for (UiElement& element : elements()) {
        if (element.kind == kind && element.name == name)
            return std::move(element);
    }
    return std::nullopt;
}

namespace {

// Gives up at once when the program has ended.
std::optional<UiElement> waitSettled(const std::function<std::optional<UiElement>()>& look,
                                     const std::function<bool()>& running, std::chrono::milliseconds timeout)
{
    // The reading that began the current still period. It is what gets returned, so its text and
    // enabled state can be older than the last poll; read the widget again where those matter.
    std::optional<UiElement> seen;
    auto since = std::chrono::steady_clock::now();
    bool ended = false;
    const bool settled = Eventually(
        [&] {
            // True ends the polling in Eventually() at once; `ended` then tells this apart from a
            // settled element.
            if (!running())
                return ended = true;
            auto now = look();
            const auto time = std::chrono::steady_clock::now();
            // Appearing, vanishing, moving or giving way to another name restarts the clock. A
            // widget that slides until 100 ms and then rests is returned at the first poll from
            // 500 ms on.
            if (!now || !seen || now->rect != seen->rect || now->name != seen->name) {
                seen = std::move(now);
                since = time;
                return false;
            }
            return time - since >= kSettle;
        },
        timeout);
    return settled && !ended ? seen : std::nullopt;
}

} // namespace

std::optional<UiElement> ProgramDriver::waitForWidget(const QString& name, std::chrono::milliseconds timeout)
{
    return waitSettled([&] { return widget(name); }, [this] { return running(); }, timeout);
}

std::optional<UiElement> ProgramDriver::waitForWidgetPrefix(const QString& prefix, std::chrono::milliseconds timeout)
{
    // The first match in file order is taken at each poll. When a different widget becomes first,
    // its name differs and the settling starts over.
    return waitSettled(
        [&]() -> std::optional<UiElement> {
            for (UiElement& element : elements()) {
                if (element.kind == QLatin1String("widget") && element.name.startsWith(prefix))
                    return std::move(element);
            }
            return std::nullopt;
        },
        [this] { return running(); }, timeout);
}

// Blocks until the tool has ended, 20 seconds at most. The arguments go to it as a list without a
// shell, so typed text needs no quoting. Only a failure writes error(), so an old reason stays
// there after a later success.
bool ProgramDriver::xdotool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error = QStringLiteral("xdotool %1 failed: %2")
                      .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAllStandardError()));
        return false;
    }
    return true;
}

// Two commands in order: `--sync` holds the first until the pointer has moved, so the press lands
// at the new place. Buttons follow X numbering: 1 left, 3 right, 5 one wheel step down.
bool ProgramDriver::click(QPoint at, int button)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y())}) &&
        xdotool({QStringLiteral("click"), QString::number(button)});
}

bool ProgramDriver::type(const QString& text)
{
    // `--` ends the options, so text that begins with a dash is typed and not parsed.
    return xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), text});
}

bool ProgramDriver::key(const QString& keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--"), keys});
}

bool ProgramDriver::activate(unsigned long window)
{
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
}

QString ProgramDriver::diagnostics() const
{
    // Where each one is and how it is drawn, and since when the file has not changed (what is shown stayed the
    // same, or the program's UI thread has not run).
    QStringList shown;
    for (const UiElement& element : elements()) {
        // Names with a slash are inner parts, such as a field's `/QLineEdit`; leaving them out
        // keeps the message short.
        if (element.kind == QLatin1String("widget") && element.name.contains(QLatin1Char('/'))) {
            continue;
        }
        // One entry reads like `widget PageStack 240,60 1200x800`, followed by the notes on fading
        // and covering.
        QString entry = QStringLiteral("%1 %2 %3,%4 %5x%6")
                            .arg(element.kind, element.name)
                            .arg(element.rect.x())
                            .arg(element.rect.y())
                            .arg(element.rect.width())
                            .arg(element.rect.height());
        if (element.opacity < 100) {
            entry += QStringLiteral(" faded to %1 %").arg(element.opacity);
        }
        if (!element.onTop) {
            entry += QStringLiteral(" covered");
        }
        shown << entry;
    }
    const QFileInfo file(m_folder + QStringLiteral("/geometry.tsv"));
    const QString age = file.exists()
        ? QStringLiteral("%1 ms ago").arg(file.lastModified().msecsTo(QDateTime::currentDateTime()))
        : QStringLiteral("never");
    return QStringLiteral("--- shown (geometry file written %1): ").arg(age) + shown.join(QStringLiteral(", ")) +
        QStringLiteral("\n--- program output:\n") +
        tail(m_folder + QStringLiteral("/output-%1.txt").arg(m_starts), 4000) + QStringLiteral("\n--- program log:\n") +
        tail(home() + QStringLiteral("/state/dusklane/dusklane.log"), 6000);
}

} // namespace e2e
