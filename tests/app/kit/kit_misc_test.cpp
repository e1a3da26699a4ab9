/*
 * Tests small core services: digests, ISO 8601 dates, a hand-driven clock, replaceable singletons,
 * standard folders and log capture. Several of them change state of the whole process, such as the
 * installed clock, a folder path or environment variables, and put it back within the same test so
 * that later tests start from the defaults.
 */
#include "kit/core/clock.h"
#include "kit/core/hex_hash.h"
#include "kit/core/fake_clock.h"
#include "kit/core/iso_date_time.h"
#include "kit/core/log.h"
#include "kit/core/singleton.h"
#include "kit/core/standard_folders.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

// The comparison is with plain text, so it also fixes the form of the result: lower-case hex
// without separators, 64 digits for SHA-256 and 32 for MD5.
TEST(KitDigest, Sha256AndMd5Vectors)
{
    EXPECT_EQ(app::kit::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(app::kit::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // UTF-8 bytes, not UTF-16 or Latin-1.
    EXPECT_EQ(app::kit::sha256Hex(QString::fromUtf8("\xC3\xA9")),
              "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
    EXPECT_EQ(app::kit::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(app::kit::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(KitIsoDateTime, ReadsZonesAndFractions)
{
    // The zoned cases all name this instant: 12:20 at +02:00 and 07:20 at -0300 are both 10:20
    // UTC. Cases without a zone are expected in local time instead.
    const QDateTime utc(QDate(2025, 3, 1), QTime(10, 20, 30, 123), QTimeZone::utc());
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2025-03-01T10:20:30.123Z", utc},
        {"2025-03-01T10:20:30.123456Z", utc},
        {"2025-03-01T12:20:30.123+02:00", utc},
        {"2025-03-01T07:20:30.123-0300", utc},
        {"2025-03-01T10:20:30.123", QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 123))},
        {"2025-03-01 10:20", QDateTime(QDate(2025, 3, 1), QTime(10, 20))},
        {"2025-03-01", QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
        {"not a date", std::nullopt},
        {"", std::nullopt},
        {"2025-02-30T10:00:00Z", std::nullopt},
        {"2025-03-01T25:00:00Z", std::nullopt},
        {"2025-03-01T10:20:30.1234567Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = app::kit::parseIso8601(c.text);
        // Stops the test on a mismatch, so both optionals hold a value when they are dereferenced
        // below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            // Compares instants, since a parsed date may carry its own offset and need not be in
            // the zone of the expected value.
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
        }
    }
    const QDateTime local(QDate(2025, 3, 1), QTime(10, 20, 30, 5));
    // Milliseconds are padded to three digits: 5 becomes .005, where .5 would be read back as 500.
    EXPECT_EQ(app::kit::formatLocalIso8601(local), "2025-03-01T10:20:30.005");
    EXPECT_EQ(app::kit::parseIso8601(app::kit::formatLocalIso8601(local)), local);
}

TEST(KitFakeClock, ResumesWaitsInDeadlineOrder)
{
    app::kit::FakeClock clock;
    const QDateTime start = clock.now();
    std::vector<int> order;
    // Each task runs until its first real wait when called. A delay of zero does not wait, so task
    // 4 is recorded before the clock has moved at all.
    auto wait = [&](int id, std::chrono::milliseconds d) -> QCoro::Task<> {
        co_await clock.delay(d);
        order.push_back(id);
        // The time seen on resuming must be the task's own deadline. Advancing by 399 ms therefore
        // has to stop at 100 for task 2 instead of jumping to the end first.
        EXPECT_EQ(start.msecsTo(clock.now()), d.count());
    };
    auto a = wait(1, 400ms);
    auto b = wait(2, 100ms);
    auto c = wait(3, 400ms);
    auto d = wait(4, 0ms); // due at once
    EXPECT_EQ(order, std::vector<int>({4}));
    clock.advance(399ms);
    EXPECT_EQ(order, std::vector<int>({4, 2}));
    EXPECT_EQ(clock.pendingDelays(), 2);
    clock.advance(1ms);
    // Tasks 1 and 3 share the deadline of 400 ms and resume in the order in which they began to
    // wait.
    EXPECT_EQ(order, std::vector<int>({4, 2, 1, 3}));
    EXPECT_EQ(start.msecsTo(clock.now()), 400);
}

TEST(KitSingletons, ResetHookRestoresInjectedServices)
{
    auto fake = std::make_shared<app::kit::FakeClock>();
    app::kit::setClock(fake);
    app::kit::StandardFolders::instance().setApplicationSupport("/somewhere");
    EXPECT_EQ(&app::kit::clock(), fake.get());
    EXPECT_EQ(app::kit::StandardFolders::instance().applicationSupport(), "/somewhere");
    app::kit::resetSingletonsForTests();
    // The local pointer still holds the fake clock, so its address cannot be reused and a
    // different address really means a different clock.
    EXPECT_NE(&app::kit::clock(), fake.get());
    EXPECT_EQ(app::kit::StandardFolders::instance().applicationSupport(),
              app::kit::StandardFolders::defaultApplicationSupport());
}

TEST(KitStandardFolders, FollowXdgDataHomeAndTmpdir)
{
    // The environment belongs to the whole process, so the old values are kept and restored at the
    // end. The checks in between do not stop the test on failure, so the restoring lines are
    // reached.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("XDG_DATA_HOME", "/data/home");
    qputenv("TMPDIR", "/scratch");
    EXPECT_EQ(app::kit::StandardFolders::defaultApplicationSupport(), "/data/home/dusklane");
    EXPECT_EQ(app::kit::StandardFolders::defaultTemporary(), "/scratch");
    qputenv("XDG_DATA_HOME", "relative/path"); // invalid by the XDG rules
    EXPECT_EQ(app::kit::StandardFolders::defaultApplicationSupport(), QDir::homePath() + "/.local/share/dusklane");
    // A null array means the variable was not set, an empty one that it was set to nothing. Only
    // the first case is unset again.
    oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
}

TEST(KitLog, CaptureCollectsLinesAndRestoresTheDefault)
{
    {
        app::kit::LogCapture capture;
        app::kit::logLine("[Component] first");
        app::kit::logLine("[Component] second");
        EXPECT_EQ(capture.lines(), QStringList({"[Component] first", "[Component] second"}));
        EXPECT_TRUE(capture.contains("second"));
    }
    // The first capture ended with its scope, so a new one must begin without the earlier lines.
    app::kit::LogCapture later;
    EXPECT_TRUE(later.lines().isEmpty());
}
