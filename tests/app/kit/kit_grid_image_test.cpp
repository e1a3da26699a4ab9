/*
 * Tests a recycling grid, the on-screen fraction of widgets, show and hide wrappers, an image
 * loader with its widget, and two placeholder widgets. Widget tests build a tree, show it, then
 * move scrolling or animation time by hand and read geometry back, so the order of those steps is
 * part of each test. Loader tests fetch from an HTTP server that runs on its own thread at a
 * loopback port and is stopped in TearDown. The loader is one shared instance, and its cache and
 * fetch count carry over from one load to the next within a test.
 */
#include "frame_test_support.h"

#include "ui/page_scroll_body.h"
#include "kit/images/image_loader.h"
#include "kit/images/network_image.h"
#include "kit/widgets/show_hide.h"
#include "kit/widgets/virtual_grid.h"
#include "kit/widgets/visibility.h"
#include "support/late_written_fifo.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <httplib.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace app::testing {
namespace {

using KitGridTest = FrameKitTest;

// Columns follow from a widest cell of 280 and a gap of 24: n columns cover at most 304n - 24 px,
// giving the limits 280, 584, 888, 1192 and 1496. One pixel more than a limit adds a column, so
// the cases sit on both sides of these edges.
TEST(KitGridGeometry, ColumnRuleAndCellSizes)
{
    const kit::GridGeometry grid;
    struct Case {
        int width;
        int columns;
    };
    for (const Case c : {Case{100, 1}, Case{280, 1}, Case{281, 2}, Case{584, 2}, Case{585, 3}, Case{1192, 4},
                         Case{1193, 5}, Case{1496, 5}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(grid.columns(c.width), c.columns);
        // The small slack absorbs floating-point error where the division should give exactly 280,
        // as at 584 px: (584 - 24) / 2.
        EXPECT_LE(grid.cellWidth(c.width), 280.0 + 1e-9);
    }
    // 1000 px: 4 columns of (1000 - 72) / 4 = 232 wide, 232 / 1.2 high, rows 16 apart.
    EXPECT_DOUBLE_EQ(grid.cellWidth(1000), 232.0);
    // Index 5 in four columns is column 1, row 1: left 232 + 24 = 256, top 193.33 + 16 = 209.33.
    // Rounding the edges 209 and 403 separately gives a height of 194, although the unrounded
    // height is 193.33.
    EXPECT_EQ(grid.cellRect(1000, 5), QRect(256, 209, 232, 194)) << "edges rounded: 209.33 .. 402.67";
    // Nine items in four columns need 3 rows, so 3 cell heights and only the 2 gaps between them:
    // 580 + 32 = 612. An empty grid takes no height, not even a gap.
    EXPECT_EQ(grid.height(1000, 9), static_cast<int>(std::ceil(3 * 232 / 1.2 + 2 * 16)));
    EXPECT_EQ(grid.height(1000, 0), 0);
    // Five columns of a fractional width (1240 px: 228.8 each): every cell of a row
    // the same size at the same top, the gaps 24 +- 1.
    for (const int width : {1240, 1243, 1300}) {
        SCOPED_TRACE(width);
        ASSERT_EQ(grid.columns(width), 5);
        for (int i = 1; i < 5; ++i) {
            EXPECT_EQ(grid.cellRect(width, i).size(), grid.cellRect(width, 0).size());
            EXPECT_EQ(grid.cellRect(width, i).top(), grid.cellRect(width, 0).top());
            // QRect::right() is the last pixel inside the rectangle, so one more is subtracted to
            // get the true gap. The tolerance is needed because a pitch such as 228.8 + 24 = 252.8
            // cannot fall on whole pixels in every column.
            EXPECT_NEAR(grid.cellRect(width, i).left() - grid.cellRect(width, i - 1).right() - 1, 24, 1);
        }
    }
}

// Remembers the index it was last bound to, which lets the test tell a recycled cell that was
// bound again from one still carrying its old item.
class IndexCell : public QLabel {
public:
    explicit IndexCell(QWidget* parent) : QLabel(parent) { }
    int index = -1;
    int binds = 0;
};

TEST_F(KitGridTest, MakesCellsOnlyNearTheViewAndRecyclesThem)
{
    int made = 0;
    // The first callback makes a blank cell and the second fills it for an index. Everything that
    // depends on the index must be set in the second, because a recycled cell goes through it
    // again without being made anew. The 40 px side margins leave 1000 of the body's 1080 px for
    // the columns.
    auto* grid = new kit::VirtualGrid(
        kit::GridGeometry{280, 24, 16, 1.2, QMargins(40, 0, 40, 0)},
        [&](QWidget* parent) -> QWidget* {
            ++made;
            return new IndexCell(parent);
        },
        [](QWidget* cell, int index) {
            auto* c = static_cast<IndexCell*>(cell);
            c->index = index;
            ++c->binds;
            c->setText(QString::number(index));
        });
    grid->setOverscan(100);
    grid->setCount(400);
    auto* body = new frame::PageScrollBody(grid, QMargins(0, 0, 0, 0), m_root.get());
    body->setGeometry(0, 0, 1080, 600);
    showRoot();

    // 1000 px inner width: 4 columns, rows 193 high, pitch 209; 600 + 100 px in view -> 4 rows.
    ASSERT_EQ(grid->columns(), 4);
    EXPECT_EQ(grid->height(), kit::GridGeometry{}.height(1000, 400));
    // Row tops are near 0, 209, 419 and 628, and the fifth row starts beyond 700. The fourth row
    // is below the 600 px view and is made only because of the 100 px overscan.
    EXPECT_EQ(grid->shownIndexes().size(), 16u);
    EXPECT_EQ(made, 16);
    for (int index : grid->shownIndexes()) {
        EXPECT_EQ(static_cast<IndexCell*>(grid->cellWidget(index))->index, index);
        EXPECT_EQ(grid->cellWidget(index)->geometry(), grid->cellRect(index));
    }

    // The true pitch is 209.33, so row 50 starts near 10467, about 17 px below the new top edge at
    // 10450, and is fully in view. With 100 px of overscan on both sides the range 10350 to 11150
    // touches rows 49 to 53, which is 20 cells and within the bound of 24 below.
    body->scrollTo(209 * 50);
    QCoreApplication::processEvents();
    // An index without a bound cell has no widget, so callers have to expect null for items away
    // from the view.
    EXPECT_EQ(grid->cellWidget(0), nullptr);
    ASSERT_NE(grid->cellWidget(200), nullptr);
    EXPECT_EQ(static_cast<IndexCell*>(grid->cellWidget(200))->index, 200);
    EXPECT_LE(made, 24) << "cells are reused, not made per row";
    EXPECT_EQ(grid->createdCells(), made);

    // The fraction on screen: row 50 fully, a row cut by the bottom edge partly, rows in the overscan band 0.
    EXPECT_DOUBLE_EQ(grid->visibleFraction(200), 1.0);
    const int cutRow = 50 + 600 / 209; // the row crossing the bottom edge
    // Row 52 runs from about 10885 to 11079 and the view ends at 11050, so roughly 165 of its 194
    // px show, a fraction near 0.85. Any index of a row serves; this one is its first cell.
    const QRect cut = grid->cellRect(cutRow * 4);
    const double expected = static_cast<double>(209 * 50 + 600 - cut.top()) / cut.height();
    EXPECT_NEAR(grid->visibleFraction(cutRow * 4), expected, 1e-9);

    // Fewer items: cells past the end go back to the pool.
    grid->setCount(10);
    // Shrinking the content moves the scroll position too, and that may take more than one pass of
    // posted events. Ten items are 3 rows or 612 px against a 600 px view, so the old offset of
    // 10450 must be pulled back to the new maximum.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(body->offset(), body->maxOffset());
    for (int index : grid->shownIndexes()) {
        EXPECT_LT(index, 10);
    }
    test_support::saveWidgetShot(m_root.get(), QStringLiteral("virtual_grid"));
}

// The fraction is the part of a widget's own area that lies inside the scrolled view, read right
// after each scroll without running the event loop. The probe covers 500 to 700, so a view of 0 to
// 600 shows 100 of its 200 px. Hiding the page gives 0 even though the geometry is unchanged.
TEST_F(KitGridTest, VisibleFractionFollowsTheViewportAndHiddenPages)
{
    auto* content = new QWidget();
    content->setFixedSize(400, 1000);
    auto* probe = new QWidget(content);
    probe->setGeometry(0, 500, 100, 200);
    auto* top = new QWidget(content);
    top->setGeometry(0, 0, 100, 200);
    auto* body = new frame::PageScrollBody(content, QMargins(), m_root.get());
    body->setGeometry(0, 0, 400, 600);
    showRoot();
    EXPECT_DOUBLE_EQ(kit::visibleFraction(probe), 0.5);
    body->scrollTo(100);
    EXPECT_DOUBLE_EQ(kit::visibleFraction(probe), 1.0);
    EXPECT_DOUBLE_EQ(kit::visibleFraction(top), 0.5);
    body->scrollTo(400);
    EXPECT_DOUBLE_EQ(kit::visibleFraction(top), 0.0);
    body->hide();
    EXPECT_DOUBLE_EQ(kit::visibleFraction(probe), 0.0);
}

using KitShowHideTest = FrameKitTest;

TEST_F(KitShowHideTest, SizeWrapperGrowsAndShrinksItsChild)
{
    // With a factor of zero the wrapper would land at once, and the half-way height below could
    // not be seen.
    kit::setAnimationDurationFactor(1.0);
    auto* child = new QWidget();
    child->setFixedHeight(80);
    auto* layout = new QVBoxLayout(m_root.get());
    auto* wrapper = new kit::SizeWrapper(child, false);
    layout->addWidget(wrapper);
    // The stretch takes the spare height of the page; without it the layout could hand that height
    // to the wrapper and hide its own size.
    layout->addStretch(1);
    showRoot();
    EXPECT_EQ(wrapper->height(), 0);
    EXPECT_FALSE(child->isVisible());

    wrapper->setExpanded(true);
    // The child is shown at the start of growing but hidden only once the wrapper is closed, so it
    // can be seen for the whole movement.
    EXPECT_TRUE(child->isVisible());
    advance(100ms);
    EXPECT_GT(wrapper->height(), 0);
    EXPECT_LT(wrapper->height(), 80);
    advance(100ms);
    EXPECT_EQ(wrapper->height(), 80);
    EXPECT_EQ(child->height(), 80);

    // An instant change needs no advance(): height and visibility are final when the call returns.
    wrapper->setExpanded(false, kit::Transition::Instant);
    EXPECT_EQ(wrapper->height(), 0);
    EXPECT_FALSE(child->isVisible());
}

TEST_F(KitShowHideTest, FadeWrapperAndCrossFade)
{
    kit::setAnimationDurationFactor(1.0);
    auto* child = new QWidget();
    kit::FadeWrapper fade(child, true);
    fade.show();
    fade.setShown(false);
    // Half of the fade: the child must still be visible here, since hiding it at the start would
    // leave nothing to fade. It is hidden when the opacity reaches zero.
    advance(150ms);
    EXPECT_GT(fade.opacity(), 0.0);
    EXPECT_TRUE(child->isVisible());
    advance(150ms);
    EXPECT_DOUBLE_EQ(fade.opacity(), 0.0);
    EXPECT_FALSE(child->isVisible()) << "a faded-out child takes no input";

    kit::CrossFadeStack stack;
    stack.resize(300, 200);
    stack.show();
    // QPointer turns null when its object is deleted, which is how the test later sees that the
    // stack disposed of the first child.
    QPointer<QWidget> first = new QWidget();
    QPointer<QWidget> second = new QWidget();
    stack.setCurrent(first);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 200));
    // The last argument asks for the outgoing child to be deleted. Both children stay visible
    // while the fade runs, so the deletion has to wait for its end.
    stack.setCurrent(second, kit::Transition::Animated, 600ms, true);
    EXPECT_TRUE(stack.isFading());
    EXPECT_TRUE(first->isVisible());
    advance(600ms);
    EXPECT_FALSE(stack.isFading());
    // A deferred deletion is carried out only when its event is delivered, and no event loop is
    // running here, so that event type is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the previous child was deleted after the fade";
    EXPECT_EQ(stack.current(), second.data());
}

