#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace e2e {

// One entry of the geometry file the test plugin writes from inside the program (tests/support/geometry_dump).
struct UiElement {
    QString kind; // "widget", "window" or "action"
    QString name;
    QRect rect; // screen coordinates
    unsigned long window = 0;
    bool enabled = false;
    QString text;
    // What the window draws at the element's centre is the element or one of its children.
    bool onTop = false;
    // The strength it is drawn with, in percent (below 100 while it or an ancestor fades).
    int opacity = 100;

    [[nodiscard]] QPoint centre() const { return rect.center(); }
};

// Polls a condition of the real program (its own clock runs; nothing here can step it).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// True while a notification area (the XEmbed system tray) runs on the display.
bool NotificationAreaRuns(const QString& display);

// Starts `trayer` (a small panel with a notification area, 64 x 32 at the primary monitor's bottom left) in
// `tray`; false when it is missing or did not start.
bool StartNotificationArea(QProcess& tray, const QString& display);

// The built program started as a user would start it: its own copy of the program folder (so that its `.env`
// names the test's back end), its own home and XDG folders, on the test display, driven with xdotool.
class ProgramDriver {
public:
    // `folder` holds the program copy, the home and the geometry file; it survives restarts.
    ProgramDriver(QString display, QString folder, QString apiBaseUrl);
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // Copies the program, its module and assets beside a `.env` of ours; false with a reason in error().
    bool install();
    // Runs an installed program through `launcher` instead of a copy; install() then only writes its `.env` and
    // makes the home.
    void useInstalledProgram(QString launcher) { m_installed = std::move(launcher); }
    bool start();
    [[nodiscard]] bool running() const;
    [[nodiscard]] qint64 pid() const;
    // Waits for the program to end by itself; its exit code, or nothing when it does not end in time.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Ends it (terminate, then kill) if it still runs.
    void stop();

    // The elements shown now (the latest geometry file).
    [[nodiscard]] std::vector<UiElement> elements() const;
    [[nodiscard]] std::optional<UiElement> find(const QString& kind, const QString& name) const;
    [[nodiscard]] std::optional<UiElement> widget(const QString& name) const { return find("widget", name); }
    // Waits until a widget of that name (or starting with the prefix) is shown, with its rectangle settled.
    std::optional<UiElement> waitForWidget(const QString& name, std::chrono::milliseconds timeout);
    std::optional<UiElement> waitForWidgetPrefix(const QString& prefix, std::chrono::milliseconds timeout);

    // Real input through XTEST on the test display.
    bool click(QPoint at, int button = 1);
    bool click(const UiElement& element, int button = 1) { return click(element.centre(), button); }
    bool type(const QString& text);
    bool key(const QString& keys);
    bool activate(unsigned long window);

    [[nodiscard]] QString home() const;
    [[nodiscard]] QString programPath() const;
    // The program's own diagnostic file and what it printed, for a failure message.
    [[nodiscard]] QString diagnostics() const;
    [[nodiscard]] const QString& error() const { return m_error; }
    // While paused, the program stops writing its geometry file (and the work of finding it out).
    void pauseGeometry(bool paused);
    // libmpv's video output for the next start: "x11" unless set; empty leaves the choice to the program.
    void setVideoOutput(QString output) { m_videoOutput = std::move(output); }
    // The session bus (and so the keyring) of the next start; unset keeps the one of the test session.
    void setSessionBus(QString address) { m_sessionBus = std::move(address); }

private:
    bool xdotool(const QStringList& arguments);
    [[nodiscard]] QProcessEnvironment environment() const;

    QString m_display;
    QString m_folder;
    QString m_apiBaseUrl;
    QString m_installed;
    QString m_error;
    QString m_videoOutput = QStringLiteral("x11");
    QString m_sessionBus;
    QProcess m_process;
    int m_starts = 0;
};

} // namespace e2e
