// Files dropped onto the module's view, sent the way the window system delivers them: to the host's window,
// which routes them to the widget under the cursor.

#include "host/platform/linux/view_file_drop.h"
#include "host_window_fixture.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gmock/gmock.h>

using engine::FileDrop;
using host::platform::linux_desktop::ViewFileDrop;

namespace {

// Plays drag and drop events into the main window's QWindow and checks what ViewFileDrop tells its
// listeners. Recorder builds handlers that write into a Recorded, the fixture's helpers send the
// enter, move, drop and leave, and the tests compare the recorded events, paths and last position.
// The enter, move and drop helpers also return whether the event was accepted, which is how a
// refused drag shows. The handlers keep a reference to their Recorded, so it must live for as long
// as events are sent.
struct Recorded {
    std::vector<std::string> events;
    std::vector<std::string> paths;
    FileDrop::Point last;
};

// The tag is captured by value and put before each event name, so "a:" records "a:entered" and two
// listeners can be told apart. The paths change only on a drop; the position changes on enter,
// move and drop, but not on exit.
FileDrop::Handlers Recorder(Recorded& out, const std::string& tag = {})
{
    FileDrop::Handlers h;
    h.entered = [&out, tag](FileDrop::Point p) {
        out.events.push_back(tag + "entered");
        out.last = p;
    };
    h.moved = [&out, tag](FileDrop::Point p) {
        out.events.push_back(tag + "moved");
        out.last = p;
    };
    h.exited = [&out, tag] { out.events.push_back(tag + "exited"); };
    h.dropped = [&out, tag](const std::vector<std::string>& paths, FileDrop::Point p) {
        out.events.push_back(tag + "dropped");
        out.paths = paths;
        out.last = p;
    };
    return h;
}

class FileDropTest : public HostWindowFixture {
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        embed();
        // Takes m_view, so it has to follow the base SetUp that creates it.
        m_drop = std::make_unique<ViewFileDrop>(m_view);
        mainWindow()->show();
        // Showing the window creates the native window that send() addresses and lays out the
        // label, whose place overChild() maps.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow()));
        ASSERT_TRUE(m_dir.isValid());
        // Neither file is created, since only their paths travel in the URLs. The space in this
        // name has to come back as a plain space in the local path.
        m_a = m_dir.filePath(QStringLiteral("beach day.jpg"));
        m_b = m_dir.filePath(QStringLiteral("clip.MP4"));
    }

    // A point over the page's child widget, in the host window's coordinates.
    [[nodiscard]] QPoint overChild() const { return m_child->mapTo(mainWindow(), m_child->rect().center()); }

    // Goes to the native window and not to a widget, so Qt picks the receiver from the position.
    // sendEvent returns after delivery, which lets the callers keep the event on the stack and
    // read its accepted state afterwards.
    bool send(QEvent& event) { return QCoreApplication::sendEvent(mainWindow()->windowHandle(), &event); }

    bool dragEnter(const QMimeData& data, QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        send(event);
        return event.isAccepted();
    }
    bool dragMove(const QMimeData& data, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        send(event);
        return event.isAccepted();
    }
    bool drop(const QMimeData& data, QPoint at)
    {
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        send(event);
        return event.isAccepted();
    }
    void dragLeave()
    {
        // A leave carries neither position nor data, and there is no answer to return.
        QDragLeaveEvent event;
        send(event);
    }

    std::unique_ptr<ViewFileDrop> m_drop;
    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;
};

} // namespace

TEST_F(FileDropTest, TwoDroppedFilesReachTheModuleAsLocalPaths)
{
    Recorded got;
    m_drop->addListener(Recorder(got));
    QMimeData data;
    // The web address sits between the two files, so leaving it out must not disturb their order.
    data.setUrls(
        {QUrl::fromLocalFile(m_a), QUrl(QStringLiteral("https://example.com/x.png")), QUrl::fromLocalFile(m_b)});

    // The move and the drop land (3, 2) away from the enter, so a position kept from the enter
    // would fail the check at the end.
    const QPoint at = overChild();
    EXPECT_TRUE(dragEnter(data, at));
    EXPECT_TRUE(dragMove(data, at + QPoint(3, 2)));
    EXPECT_TRUE(drop(data, at + QPoint(3, 2)));

    EXPECT_THAT(got.events, testing::ElementsAre("entered", "moved", "dropped"));
    EXPECT_THAT(got.paths, testing::ElementsAre(m_a.toStdString(), m_b.toStdString()))
        << "local files in their order; the web address is no file";
    // The position is the view's own, though the cursor was over one of its children.
    const QPoint inView = m_view->mapFrom(mainWindow(), at + QPoint(3, 2));
    EXPECT_DOUBLE_EQ(got.last.x, inView.x());
    EXPECT_DOUBLE_EQ(got.last.y, inView.y());
}

TEST_F(FileDropTest, ADragWithoutLocalFilesIsRefusedAndALeaveIsReported)
{
    Recorded got;
    m_drop->addListener(Recorder(got));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/x.png"))});
    QMimeData text;
    // Text that looks like a path is still no URL, so it does not count as a file.
    text.setText(QStringLiteral("/tmp/not-a-url"));
    EXPECT_FALSE(dragEnter(web, overChild()));
    // Sent after a refused enter; the drop is judged by its own data and refused as well.
    EXPECT_FALSE(drop(web, overChild()));
    EXPECT_FALSE(dragEnter(text, overChild()));
    dragLeave();
    EXPECT_TRUE(got.events.empty()) << "a refused drag reports neither its enter nor its leave";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(m_a)});
    // The same listener now gets a drag with a local file, which shows that the refusals above do
    // not carry over to the next drag.
    EXPECT_TRUE(dragEnter(files, overChild()));
    dragLeave();
    EXPECT_THAT(got.events, testing::ElementsAre("entered", "exited"));
}

TEST_F(FileDropTest, EveryListenerHearsUntilItIsRemoved)
{
    Recorded first;
    Recorded second;
    const FileDrop::ListenerId a = m_drop->addListener(Recorder(first, "a:"));
    const FileDrop::ListenerId b = m_drop->addListener(Recorder(second, "b:"));
    EXPECT_NE(a, 0);
    // The ids must differ, as the removal below has to silence the first listener alone.
    EXPECT_NE(a, b);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(m_a)});
    dragEnter(files, overChild());
    // Removed in the middle of a drag: the first listener has heard the enter but gets neither the
    // drop nor an exit, while the second hears the drag to its end.
    m_drop->removeListener(a);
    drop(files, overChild());

    EXPECT_THAT(first.events, testing::ElementsAre("a:entered"));
    EXPECT_THAT(second.events, testing::ElementsAre("b:entered", "b:dropped"));
}