// Serves a test server on an ephemeral loopback port while it lives.
class ServingThread {
public:
    // Members are initialised in the order of their declaration: the port is bound before the
    // thread starts to listen, so url() has a valid port as soon as the constructor returns. The
    // server is held by reference and must outlive this object.
    explicit ServingThread(httplib::Server& server)
        : m_server(server), m_port(server.bind_to_any_port("127.0.0.1")),
          m_thread([this] { m_server.listen_after_bind(); })
    { }
    ~ServingThread()
    {
        // Stopping makes the listen call return, which lets join() finish. Destroying a thread
        // that is still joinable would end the process.
        m_server.stop();
        m_thread.join();
    }
    [[nodiscard]] QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    httplib::Server& m_server;
    int m_port;
    // Must stay the last member, because its function uses m_server as soon as the thread starts.
    std::thread m_thread;
};

// Draws a blue picture whose top left quarter is white, so a pixel probe can tell which part of
// the picture it hit.
QByteArray encodedPicture(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0x33, 0x66, 0x99));
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::white);
    // The painter has to let go of the image before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class ImageLoaderTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        const QByteArray png = encodedPicture(QSize(1600, 900), "PNG");
        const QByteArray jpeg = encodedPicture(QSize(1920, 1080), "JPG");
        // The handlers copy the encoded bytes, since the local arrays are gone when SetUp returns
        // while requests come later. A refused request is counted as well.
        m_server.Get("/signed.png", [this, png](const httplib::Request& request, httplib::Response& response) {
            ++m_requests;
            if (request.get_header_value("X-Signature") != "s1") {
                response.status = 403;
                return;
            }
            response.set_content(png.toStdString(), "image/png");
        });
        m_server.Get("/photo.jpg", [this, jpeg](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_content(jpeg.toStdString(), "image/jpeg");
        });
        m_server.Get("/broken.png", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            // Status and content type look like a good answer, so the load can fail only at
            // decoding.
            response.set_content("not a picture", "image/png");
        });
        // One request per connection: the loader's idle keep-alive connection would hold stop() for seconds.
        m_server.set_keep_alive_max_count(1);
        // The thread starts after all routes and settings are in place, so no handler is
        // registered while requests are being served.
        m_serving = std::make_unique<ServingThread>(m_server);
    }
    void TearDown() override
    {
        // The server thread is joined first, as its handlers reach into this fixture.
        m_serving.reset();
        FrameKitTest::TearDown();
    }

    // Runs one load to its end and returns its image; a failed load comes back as a null image.
    // The lambda is kept in a named variable because a coroutine reads its captures from the
    // lambda object, which must live until the coroutine is done.
    QImage load(kit::ImageRequest request)
    {
        QImage result;
        auto body = [&]() -> QCoro::Task<> { result = co_await kit::ImageLoader::instance().load(std::move(request)); };
        runUntilDone(body());
        return result;
    }

    httplib::Server m_server;
    std::unique_ptr<ServingThread> m_serving;
    // Atomic because the handlers count on server threads while the test reads on its own.
    std::atomic<int> m_requests{0};
};

