// The real program, its real module and the dev back end on the test display, driven from outside with real
// input events: what a user does from the first start to quitting.

#include "program_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

using namespace e2e;

constexpr QRect kMonitor2(1920, 0, 1280, 1024); // DUMMY1 of the test display's layout
constexpr QRect kMonitor3(0, 1080, 1366, 768);  // DUMMY2

// How far (0..255, the mean over pixels and channels) the screen's rectangle is from the picture drawn into it
// by whichever fit comes closest: the exact fit mode is the host's business, the picture being there is ours.
double distanceToPicture(const QImage& screen, QRect rect, const QImage& picture)
{
    constexpr int kSide = 48;
    const QImage shown = screen.copy(rect)
                             .convertToFormat(QImage::Format_RGB32)
                             .scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double best = 255.0;
    for (const Qt::AspectRatioMode mode :
         {Qt::KeepAspectRatioByExpanding, Qt::IgnoreAspectRatio, Qt::KeepAspectRatio}) {
        QImage canvas(rect.size(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage scaled = picture.scaled(rect.size(), mode, Qt::SmoothTransformation);
            painter.drawImage(QPoint((rect.width() - scaled.width()) / 2, (rect.height() - scaled.height()) / 2),
                              scaled);
        }
        const QImage expected = canvas.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        }
        best = std::min(best, sum / (kSide * kSide * 3));
    }
    return best;
}
constexpr double kSamePicture = 14.0;
class EndToEnd : public e2e::ProgramTest {
protected:
    double monitor2Distance(const QImage& picture) const
    {
        return distanceToPicture(display->screenshot(), kMonitor2, picture);
    }
};

