#include "ui/frame_test_support.h"
#include "shell/main_shell.h"
#include "shell/page_stack.h"
#include "shell/sidebar.h"
#include "kit/widgets/animation.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QScreen>
#include <QTest>

#include <functional>

namespace app::testing {
namespace {

using namespace std::chrono_literals;

// Sidebar positions of the top group, 50 px a row.
constexpr int kHome = 0;
constexpr int kExplore = 1;
constexpr int kLibrary = 2;

QColor pageColour(int index)
{
    return QColor::fromRgb(0x201008 + 0x300000 * static_cast<unsigned>(index));
}

// The shell with plain pages of one colour each, in a window, its fades on the standard 300 ms: the window's own
// pixels (what its backing store holds, as the screen shows it) tell which page a user sees and how strongly.
class PageStackFadeTest : public FrameKitTest {
protected:
    void SetUp() override
    {
        FrameKitTest::SetUp();
        kit::setAnimationDurationFactor(1.0);
        frame::ShellPages pages;
        for (int i = 0; i < 9; ++i) {
            pages.pages.push_back([i] {
                auto* page = new QWidget();
                page->setObjectName(QStringLiteral("page%1").arg(i));
                QPalette palette = page->palette();
                palette.setColor(QPalette::Window, pageColour(i));
                page->setPalette(palette);
                page->setAutoFillBackground(true);
                return page;
            });
        }
        m_shell = new frame::MainShell(std::move(pages), m_root.get());
        m_shell->setGeometry(m_root->rect());
        showRoot();
        settle(0ms);
    }

public:
    // The steps a table row takes during a fade.
    void click(int position)
    {
        QTest::mouseClick(m_shell->sidebar()->itemArea(), Qt::LeftButton, {}, QPoint(100, position * 50 + 25));
    }

    // Time passes with the frames it brings; none at all still brings the next frame.
    void settle(std::chrono::milliseconds time)
    {
        auto left = time;
        do {
            advance(std::min(left, 16ms));
            left -= 16ms;
        } while (left > 0ms);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The colour the window shows in the middle of the page area.
    QColor shown()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const frame::PageStack* stack = m_shell->pageStack();
        const QPoint centre = stack->mapTo(m_root.get(), stack->rect().center());
        const QImage image = m_root->screen()->grabWindow(m_root->winId()).toImage();
        return image.isNull() ? QColor() : image.pixelColor(centre);
    }

    // The window in the tray, as the host puts it there: hidden, its backing store let go; then shown again.
    void throughTheTray(std::chrono::milliseconds hidden)
    {
        m_root->hide();
        if (QBackingStore* store = m_root->backingStore()) {
            store->resize(QSize(0, 0));
        }
        settle(hidden);
        m_root->show();
        settle(0ms);
    }

    // Time passes with no frame at all: the event loop is busy elsewhere.
    void starve(std::chrono::milliseconds time) { m_clock->advance(time); }

protected:
    // The page at `index` is the one drawn, whole, with no fade left on it, and no other page is shown.
    ::testing::AssertionResult showsOnly(int index)
    {
        const frame::PageStack* stack = m_shell->pageStack();
        for (int i = 0; i < 9; ++i) {
            QWidget* page = stack->page(i);
            if (!page) {
                continue;
            }
            if (i == index && (!page->isVisible() || page->graphicsEffect())) {
                return ::testing::AssertionFailure() << "page " << i << " is not shown whole";
            }
            if (i != index && page->isVisible()) {
                return ::testing::AssertionFailure() << "page " << i << " is still shown";
            }
        }
        return colorNear(shown(), pageColour(index), 2);
    }

    frame::MainShell* m_shell = nullptr;
};

TEST_F(PageStackFadeTest, APageComesInFromNothingAndEndsWholeWhateverHappensDuringItsFade)
{
    struct Row {
        const char* name;
        std::function<void(PageStackFadeTest&)> meanwhile;
    };
    const std::vector<Row> rows = {
        {"undisturbed", [](PageStackFadeTest& t) { t.settle(400ms); }},
        {"to the tray mid-fade and back",
         [](PageStackFadeTest& t) {
             t.settle(100ms);
             t.throughTheTray(3s);
         }},
        {"to the tray once the fade ended, back",
         [](PageStackFadeTest& t) {
             t.settle(400ms);
             t.throughTheTray(3s);
         }},
        {"other pages clicked during the fade",
         [](PageStackFadeTest& t) {
             t.settle(100ms);
             t.click(kExplore);
             t.settle(50ms);
             t.click(kHome);
             t.click(kLibrary);
             t.settle(400ms);
         }},
        {"no frame for seconds (a busy event loop)",
         [](PageStackFadeTest& t) {
             t.starve(2s);
             t.settle(0ms);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        click(kHome);
        settle(400ms);
        ASSERT_TRUE(showsOnly(kHome));
        click(kLibrary);
        // Before its first frame the page coming in is not drawn over the one going out.
        EXPECT_TRUE(colorNear(shown(), pageColour(kHome), 2));
        row.meanwhile(*this);
        EXPECT_TRUE(showsOnly(kLibrary));
    }
}

TEST_F(PageStackFadeTest, HalfWayBothPagesShowThrough)
{
    click(kLibrary);
    settle(100ms);
    const QColor middle = shown();
    EXPECT_FALSE(colorNear(middle, pageColour(kHome), 8));
    EXPECT_FALSE(colorNear(middle, pageColour(kLibrary), 8));
    settle(400ms);
    EXPECT_TRUE(showsOnly(kLibrary));
}

} // namespace
} // namespace app::testing
