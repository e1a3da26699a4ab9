// How often applying a still reads its pictures on the live desktop: each picture once for its check and every
// drawing of that call, and one picture on every monitor of a layout once for all their bitmaps.
#include <QDir>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <map>

#include "live_fixture.h"
#include "live_pictures.h"

namespace host::testing {
namespace {

using engine::ValueList;
using engine::ValueMap;

// Counts the opens for reading of the files in a folder (closes without a write), by file name. Opens are watched
// too: the kernel folds an event into an identical one before it, which a close after an open never is.
class ReadCounter {
public:
    explicit ReadCounter(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watch(m_fd >= 0 ? inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE)
                            : -1)
    { }
    ~ReadCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadCounter(const ReadCounter&) = delete;
    ReadCounter& operator=(const ReadCounter&) = delete;

    [[nodiscard]] bool valid() const { return m_watch >= 0; }

    // The reads since the last call.
    std::map<QString, int> take()
    {
        std::map<QString, int> reads;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_CLOSE_NOWRITE))
                    ++reads[QString::fromLocal8Bit(event->name)];
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return reads;
    }

private:
    int m_fd;
    int m_watch;
};

using PictureReadsLive = LiveDesktopTest;

TEST_F(PictureReadsLive, EachPictureIsDecodedOnceACall)
{
    const QImage source = Quadrants({1600, 900}, Qt::red, Qt::green, Qt::blue, Qt::yellow);
    const QString pictures = folder.filePath("pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString jpeg = pictures + "/photo.jpg", png = pictures + "/photo.png";
    ASSERT_TRUE(source.save(jpeg, "JPEG", 95) && source.save(png, "PNG"));
    auto& live = start();
    const QString temp = folder.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    ReadCounter sources(pictures), bitmaps(temp);
    ASSERT_TRUE(sources.valid() && bitmaps.valid());
    // A fresh start draws what the state file holds once the root shows nothing: that redraw goes first.
    pumpUntil([] { return false; }, 600);
    sources.take();

    // The whole-desktop picture: checked, drawn, and drawn again for its mode from one read.
    for (const QString& file : {jpeg, png}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(live.module.call("setWallpaper", ValueMap{{"path", file.toStdString()}, {"mode", "Fill"}}), Ok());
        ExpectPicture(display->screenshot(), source, Monitors(3), Fit::Fill, Box(Monitors(3)));
        pumpUntil([] { return false; }, 100); // what the call decoded is let go
        EXPECT_EQ(sources.take(), (std::map<QString, int>{{QFileInfo(file).fileName(), 1}}));
    }

    // The same picture on the three monitors of a layout: its header and one decode for the three bitmaps, and
    // again for the three bitmaps of the monitors' image windows; each bitmap then read once, by its check and
    // every composition of the call together, or by its window.
    ValueList layout;
    for (int m = 0; m < 3; ++m)
        layout.push_back(
            ValueMap{{"monitorIndex", m}, {"type", "image"}, {"path", jpeg.toStdString()}, {"mode", "Fill"}});
    ASSERT_EQ(live.module.call("applyPerMonitorLayout", ValueMap{{"layout", layout}}), Ok());
    const QImage shot = display->screenshot();
    for (int m = 0; m < 3; ++m)
        ExpectPicture(shot, source, {kMonitors[m]}, Fit::Fill, kMonitors[m]);
    // The whole-desktop picture shows on the monitors the layout has not reached yet: read once as well.
    EXPECT_EQ(sources.take(), (std::map<QString, int>{{"photo.jpg", 4}, {"photo.png", 1}}));
    std::map<QString, int> once;
    for (const char* name : {"dkl_temp_monitor_%1_0.bmp", "dkl_temp_monitor_image_%1_0.bmp"})
        for (int m = 0; m < 3; ++m)
            once[QString::fromLatin1(name).arg(m)] = 1;
    EXPECT_EQ(bitmaps.take(), once);
}

} // namespace
} // namespace host::testing
