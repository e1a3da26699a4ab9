/*
 * Tests the theme, fonts, text labels, animations and liveness guards. Theme values are shared by
 * all labels: a setter stores the value, notifies when it differs, and existing labels then update
 * their font or palette. Animation tests choose a duration factor and move the clock with
 * advance(), so values are checked at exact times. Font loading is the exception and runs the
 * event loop until its callback comes.
 */
#include "frame_test_support.h"

#include "kit/widgets/animation.h"
#include "kit/style/fonts.h"
#include "kit/core/liveness.h"
#include "kit/widgets/text_label.h"
#include "kit/style/theme.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <limits>
#include <optional>

using namespace std::chrono_literals;

namespace app::testing {
namespace {

using KitThemeTest = FrameKitTest;

TEST_F(KitThemeTest, TextScaleScalesTextOnlyAndIsClampedToItsRange)
{
    struct Case {
        double input;
        double applied;
    };
    // Finite values are held between 0.5 and 1.5, and a value inside the range is not rounded. NaN
    // and infinity give 1.0 instead of an end of the range.
    const Case cases[] = {{0.5, 0.5},
                          {1.5, 1.5},
                          {0.2, 0.5},
                          {7.0, 1.5},
                          {1.234, 1.234},
                          {std::numeric_limits<double>::quiet_NaN(), 1.0},
                          {std::numeric_limits<double>::infinity(), 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        kit::theme().setTextScale(c.input);
        EXPECT_DOUBLE_EQ(kit::theme().textScale(), c.applied);
    }

    // The style numbers are a size of 32, a weight of 700 and a letter spacing of -0.5. The scale
    // applies to size and spacing, giving 16 and -0.25 at 0.5, but not to the fixed box.
    kit::TextLabel label(QStringLiteral("Title"), kit::TextStyle{32, 700, -0.5, kit::ColorToken::TextPrimary});
    label.setFixedSize(300, 60);
    kit::theme().setTextScale(1.0);
    EXPECT_EQ(label.font().pixelSize(), 32);
    kit::theme().setTextScale(0.5);
    EXPECT_EQ(label.font().pixelSize(), 16) << "labels follow the scale";
    EXPECT_DOUBLE_EQ(label.font().letterSpacing(), -0.25);
    EXPECT_EQ(label.size(), QSize(300, 60)) << "boxes keep their sizes";
}

TEST_F(KitThemeTest, AccentIsARuntimeInputAndEqualValuesDoNotNotify)
{
    QSignalSpy changed(&kit::theme(), &kit::Theme::changed);
    EXPECT_EQ(kit::theme().color(kit::ColorToken::Accent), QColor::fromRgba(0xFFB388FF));
    kit::theme().setAccent(QColor::fromRgba(0xFF00E676));
    kit::theme().setAccent(QColor::fromRgba(0xFF00E676));
    kit::theme().setTextScale(1.0);
    // Three setters, one signal: the second accent equals the first, and the text scale already is
    // 1.0.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(kit::theme().color(kit::ColorToken::Accent), QColor::fromRgba(0xFF00E676));

    // The label keeps the token and not a fixed colour, so the next accent change reaches it
    // without setting the style again.
    kit::TextLabel label(QStringLiteral("x"), kit::TextStyle{12, 400, 0, kit::ColorToken::Accent});
    kit::theme().setAccent(QColor::fromRgba(0xFFFF5252));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor::fromRgba(0xFFFF5252));
}

TEST_F(KitThemeTest, FontsComeFromTheInstalledPackages)
{
    // QFontInfo tells which font was really matched. The family of the QFont itself would just
    // repeat the request, even with the font missing.
    EXPECT_EQ(QFontInfo(kit::textFont(14)).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(kit::iconFont(16)).family(), kit::iconFontFamily());
    EXPECT_EQ(kit::materialIcon(QStringLiteral("error_outline")), QString(QChar(0xE001)));
    EXPECT_EQ(kit::materialIcon(QStringLiteral("close")), QString(QChar(0xE5CD)));
    // An unknown icon name gives an empty text, not a substitute glyph.
    EXPECT_TRUE(kit::materialIcon(QStringLiteral("no_such_icon_name")).isEmpty());
    EXPECT_TRUE(QFontMetrics(kit::brandFont(16)).inFontUcs4(kit::brand::kInstagram));
    EXPECT_TRUE(QFontMetrics(kit::iconFont(16)).inFontUcs4(0xE001));
}

// The fonts load on a worker; the callback comes on the UI thread with them in, and at once once they are.
TEST_F(KitThemeTest, FontsLoadOffTheUiThreadAndCallBackWithThemIn)
{
    kit::startLoadingFonts();
    QObject context;
    // Stays empty until the callback runs, which keeps a callback that never came apart from one
    // that came without the fonts.
    std::optional<bool> loadedInCallback;
    bool onUiThread = false;
    kit::whenFontsLoaded(&context, [&] {
        loadedInCallback = kit::fontsLoaded();
        onUiThread = QThread::currentThread() == context.thread();
    });
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop so that a callback queued for this thread can be delivered, and gives up
    // after ten seconds instead of hanging.
    while (!loadedInCallback && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(loadedInCallback.has_value());
    EXPECT_TRUE(*loadedInCallback);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(kit::textFontFamily(), QStringLiteral("Inter"));

    bool atOnce = false;
    kit::whenFontsLoaded(&context, [&] { atOnce = true; });
    // No events are processed between the call and this check, so the callback must have run
    // inside the call.
    EXPECT_TRUE(atOnce);
}

TEST_F(KitThemeTest, TextLabelsNeverRenderMarkup)
{
    kit::TextLabel label(QStringLiteral("<b>bold</b> <a href=\"x\">link</a>"), kit::TextStyle{});
    // Plain text shows the tags as typed. With automatic detection a text from outside could turn
    // into formatting or links.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_FALSE(label.openExternalLinks());
}

// A style with a line height lays each line in a box of that multiple of the scaled size: three lines are three
// boxes high and their ink starts one box apart.
TEST_F(KitThemeTest, LineHeightSpacesLinesByTheScaledSize)
{
    struct Case {
        double px;
        double scale;
        double box;
    };
    // The box is size times scale times 1.5: 12 gives 18, 13 gives 19.5, and 12 at scale 1.5 gives
    // 27. Three lines are 54, 58.5 rounded up to 59, and 81 px high.
    for (const Case& c : {Case{12, 1.0, 18}, Case{13, 1.0, 19.5}, Case{12, 1.5, 27}}) {
        SCOPED_TRACE(c.px * c.scale);
        kit::theme().setTextScale(c.scale);
        kit::TextLabel label(QStringLiteral("Hx\nHx\nHx"),
                             kit::TextStyle{c.px, 400, 0.0, kit::ColorToken::TextPrimary, 1.5});
        label.setWordWrap(true);
        EXPECT_EQ(label.heightForWidth(300), static_cast<int>(std::ceil(3 * c.box)));
        label.resize(300, label.heightForWidth(300));
        QPalette palette = label.palette();
        // A black, filled background makes light text stand out, so a brightness threshold on one
        // channel is enough to find ink.
        palette.setColor(QPalette::Window, Qt::black);
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        const QImage shot = test_support::grabImage(&label);
        std::vector<int> lineTops;
        bool inInk = false;
        for (int y = 0; y < shot.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < shot.width() && !ink; ++x) {
                ink = qRed(shot.pixel(x, y)) > 128;
            }
            // A line starts at the first row with ink after a row without any. The letters H and x
            // have no gaps between their rows, so each line counts once.
            if (ink && !inInk) {
                lineTops.push_back(y);
            }
            inInk = ink;
        }
        ASSERT_EQ(lineTops.size(), 3u);
        // A box of 19.5 px cannot start on a whole pixel in every line, hence the tolerance of
        // one.
        EXPECT_NEAR(lineTops[1] - lineTops[0], c.box, 1.0);
        EXPECT_NEAR(lineTops[2] - lineTops[1], c.box, 1.0);
    }
    kit::theme().setTextScale(1.0);
}

using KitAnimationTest = FrameKitTest;

TEST_F(KitAnimationTest, StandardCurveIsTheGivenCubic)
{
    const QEasingCurve curve = kit::curves::standard();
    EXPECT_NEAR(curve.valueForProgress(0.0), 0.0, 1e-6);
    EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-6);
    // Reference values of the two cubics, solved for x independently.
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.87509, 1e-3);
    const QEasingCurve wheel = kit::curves::wheelScroll();
    // The wheel curve moves early: about 84 percent of the way is done after a quarter of the
    // time.
    EXPECT_NEAR(wheel.valueForProgress(0.25), 0.84133, 1e-3);
    EXPECT_NEAR(wheel.valueForProgress(0.5), 0.95859, 1e-3);
}

