#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "host/platform/linux/qt_host_windows.h"
#include "host/platform/linux/qt_tray.h"

namespace host::testing {
namespace {

using namespace platform;
using platform::linux_desktop::QtHostWindows;
using platform::linux_desktop::QtTray;

// The application's picture, as the desktop entry and the pages show it.
QImage applicationPicture()
{
    const char* source = std::getenv("DUSKLANE_SOURCE_DIR");
    return QImage(QString::fromLocal8Bit(source ? source : ".") + QStringLiteral("/app/assets/icon.png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Mean difference per channel (0..255) between `icon` at `size` and the application's picture scaled to it.
double differenceAt(const QIcon& icon, int size, const QImage& picture)
{
    const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    if (shown.size() != QSize(size, size)) {
        ADD_FAILURE() << "asked for " << size << ", got " << shown.width() << "x" << shown.height();
        return 255.0;
    }
    const QImage expected = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
                std::abs(qAlpha(a) - qAlpha(b));
        }
    }
    return sum / (4.0 * size * size);
}

// Tray icon 1 of `window`, with the program's picture (resource 101) and its tip as `flags` ask.
TrayIconData trayIconOf(WindowId window, std::uint32_t flags)
{
    TrayIconData data;
    data.window = window;
    data.id = 1;
    data.flags = flags;
    if (flags & kNifIcon) {
        data.iconResource = 101;
    }
    if (flags & kNifTip) {
        data.tip = u"Dusklane";
    }
    return data;
}

// The icon is decoded off the UI thread: it arrives through the event loop.
bool eventually(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// The main window (its class names icon resource 101) and the tray icon show the application's picture at every
// size a tray or a window manager asks for.
TEST(AppIcon, TheWindowAndTheTrayShowTheApplicationsPictureAtTheSizesAskedFor)
{
    const QImage picture = applicationPicture();
    ASSERT_FALSE(picture.isNull()) << "app/assets/icon.png";

    QtHostWindows windows;
    HostWindowClass windowClass;
    windowClass.name = u"ICON_CLASS";
    windowClass.iconResource = 101;
    windowClass.proc = [&](WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
        return windows.defWindowProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(windows.registerClass(windowClass));
    const WindowId window =
        windows.createWindow(u"ICON_CLASS", u"dusklane", kWsOverlappedWindow, {10, 10}, {1280, 720}, 0);
    ASSERT_NE(window, 0u);
    QWidget* widget = windows.widget(window);
    // A window takes its icon once it is on the screen.
    windows.showWindow(window, ShowCommand::ShowNormal);
    ASSERT_TRUE(widget->isVisible());
    ASSERT_TRUE(eventually([&] { return !widget->windowIcon().isNull(); }));
    const QIcon windowIcon = widget->windowIcon();

    QtTray tray(windows);
    const TrayIconData data = trayIconOf(window, kNifIcon | kNifTip);
    ASSERT_TRUE(tray.addIcon(data));
    auto* trayIcon = qApp->findChild<QSystemTrayIcon*>(QString::fromLatin1(QtTray::kIconObjectName));
    ASSERT_NE(trayIcon, nullptr);
    // Once decoded the icon is at hand: the tray takes it at once.
    EXPECT_FALSE(trayIcon->icon().isNull());

    for (const auto& [name, icon] : {std::pair{"window", windowIcon}, std::pair{"tray", trayIcon->icon()}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(icon.isNull());
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            SCOPED_TRACE(size);
            EXPECT_LT(differenceAt(icon, size, picture), 4.0);
        }
        // Sizes between the prepared ones come out of the picture too.
        EXPECT_LT(differenceAt(icon, 40, picture), 8.0);
    }

    EXPECT_TRUE(tray.deleteIcon(window, 1));
    EXPECT_TRUE(windows.destroyWindow(window));
    EXPECT_TRUE(windows.unregisterClass(u"ICON_CLASS"));
}

// A tray icon asked for while the picture is still being decoded waits for it, and shows with it.
TEST(AppIcon, ATrayIconAskedForBeforeThePictureIsReadyShowsWithIt)
{
    QtHostWindows windows;
    HostWindowClass windowClass;
    windowClass.name = u"ICON_CLASS";
    windowClass.iconResource = 101;
    windowClass.proc = [&](WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
        return windows.defWindowProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(windows.registerClass(windowClass));
    const WindowId window =
        windows.createWindow(u"ICON_CLASS", u"dusklane", kWsOverlappedWindow, {10, 10}, {1280, 720}, 0);
    ASSERT_NE(window, 0u);
    QtTray tray(windows);
    const TrayIconData data = trayIconOf(window, kNifIcon);
    ASSERT_TRUE(tray.addIcon(data));
    auto* trayIcon = qApp->findChild<QSystemTrayIcon*>(QString::fromLatin1(QtTray::kIconObjectName));
    ASSERT_NE(trayIcon, nullptr);
    ASSERT_TRUE(eventually([&] { return !trayIcon->icon().isNull(); }));
    EXPECT_TRUE(trayIcon->isVisible());
    EXPECT_TRUE(windows.widget(window)->windowIcon().isNull()) << "a window never shown keeps its icon in hand";
    windows.showWindow(window, ShowCommand::ShowNormal);
    EXPECT_TRUE(eventually([&] { return !windows.widget(window)->windowIcon().isNull(); }));

    EXPECT_TRUE(tray.deleteIcon(window, 1));
    EXPECT_TRUE(windows.destroyWindow(window));
}

// The main window being shown: what the window manager and the notification area are sent (the icon property,
// the tray's D-Bus and X round trips) waits until the window's first frame is on the screen.
class FirstFrameFirst : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostWindowClass windowClass;
        windowClass.name = u"ICON_CLASS";
        windowClass.iconResource = 101;
        windowClass.proc = [this](WindowId window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
            return windows.defWindowProc(window, message, wParam, lParam);
        };
        ASSERT_TRUE(windows.registerClass(windowClass));
        window = windows.createWindow(u"ICON_CLASS", u"dusklane", kWsOverlappedWindow, {10, 10}, {640, 480}, 0);
        ASSERT_NE(window, 0u);
        widget = windows.widget(window);
    }
    void TearDown() override
    {
        if (window) {
            windows.destroyWindow(window);
        }
    }
    [[nodiscard]] bool exposed() const { return widget->windowHandle() && widget->windowHandle()->isExposed(); }
    [[nodiscard]] static QSystemTrayIcon* trayIcon()
    {
        return qApp->findChild<QSystemTrayIcon*>(QString::fromLatin1(QtTray::kIconObjectName));
    }

    QtHostWindows windows;
    WindowId window = 0;
    QWidget* widget = nullptr;
};

TEST_F(FirstFrameFirst, TheWindowsIconComesAfterItsFirstFrameAndAtOnceWhenItIsHiddenAgain)
{
    // The icon decoded before the window shows.
    bool decoded = false;
    QObject receiver;
    windows.withAppIcon(&receiver, [&](const QIcon&) { decoded = true; });
    ASSERT_TRUE(eventually([&] { return decoded; }));
    ASSERT_TRUE(widget->windowIcon().isNull());

    windows.showWindow(window, ShowCommand::ShowNormal);
    ASSERT_TRUE(widget->isVisible());
    ASSERT_FALSE(exposed()) << "the expose comes through the event loop";
    QCoreApplication::processEvents(); // the show's own turn: the window is not on the screen yet
    if (!exposed()) {
        EXPECT_TRUE(widget->windowIcon().isNull());
    }
    ASSERT_TRUE(eventually([&] { return exposed() && !widget->windowIcon().isNull(); }));

    // Hidden after being shown, a window takes a new icon at once: nothing waits for it.
    windows.showWindow(window, ShowCommand::Hide);
    ASSERT_FALSE(widget->isVisible());
    auto* main = static_cast<platform::linux_desktop::HostMainWindow*>(widget);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    main->takeIcon(QIcon(red));
    EXPECT_EQ(widget->windowIcon().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
}

TEST_F(FirstFrameFirst, ATrayIconAskedForWhileTheWindowShowsIsMadeAfterItsFirstFrame)
{
    QtTray tray(windows);
    const TrayIconData data = trayIconOf(window, kNifIcon | kNifTip);

    windows.showWindow(window, ShowCommand::ShowNormal);
    ASSERT_TRUE(widget->isVisible());
    ASSERT_FALSE(exposed());
    ASSERT_TRUE(tray.addIcon(data));
    EXPECT_FALSE(tray.addIcon(data)) << "asked for once";
    EXPECT_EQ(trayIcon(), nullptr) << "not made before the window's first frame";
    ASSERT_TRUE(eventually([&] { return trayIcon() != nullptr; }));
    EXPECT_TRUE(exposed());
    EXPECT_EQ(trayIcon()->toolTip(), QStringLiteral("Dusklane"));
    EXPECT_TRUE(eventually([&] { return !trayIcon()->icon().isNull() && trayIcon()->isVisible(); }));
    EXPECT_TRUE(tray.deleteIcon(window, 1));
    EXPECT_EQ(trayIcon(), nullptr);
}

TEST_F(FirstFrameFirst, ATrayIconTakenBackBeforeTheFirstFrameIsNeverMade)
{
    QtTray tray(windows);
    const TrayIconData data = trayIconOf(window, kNifTip);

    windows.showWindow(window, ShowCommand::ShowNormal);
    ASSERT_TRUE(widget->isVisible());
    ASSERT_FALSE(exposed());
    ASSERT_TRUE(tray.addIcon(data));
    EXPECT_TRUE(tray.deleteIcon(window, 1));
    EXPECT_FALSE(tray.deleteIcon(window, 1));
    ASSERT_TRUE(eventually([&] { return exposed(); }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(trayIcon(), nullptr);

    // Asked for again, and the tray goes before the frame: nothing is left to run.
    windows.showWindow(window, ShowCommand::Hide);
    windows.showWindow(window, ShowCommand::ShowNormal);
    ASSERT_TRUE(widget->isVisible());
    {
        QtTray early(windows);
        ASSERT_TRUE(early.addIcon(data));
    }
    settle.restart();
    while (settle.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(trayIcon(), nullptr);
}

} // namespace
} // namespace host::testing
