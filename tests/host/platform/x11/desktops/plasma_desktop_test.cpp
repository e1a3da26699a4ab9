// KDE Plasma through a stand-in of its shell's scripting interface on the private session bus: the scripts the
// calls send run in a script engine against desktop containments on the test display's screens.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

#include <mutex>

#include "desktops_fixture.h"

namespace host::testing {
namespace {

using engine::ValueMap;

// The containments a script reaches: desktops() and screenGeometry() as Plasma's scripting offers them; what
// the script writes stays in each containment's `plugin` and `config` ("group/key" to value).
constexpr const char* kPrelude = R"JS(
var __containments = __screensOfContainments.map(function (s) {
    return { screen: s, wallpaperPlugin: "org.kde.image", currentConfigGroup: [], config: {},
             writeConfig: function (key, value) { this.config[this.currentConfigGroup.join("/") + "/" + key] = value; } };
});
function desktops() { return __containments; }
function screenGeometry(i) { var g = __screens[i]; return { x: g[0], y: g[1], width: g[2], height: g[3] }; }
)JS";

class PlasmaStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    // Containments on screens 0, 1 and 2 (the test display's monitors) and one on no screen.
    PlasmaStandIn() { m_containments = QJsonArray{0, 1, 2, -1}; }

    void setLocked(bool locked)
    {
        std::lock_guard lock(m_mutex);
        m_locked = locked;
    }
    // What each containment holds after the scripts so far: {"plugin", "config"}.
    [[nodiscard]] QJsonArray containments() const
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    [[nodiscard]] int scripts() const
    {
        std::lock_guard lock(m_mutex);
        return m_scripts;
    }

public slots:
    QString evaluateScript(const QString& script)
    {
        std::lock_guard lock(m_mutex);
        ++m_scripts;
        if (m_locked) {
            sendErrorReply(QDBusError::Failed, "Widgets are locked");
            return {};
        }
        QJSEngine engine;
        QJsonArray screens;
        for (const QRect& m : kMonitors)
            screens.append(QJsonArray{m.x(), m.y(), m.width(), m.height()});
        engine.globalObject().setProperty("__screens", engine.toScriptValue(screens.toVariantList()));
        engine.globalObject().setProperty("__screensOfContainments",
                                          engine.toScriptValue(m_containments.toVariantList()));
        engine.evaluate(kPrelude);
        // Earlier scripts' results carry over, as Plasma keeps them.
        for (int i = 0; i < m_state.size(); ++i) {
            const QJsonObject held = m_state[i].toObject();
            QJSValue c = engine.evaluate(QStringLiteral("__containments[%1]").arg(i));
            c.setProperty("wallpaperPlugin", held["plugin"].toString());
            c.setProperty("config", engine.toScriptValue(held["config"].toObject().toVariantMap()));
        }
        const QJSValue result = engine.evaluate(script);
        if (result.isError()) {
            sendErrorReply(QDBusError::Failed, result.toString());
            return {};
        }
        QJsonArray state;
        const QJSValue all = engine.evaluate("__containments");
        for (int i = 0; i < m_containments.size(); ++i) {
            const QJSValue c = all.property(static_cast<quint32>(i));
            state.append(
                QJsonObject{{"plugin", c.property("wallpaperPlugin").toString()},
                            {"config", QJsonObject::fromVariantMap(c.property("config").toVariant().toMap())}});
        }
        m_state = state;
        return {};
    }

private:
    mutable std::mutex m_mutex;
    QJsonArray m_containments;
    QJsonArray m_state;
    bool m_locked = false;
    int m_scripts = 0;
};

class PlasmaDesktop : public DesktopBackgroundTest {
protected:
    void SetUp() override
    {
        DesktopBackgroundTest::SetUp();
        if (IsSkipped())
            return;
        // Its own connection and thread: the host's calls block until it answers.
        standIn.moveToThread(&thread);
        thread.start();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in"));
        ASSERT_TRUE(bus->isConnected());
        ASSERT_TRUE(bus->registerObject("/PlasmaShell", &standIn, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus->registerService("org.kde.plasmashell"));
    }
    void TearDown() override
    {
        stop();
        if (bus) {
            bus->unregisterService("org.kde.plasmashell");
            bus->unregisterObject("/PlasmaShell");
            QDBusConnection::disconnectFromBus("stand-in");
        }
        thread.quit();
        thread.wait();
    }

    [[nodiscard]] QString config(int containment, const QString& key) const
    {
        return standIn.containments()[containment].toObject()["config"].toObject()[key].toVariant().toString();
    }
    [[nodiscard]] QString plugin(int containment) const
    {
        return standIn.containments()[containment].toObject()["plugin"].toString();
    }
    [[nodiscard]] QString image(int containment) const
    {
        return config(containment, "Wallpaper/org.kde.image/General/Image");
    }
    [[nodiscard]] QString fillMode(int containment) const
    {
        return config(containment, "Wallpaper/org.kde.image/General/FillMode");
    }
    static QString Url(const QString& file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); }