TEST_F(ImageLoaderTest, SendsTheSignedUrlHeadersAndDownscalesToTheShownSize)
{
    auto& loader = kit::ImageLoader::instance();
    const QUrl url(m_serving->url(QStringLiteral("/signed.png")));
    EXPECT_TRUE(load({url, {}, QSize(280, 233), kit::ImageFit::Cover}).isNull()) << "refused without the headers";

    const kit::ImageRequest signedRequest{url, {{"X-Signature", "s1"}}, QSize(280, 233), kit::ImageFit::Cover};
    const QImage image = load(signedRequest);
    ASSERT_FALSE(image.isNull());
    // The box needs scales of 280 / 1600 = 0.175 and 233 / 900 = 0.259. Cover takes the larger, so
    // the width becomes 414 and runs over the box; contain takes the smaller and stays inside it.
    EXPECT_EQ(image.size(), QSize(414, 233)) << "cover: the smallest size that fills the box";
    const QImage contained = load({url, {{"X-Signature", "s1"}}, QSize(280, 233), kit::ImageFit::Contain});
    EXPECT_EQ(contained.size(), QSize(1600, 900).scaled(280, 233, Qt::KeepAspectRatio));

    // The same request again comes from memory.
    const int fetches = loader.fetchCount();
    EXPECT_EQ(load(signedRequest).size(), image.size());
    EXPECT_EQ(loader.fetchCount(), fetches);
    // The two fits of one URL are separate entries, so both sizes add up. The refused request
    // leaves nothing in the cache.
    EXPECT_EQ(loader.cachedBytes(), image.sizeInBytes() + contained.sizeInBytes());

    const QImage photo =
        load({QUrl(m_serving->url(QStringLiteral("/photo.jpg"))), {}, QSize(192, 108), kit::ImageFit::Cover});
    EXPECT_EQ(photo.size(), QSize(192, 108));
    // An undecodable body and a path the server does not know both end as a null image, not as an
    // exception out of the load.
    EXPECT_TRUE(load({QUrl(m_serving->url(QStringLiteral("/broken.png"))), {}, QSize(10, 10)}).isNull());
    EXPECT_TRUE(load({QUrl(m_serving->url(QStringLiteral("/missing.png"))), {}, QSize(10, 10)}).isNull());
}