TEST_F(KitAnimationTest, FactorZeroLandsAtOnceAndFactorOneFollowsTheClock)
{
    kit::Animation animation(0.0);
    QSignalSpy finished(&animation, &kit::Animation::finished);
    animation.start(0.0, 100.0, 300ms, kit::curves::linear());
    // With a factor of zero the end value, the stopped state and the finished signal are all in
    // place when start() returns.
    EXPECT_DOUBLE_EQ(animation.value(), 100.0);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(finished.count(), 1);

    kit::setAnimationDurationFactor(1.0);
    animation.start(0.0, 100.0, 300ms, kit::curves::linear());
    EXPECT_TRUE(animation.isRunning());
    advance(150ms);
    EXPECT_NEAR(animation.value(), 50.0, 0.5);
    advance(150ms);
    EXPECT_DOUBLE_EQ(animation.value(), 100.0);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(finished.count(), 2);

    kit::setAnimationDurationFactor(2.0);
    // Starts from the current value of 100. The factor of 2 stretches 300 ms to 600, so after 300
    // ms the value is half-way at 50.
    animation.animateTo(0.0, 300ms, kit::curves::linear());
    advance(300ms);
    EXPECT_NEAR(animation.value(), 50.0, 0.5) << "durations are multiplied by the factor";
    // Replaces the running animation and lands at once, whatever the factor is.
    animation.animateTo(10.0, 300ms, kit::curves::linear(), kit::Transition::Instant);
    EXPECT_DOUBLE_EQ(animation.value(), 10.0);
    EXPECT_FALSE(animation.isRunning());
}

