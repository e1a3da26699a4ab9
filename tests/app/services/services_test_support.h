/*
 * Runs coroutine-based services inside plain GoogleTest tests, each in a temporary folder of its
 * own. runTask turns a QCoro task into a blocking call by spinning a local event loop, and settle
 * drains the file writer and queued events before a test looks at the disk. ServicesTest ties
 * these together: it resets the singletons, points the standard folders into its folder, and
 * settles again at the end.
 */
#pragma once

#include "kit/core/serial_file_writer.h"
#include "kit/core/singleton.h"
#include "kit/core/standard_folders.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <ostream>
#include <optional>
#include <stdexcept>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// These overloads sit in the global namespace beside the Qt types, where GoogleTest finds them by
// argument-dependent lookup.
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(", ").toStdString() << ']';
}

namespace app::testing {

// Runs the event loop until `task` ends and gives its result or rethrows its failure. The time-out only keeps a
// broken test from hanging; nothing here waits on the real clock otherwise.
template <class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    // An optional, so T needs no default constructor.
    std::optional<T> result;
    auto body = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    // The task starts at once and may already be finished. Its quit() then came before exec() and
    // would have no effect, so entering the loop would last until the time-out.
    if (!done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done) {
        throw std::runtime_error("task did not finish in time");
    }
    // Has to come before result is read, which stays empty when the task threw.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

// There is no optional<void>, so the task is wrapped in one that returns true and handed to the
// template above.
inline void runTask(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    runTask(wrapped(std::move(task)), timeout);
}

// Lets every started write reach the disk and every queued continuation run.
inline void settle()
{
    runTask(kit::SerialFileWriter::instance().waitIdle());
    // The second pass runs events that the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A missing file reads the same as an empty one; check existence apart where it matters.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A fresh application-support and temporary folder per test, and fresh singletons.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Resetting comes first: it also renews StandardFolders and would lose paths set before
        // it.
        kit::resetSingletonsForTests();
        kit::StandardFolders::instance().setApplicationSupport(appSupport());
        kit::StandardFolders::instance().setTemporary(m_dir.filePath(QStringLiteral("tmp")));
        kit::StandardFolders::instance().setCache(m_dir.filePath(QStringLiteral("cache")));
    }

    void TearDown() override
    {
        // Pending writes end while the writer singleton and the folder still exist; m_dir is
        // deleted later, with the fixture.
        settle();
        kit::resetSingletonsForTests();
    }

    [[nodiscard]] QString appSupport() const { return m_dir.filePath(QStringLiteral("support")); }

    QTemporaryDir m_dir;
};

} // namespace app::testing