TEST_F(ImageLoaderTest, EqualRequestsOnTheirWayShareOneDownload)
{
    auto& loader = kit::ImageLoader::instance();
    const kit::ImageRequest request{QUrl(m_serving->url(QStringLiteral("/photo.jpg"))), {}, QSize(96, 54)};
    QImage first;
    QImage second;
    int done = 0;
    auto one = [&](QImage& into) -> QCoro::Task<> {
        into = co_await loader.load(request);
        ++done;
    };
    // A QCoro task runs up to its first suspension when it is called, so both loads are under way
    // before either is awaited. Awaiting the first before starting the second would test the cache
    // instead.
    auto a = one(first);
    auto b = one(second);
    auto both = [&]() -> QCoro::Task<> {
        co_await std::move(a);
        co_await std::move(b);
    };
    runUntilDone(both());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(loader.fetchCount(), 1);
    // Counted on the server too, which shows that the loader's own count matches the requests
    // really sent.
    EXPECT_EQ(m_requests.load(), 1);
    EXPECT_EQ(first.size(), QSize(96, 54));
    EXPECT_EQ(second.size(), first.size());
}

TEST_F(ImageLoaderTest, CacheIsBoundedByDecodedBytes)
{
    auto& loader = kit::ImageLoader::instance();
    const QUrl url(m_serving->url(QStringLiteral("/photo.jpg")));
    const QImage one = load({url, {}, QSize(160, 90)});
    ASSERT_FALSE(one.isNull());
    const qint64 entry = one.sizeInBytes();
    // Each of the three images takes about one entry, so two fit into 2.5 entries and the third
    // pushes one out.
    loader.setCacheLimit(entry * 2 + entry / 2); // room for two
    // One pixel of difference in the requested size is enough for a new cache entry of the same
    // URL.
    load({url, {}, QSize(160, 91)});
    load({url, {}, QSize(160, 92)});
    EXPECT_LE(loader.cachedBytes(), loader.cacheLimit());
    EXPECT_EQ(loader.cachedCount(), 2);
    EXPECT_TRUE(loader.cached({url, {}, QSize(160, 90)}).isNull()) << "the least recently used went first";
    EXPECT_FALSE(loader.cached({url, {}, QSize(160, 92)}).isNull());

    // A local file loads the same way.
    const QString path = m_dir.filePath(QStringLiteral("local.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedPicture(QSize(64, 64), "PNG"));
    // Closing flushes the bytes to disk before the loader opens the file by its path.
    file.close();
    EXPECT_EQ(load({QUrl::fromLocalFile(path), {}, QSize(32, 32)}).size(), QSize(32, 32));
}

// A two-colour PNG is stored as a 1-bit palette image; its thumbnail shows the same two colours.
TEST_F(ImageLoaderTest, APaletteImageKeepsItsColoursWhenScaled)
{
    for (const auto format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        SCOPED_TRACE(format);
        QImage picture(400, 200, format);
        // An Indexed8 image starts without a colour table, and setPixel refuses an index outside
        // the table, so the colours are set before the pixels.
        picture.setColorCount(2);
        picture.setColor(0, qRgb(200, 30, 40));
        picture.setColor(1, qRgb(20, 60, 210));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, x < picture.width() / 2 ? 0 : 1);
        const QString path = m_dir.filePath(QStringLiteral("two-colours-%1.png").arg(format));
        ASSERT_TRUE(picture.save(path, "PNG"));
        const QImage thumbnail = load({QUrl::fromLocalFile(path), {}, QSize(100, 50), kit::ImageFit::Cover});
        ASSERT_EQ(thumbnail.size(), QSize(100, 50));
        for (int y = 0; y < 50; y += 7) {
            // Columns 10 and 90 are far from the colour edge at 50, where smooth scaling may mix
            // the two. PNG is lossless, so the colours can be compared exactly.
            EXPECT_EQ(thumbnail.pixelColor(10, y).rgb(), qRgb(200, 30, 40)) << y;
            EXPECT_EQ(thumbnail.pixelColor(90, y).rgb(), qRgb(20, 60, 210)) << y;
        }
    }
}

// Local files that are no picture to decode: a FIFO and a folder are never opened so that the reading thread
// waits (a writer comes to the FIFO after three seconds, so a fault shows as a slow answer), and a video file is
// never handed to the decoder, even one that holds a picture's bytes.
TEST_F(ImageLoaderTest, LocalFilesThatAreNoPictureAreNotRead)
{
    const QString fifo = m_dir.filePath(QStringLiteral("b.png"));
    test_support::LateWrittenFifo pipe(QFile::encodeName(fifo).toStdString());
    ASSERT_TRUE(pipe.made());
    const QString folder = m_dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString video = m_dir.filePath(QStringLiteral("clip.mp4"));
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are a valid PNG, so a null result cannot come from a failed decode.
    file.write(encodedPicture(QSize(64, 64), "PNG"));
    file.close();

    QElapsedTimer timer;
    timer.start();
    for (const QString& path : {fifo, folder, video}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(load({QUrl::fromLocalFile(path), {}, QSize(32, 32)}).isNull());
    }
    // One timer covers all three loads, and its limit lies below the writer's three seconds, so a
    // single blocked read is enough to exceed it.
    EXPECT_LT(timer.elapsed(), 2000) << "a read waited on the FIFO";
}

TEST_F(ImageLoaderTest, NetworkImageShowsTheLatestSourceOnly)
{
    auto* image = new kit::NetworkImage(m_root.get());
    image->setGeometry(10, 10, 280, 158);
    image->setCornerRadius(12);
    showRoot();
    image->setSource(QUrl(m_serving->url(QStringLiteral("/photo.jpg"))));
    image->setSource(QUrl(m_serving->url(QStringLiteral("/signed.png"))), {{"X-Signature", "s1"}});
    // The spy may be attached after setSource because answers arrive through the event loop, which
    // first runs in wait().
    QSignalSpy loaded(image, &kit::NetworkImage::loaded);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(image->image().size(), QSize(1600, 900).scaled(280, 158, Qt::KeepAspectRatioByExpanding));
    const QImage grab = test_support::saveWidgetShot(m_root.get(), QStringLiteral("network_image"));
    // The white quarter ends near 140 by 79 inside the widget, so the point 200, 120 is in the
    // blue part. The widget's own corner at 10, 10 lies outside the 12 px rounding and shows the
    // page behind it.
    EXPECT_TRUE(colorNear(grab.pixelColor(10 + 200, 10 + 120), QColor(0x33, 0x66, 0x99)));
    EXPECT_TRUE(colorNear(grab.pixelColor(10, 10), QColor::fromRgb(0x0A0A0A))) << "rounded corner";
}

} // namespace
} // namespace app::testing