// Sign in as the demo user, accept the terms, download a wallpaper from Explore and set it on the second monitor;
// after a restart the session and the download are still there and the program draws the desktop's picture again
// (wiped meanwhile); "Sair" in the tray ends it each time.
TEST_F(EndToEnd, FromSignInToTheSecondMonitorAndBackAfterARestart)
{
    ASSERT_TRUE(program->start()) << program->error().toStdString();

    // The splash gives way to the sign-in page in the styled window.
    const auto email = program->waitForWidget(QStringLiteral("LoginEmailField/QLineEdit"), kStart);
    ASSERT_TRUE(email) << why();
    ASSERT_TRUE(Eventually([&] { return !program->widget(QStringLiteral("SplashScreen")); }, kStep)) << why();
    if (!program->activate(email->window))
        std::cerr << program->error().toStdString() << '\n'; // a click gives the focus too
    ASSERT_TRUE(typeInto(QStringLiteral("LoginEmailField"), QString::fromLatin1(kUserEmail), false)) << why();
    ASSERT_TRUE(typeInto(QStringLiteral("LoginPasswordField"), QString::fromLatin1(kUserPassword), true)) << why();
    shot(QStringLiteral("sign_in"));
    ASSERT_TRUE(clickWidget(QStringLiteral("SignInButton"))) << why();

    // The demo user has not accepted the terms yet: the gate asks first.
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("TermsGatePage"), kStep)) << why();
    const auto accept = program->waitForWidget(QStringLiteral("TermsAcceptButton"), kStep);
    ASSERT_TRUE(accept) << why();
    shot(QStringLiteral("terms"));
    EXPECT_FALSE(accept->enabled) << "accepting needs the confirmation first";
    ASSERT_TRUE(acceptTerms()) << why();

    // The shell with its sidebar.
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("Sidebar"), kStep)) << why();
    EXPECT_TRUE(program->widget(QStringLiteral("MainShell")));
    EXPECT_FALSE(program->widget(QStringLiteral("LoginPage")));
    shot(QStringLiteral("shell"));

    // Explore: a wallpaper's details, its download, then "Set as Wallpaper" on the second display.
    ASSERT_TRUE(clickTopSidebarItem(1)) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("ExplorePage"), kStep)) << why();
    const auto card = visibleCard();
    ASSERT_TRUE(card) << why();
    shot(QStringLiteral("explore"));
    const QString id = card->name.mid(QStringLiteral("wallpaper-card-").size());
    const QImage picture(folder.path() + QStringLiteral("/devserver/media/") + id + QStringLiteral(".jpg"));
    ASSERT_FALSE(picture.isNull()) << id.toStdString();
    ASSERT_TRUE(program->click(*card)) << program->error().toStdString();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("WallpaperDetailsDialog"), kStep)) << why();
    const auto apply = program->waitForWidget(QStringLiteral("DetailsApplyButton"), kStep);
    ASSERT_TRUE(apply) << why();
    EXPECT_FALSE(apply->enabled) << "setting it needs the download first";
    shot(QStringLiteral("details"));
    ASSERT_TRUE(clickWidget(QStringLiteral("DetailsLibraryButton"))) << why();
    ASSERT_TRUE(Eventually(
        [&] {
            const auto button = program->widget(QStringLiteral("DetailsApplyButton"));
            return button && button->enabled;
        },
        kStep))
        << "the download did not finish\n"
        << why();
    ASSERT_GT(monitor2Distance(picture), kSamePicture) << "the second monitor shows the picture already";
    ASSERT_TRUE(clickWidget(QStringLiteral("DetailsApplyButton"))) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("SelectMonitorDialog"), kStep)) << why();
    shot(QStringLiteral("monitor_picker"));
    ASSERT_TRUE(clickWidget(QStringLiteral("SelectMonitorOption1"))) << why();
    double distance = 255;
    EXPECT_TRUE(Eventually([&] { return (distance = monitor2Distance(picture)) < kSamePicture; }, kStep))
        << "the second monitor does not show the picture (distance " << distance << ")\n"
        << why();
    EXPECT_GT(distanceToPicture(display->screenshot(), kMonitor3, picture), kSamePicture)
        << "only on the second monitor";
    shot(QStringLiteral("second_monitor"), true);
    ASSERT_TRUE(closeDetails()) << why();

    // Quit and start again: still signed in, the picture back on the second monitor, the download kept. The
    // root's picture outlives the program, so it is wiped first, as a new X session would: only the program
    // can put it back.
    ASSERT_TRUE(quitFromTray()) << why();
    ASSERT_TRUE(display->wipeRoot(qRgb(0x80, 0x20, 0x90)));
    ASSERT_GT(monitor2Distance(picture), kSamePicture) << "the wipe did not take";
    shot(QStringLiteral("wiped"), true);
    ASSERT_TRUE(program->start()) << program->error().toStdString();
    bool signInShown = false;
    ASSERT_TRUE(Eventually(
        [&] {
            signInShown = signInShown || program->widget(QStringLiteral("LoginPage"));
            return program->widget(QStringLiteral("Sidebar")).has_value();
        },
        kStart))
        << why();
    EXPECT_FALSE(signInShown) << "the session was not restored";
    double elsewhere = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            const QImage screen = display->screenshot();
            distance = distanceToPicture(screen, kMonitor2, picture);
            elsewhere = distanceToPicture(screen, kMonitor3, picture);
            return distance < kSamePicture && elsewhere > kSamePicture;
        },
        kStart))
        << "the second monitor did not get the picture back (distance " << distance << ", third monitor " << elsewhere
        << ")\n"
        << why();
    shot(QStringLiteral("after_restart"), true);
    // The download is still there: its details offer to set it at once.
    ASSERT_TRUE(clickTopSidebarItem(1)) << why();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("ExplorePage"), kStep)) << why();
    const auto again = visibleCard(card->name);
    ASSERT_TRUE(again) << why();
    ASSERT_TRUE(program->click(*again)) << program->error().toStdString();
    ASSERT_TRUE(program->waitForWidget(QStringLiteral("WallpaperDetailsDialog"), kStep)) << why();
    EXPECT_TRUE(Eventually(
        [&] {
            const auto button = program->widget(QStringLiteral("DetailsApplyButton"));
            return button && button->enabled;
        },
        kStep))
        << "the download was not kept\n"
        << why();
    ASSERT_TRUE(closeDetails()) << why();

    ASSERT_TRUE(quitFromTray()) << why();
}

} // namespace