    PlasmaStandIn standIn;
    QThread thread;
    std::unique_ptr<QDBusConnection> bus;
};

// The whole-desktop picture goes to every containment, the one on no screen too, with the fill mode of the
// module's mode; a file name with quotes and backslashes stays data.
TEST_F(PlasmaDesktop, WholeDesktopPictureGoesToEveryContainmentWithItsFillMode)
{
    const QString file = folder.path() + "/it's \"quoted\" \\ too.png";
    ASSERT_TRUE(Quadrants({64, 64}, Qt::red, Qt::green, Qt::blue, Qt::yellow).save(file));
    auto& live = start("KDE");
    const std::pair<const char*, const char*> modes[] = {
        {"Fill", "2"}, {"Fit", "1"}, {"Tile", "3"}, {"Per-Monitor", "6"}};
    for (const auto& [mode, fill] : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", mode}}), Ok());
        ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", mode}}), Ok());
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(plugin(c), "org.kde.image") << c;
            EXPECT_EQ(image(c), Url(file)) << c;
            EXPECT_EQ(fillMode(c), QString(fill)) << c;
        }
    }
}

// Plasma has no placement over all monitors: the spanned picture comes to each screen's containment cut for
// its monitor, so that side by side they show the picture spanned.
TEST_F(PlasmaDesktop, SpannedPictureComesCutPerMonitor)
{
    const QImage source = Quadrants({800, 400}, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QString file = folder.path() + "/quadrants.png";
    ASSERT_TRUE(source.save(file));
    auto& live = start("KDE");
    ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", "Stretch"}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Stretch"}}), Ok());

    const auto monitors = Monitors(3);
    const QRect box = Box(monitors);
    QImage together(box.size(), QImage::Format_RGB32);
    together.fill(Qt::black);
    QPainter painter(&together);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const QImage part(QUrl(image(c)).toLocalFile());
        ASSERT_EQ(part.size(), monitors[c].size());
        painter.drawImage(monitors[c].topLeft(), part);
    }
    painter.end();
    ExpectPicture(together, source, monitors, Fit::Span, box);
}

// One monitor's picture goes to the containment on that monitor's screen; the others keep the desktop's.
TEST_F(PlasmaDesktop, OneMonitorsPictureGoesToTheContainmentOnItsScreen)
{
    const QString first = folder.path() + "/first.png", second = folder.path() + "/second.png";
    ASSERT_TRUE(Quadrants({64, 64}, Qt::red, Qt::green, Qt::blue, Qt::yellow).save(first));
    ASSERT_TRUE(Quadrants({64, 64}, Qt::cyan, Qt::magenta, Qt::white, Qt::black).save(second));
    auto& live = start("KDE");
    ASSERT_EQ(live.module.call("setWallpaperMode", ValueMap{{"mode", "Fit"}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", first.toStdString()}, {"mode", "Fit"}}), Ok());
    ASSERT_EQ(live.module.call("setWallpaperForMonitor", ValueMap{{"path", second.toStdString()}, {"monitorIndex", 1}}),
              Ok());
    EXPECT_EQ(image(1), Url(second));
    EXPECT_EQ(fillMode(1), "2");
    for (int c : {0, 2}) {
        EXPECT_EQ(image(c), Url(first)) << c;
        EXPECT_EQ(fillMode(c), "2") << c;
    }
    // The containment on no screen is no monitor's: it keeps the whole-desktop picture as it was set.
    EXPECT_EQ(fillMode(3), "1");
}

// A Plasma that refuses the script (widgets locked) or no Plasma on the bus: the call fails.
TEST_F(PlasmaDesktop, AShellThatDoesNotTakeTheScriptFailsTheCall)
{
    const QString file = folder.path() + "/picture.png";
    ASSERT_TRUE(Quadrants({64, 64}, Qt::red, Qt::green, Qt::blue, Qt::yellow).save(file));
    auto& live = start("KDE");
    standIn.setLocked(true);
    EXPECT_FALSE(
        live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Fill"}}).isSuccess());
    EXPECT_FALSE(live.module.call("setWallpaperForMonitor", ValueMap{{"path", file.toStdString()}, {"monitorIndex", 0}})
                     .isSuccess());
    EXPECT_GE(standIn.scripts(), 2);

    bus->unregisterService("org.kde.plasmashell");
    EXPECT_FALSE(
        live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Fill"}}).isSuccess());
}

} // namespace
} // namespace host::testing

#include "plasma_desktop_test.moc"