#include "kit/widgets/auto_size_label.h"
#include "kit/widgets/shimmer_box.h"

namespace app::testing {
namespace {

using KitPlaceholderTest = FrameKitTest;

TEST_F(KitPlaceholderTest, ShimmerSweepsOncePerPeriodOnTheClock)
{
    kit::ShimmerBox box;
    EXPECT_DOUBLE_EQ(box.phase(), 0.5) << "animations off: the band stands still";
    kit::setAnimationDurationFactor(1.0);
    // Read after animations are switched on, because the resting phase need not match the phase
    // taken from the clock.
    const double start = box.phase();
    advance(750ms);
    // The phase wraps from 1 to 0, so the difference can be negative; adding 1 before the
    // remainder brings it back into range. A move from 0.75 to 0.25 gives 0.5. Two steps of 750 ms
    // make one period of 1500 ms.
    EXPECT_NEAR(std::fmod(box.phase() - start + 1.0, 1.0), 0.5, 1e-3);
    advance(750ms);
    EXPECT_NEAR(std::fmod(box.phase() - start + 1.0, 1.0), 0.0, 1e-3);

    box.resize(200, 112);
    const QImage image = test_support::grabImage(&box);
    EXPECT_TRUE(colorNear(image.pixelColor(100, 4).rgb(), image.pixelColor(100, 100).rgb(), 1)) << "a vertical band";
}

// The size shrinks from 24 towards the minimum of 12 while the whole text still fits. Two thirds
// of the full width needs about 16 px, which is allowed; a quarter would need about 6, so the
// label stops at 12 and ends the text with an ellipsis.
TEST_F(KitPlaceholderTest, AutoSizeTextShrinksBeforeItIsCut)
{
    kit::AutoSizeLabel label(QStringLiteral("Abstract Landscapes"), kit::TextStyle{24, 700}, 12);
    const int full = QFontMetrics(kit::theme().font(24, 700)).horizontalAdvance(label.text());
    label.resize(full + 4, 40);
    EXPECT_EQ(label.fittedPixelSize(), 24);
    EXPECT_EQ(label.shownText(), label.text());
    label.resize(full * 2 / 3, 40);
    EXPECT_LT(label.fittedPixelSize(), 24);
    EXPECT_GT(label.fittedPixelSize(), 12);
    EXPECT_EQ(label.shownText(), label.text());
    label.resize(full / 4, 40);
    EXPECT_EQ(label.fittedPixelSize(), 12);
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
}

} // namespace
} // namespace app::testing
