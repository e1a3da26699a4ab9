#pragma once

#include "kit/widgets/animation.h"
#include "kit/core/fake_clock.h"
#include "kit/core/serial_file_writer.h"
#include "kit/core/singleton.h"
#include "kit/core/standard_folders.h"
#include "services/settings/app_localizations.h"
#include "support/widget_shots.h"

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QList>
#include <QRect>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace app::testing {

// Runs the event loop until `task` ends (the time-out only keeps a broken test from hanging).
inline void runUntilDone(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QEventLoop loop;
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(done) << "task did not finish in time";
}

// Offscreen widget tests of the kit and the frame: fresh singletons and folders, animations off (factor 0), a fake
// clock, and a root widget with an English localisation scope (a window of 1280 x 800 painted #0A0A0A).
class FrameKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kit::resetSingletonsForTests();
        kit::StandardFolders::instance().setApplicationSupport(m_dir.filePath(QStringLiteral("support")));
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        kit::StandardFolders::instance().setCache(m_dir.filePath(QStringLiteral("cache")));
        kit::setAnimationDurationFactor(0.0);
        m_clock = std::make_shared<kit::FakeClock>();
        kit::setClock(m_clock);
        m_root = std::make_unique<QWidget>();
        m_root->setObjectName(QStringLiteral("TestRoot"));
        m_root->resize(1280, 800);
        QPalette palette = m_root->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0A0A0A));
        m_root->setPalette(palette);
        m_root->setAutoFillBackground(true);
        setLanguage(services::AppLocalizations::english());
    }

    void TearDown() override
    {
        m_root.reset();
        // Waits still pending on the fake clock would never end (and leak their coroutines): let them run out.
        m_clock->advance(std::chrono::hours(24));
        QCoreApplication::processEvents();
        auto idle = kit::SerialFileWriter::instance().waitIdle();
        runUntilDone(std::move(idle));
        kit::setAnimationDurationFactor(0.0);
        kit::resetSingletonsForTests();
    }

    void setLanguage(const services::AppLocalizations& localizations)
    {
        services::AppLocalizations::installScope(m_root.get(), localizations);
    }

    // Shows the root offscreen and lets layouts settle.
    void showRoot()
    {
        m_root->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Moves the fake clock and the animations that read it.
    void advance(std::chrono::milliseconds step)
    {
        m_clock->advance(step);
        kit::tickAnimations();
        QCoreApplication::processEvents();
    }

    [[nodiscard]] static QString shotName(const QString& name) { return name; }

    QTemporaryDir m_dir;
    std::shared_ptr<kit::FakeClock> m_clock;
    std::unique_ptr<QWidget> m_root;
};

// Runs the event loop until the layouts under `root` have caught up with a change (each pass lets one more level
// of nested layouts take new sizes, as after a change of the text scale): until no widget moves.
inline void settleLayouts(QWidget* root)
{
    QList<QRect> last;
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::processEvents();
        QList<QRect> now;
        for (const QWidget* widget : root->findChildren<QWidget*>()) {
            now.push_back(QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()));
        }
        if (now == last) {
            return;
        }
        last = std::move(now);
    }
    ADD_FAILURE() << "the layouts never settle";
}

// Channel-wise closeness of two colours.
inline ::testing::AssertionResult colorNear(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "colour " << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

// `top` composed over the opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace app::testing