TEST_F(KitAnimationTest, MixAndLerp)
{
    EXPECT_DOUBLE_EQ(kit::lerp(250, 72, 0.5), 161);
    // Colour and alpha are each mixed on their own. Mixing premultiplied colours would leave the
    // red at 255 here instead of 127.5, and the tolerance allows rounding either way.
    const QColor mid = kit::mixColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5);
    EXPECT_NEAR(mid.red(), 128, 1);
    EXPECT_NEAR(mid.alpha(), 128, 1);
}

TEST_F(KitAnimationTest, AnAnimationDeletedInItsOwnSignalDoesNotCrashTheFrame)
{
    kit::setAnimationDurationFactor(1.0);
    auto* first = new kit::Animation(0.0);
    auto* second = new kit::Animation(0.0);
    int secondTicks = 0;
    // Both are started before the handlers are connected, so a value sent by start() itself could
    // not trigger the deletion. The first is also started first, since its tick has to come before
    // the second's.
    first->start(0, 1, 100ms);
    second->start(0, 1, 100ms);
    QObject::connect(first, &kit::Animation::valueChanged, [&](double) {
        // Deletes the other animation while the frame is still going through the running ones, so
        // the frame has to notice that it is gone. Later ticks come here again, and the null
        // pointer makes deleting a second time harmless.
        delete second;
        second = nullptr;
    });
    QObject::connect(second, &kit::Animation::valueChanged, [&](double) { ++secondTicks; });
    advance(50ms);
    EXPECT_EQ(secondTicks, 0);
    delete first;
}

TEST(KitLiveness, GuardsFollowTheirOwner)
{
    auto* owner = new QObject();
    kit::LivenessGuard guard(owner);
    EXPECT_TRUE(guard);
    delete owner;
    EXPECT_FALSE(guard);

    // A widget reads as gone while it deletes its children, though its QPointers are still set then.
    auto* window = new QWidget();
    auto* child = new QObject(window);
    const kit::LivenessGuard windowGuard(window);
    const QPointer<QWidget> windowPointer(window);
    std::optional<bool> guardSeenByChild;
    bool pointerSeenByChild = false;
    // The child is destroyed from within the window's destructor, so this handler sees the window
    // half torn down. It records both answers for the checks after the deletion.
    QObject::connect(child, &QObject::destroyed, [&] {
        guardSeenByChild = windowGuard.alive();
        pointerSeenByChild = !windowPointer.isNull();
    });
    delete window;
    ASSERT_TRUE(guardSeenByChild.has_value());
    EXPECT_FALSE(*guardSeenByChild);
    EXPECT_TRUE(pointerSeenByChild);

    // Declared outside the block so that it outlives its token and shows that a guard can still be
    // asked afterwards.
    kit::LivenessGuard fromToken;
    {
        kit::LivenessToken token;
        fromToken = token.guard();
        const kit::LivenessGuard beforeReset = token.guard();
        token.reset();
        EXPECT_FALSE(beforeReset) << "a reset ends earlier guards";
        // A token stays usable after a reset: it ends the guards given out before and hands out
        // live ones from then on. This guard ends when the token leaves the scope.
        fromToken = token.guard();
        EXPECT_TRUE(fromToken);
    }
    EXPECT_FALSE(fromToken);
    EXPECT_FALSE(kit::LivenessGuard()) << "an empty guard guards nothing alive";
}

} // namespace
} // namespace app::testing
