// URL opening through a stub desktop handler that records what it was started with.

#include "host/platform/linux/desktop_url_opener.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

using host::platform::linux_desktop::DesktopUrlOpener;

namespace {

// Runs the URL opener against a small shell script that stands in for the desktop's handler and
// writes down the arguments it got. SetUp writes that script into a temporary folder; a test then
// opens addresses through it, and handled() waits for the records, returns them and deletes them.
// What the tests compare is thus what reached the other process, as well as the opener's own
// return values.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_handler = m_dir.filePath(QStringLiteral("open-handler"));
        QFile script(m_handler);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run leaves one record: a line with the argument count, then one line per argument.
        script.write(QStringLiteral("#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > '%1/run.$$.part' && "
                                    "mv '%1/run.$$.part' '%1/run.$$.log'\n")
                         .arg(m_dir.path())
                         .toUtf8());
        // The script has to be closed before it is run: Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The records of the handler's runs, once there is at least one; they are removed.
    std::vector<QStringList> handled()
    {
        const QDir dir(m_dir.path());
        // The handler writes to a .part name and renames it once complete, so a name that matches
        // this pattern belongs to a whole record. The shell's process id in the name keeps two
        // runs apart.
        const QStringList pattern{QStringLiteral("run.*.log")};
        // The handler is a process of its own and may finish after open() has returned, hence the
        // wait of up to ten seconds. If no record turns up, the empty result makes the caller's
        // comparison fail.
        if (!QTest::qWaitFor([&] { return !dir.entryList(pattern, QDir::Files).isEmpty(); }, 10000))
            return {};
        std::vector<QStringList> runs;
        for (const QString& name : dir.entryList(pattern, QDir::Files)) {
            QFile log(dir.filePath(name));
            if (!log.open(QIODevice::ReadOnly))
                continue;
            QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
            // The record ends with a line break, so the split leaves an empty last piece:
            // "1\nurl\n" gives "1", "url" and "", and the last one is dropped.
            lines.removeLast();
            runs.push_back(lines);
            // Removed so that the next call reports later runs alone.
            log.remove();
        }
        return runs;
    }

    QTemporaryDir m_dir;
    QString m_handler;
};

} // namespace

TEST_F(UrlOpenerTest, WebAndMailAddressesGoToTheHandlerAsOneArgument)
{
    DesktopUrlOpener opener(m_handler);
    ASSERT_TRUE(opener.available());

    const struct {
        const char* url;
        const char* handedOn;
    } cases[] = {
        {"https://example.com/legal/app-terms-of-use/terms.html",
         "https://example.com/legal/app-terms-of-use/terms.html"},
        {"http://127.0.0.1:3000/download?v=2.2.2", "http://127.0.0.1:3000/download?v=2.2.2"},
        // Blanks and quotes stay inside the one argument, encoded.
        {"https://mail.example.com/compose?subject=Hi there&body=\"x\"; rm -rf ~",
         "https://mail.example.com/compose?subject=Hi%20there&body=%22x%22;%20rm%20-rf%20~"},
        {"mailto:support@example.com", "mailto:support@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(opener.canOpen(c.url));
        EXPECT_TRUE(opener.open(c.url));
        // ElementsAre with one list demands exactly one run, and the leading "1" is the script's
        // own argument count. An address split at a blank would show a higher count.
        EXPECT_THAT(handled(), testing::ElementsAre(QStringList({"1", QString::fromLatin1(c.handedOn)})));
    }
}

TEST_F(UrlOpenerTest, OtherSchemesAndBrokenAddressesAreRefusedWithoutStartingAnything)
{
    DesktopUrlOpener opener(m_handler);
    for (const char* url : {"file:///etc/passwd", "/home/user/run.sh", "javascript:alert(1)", "steam://run/1",
                            "https://", "http:///nohost", "not a url at all", "", "mailto:"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.canOpen(url));
        EXPECT_FALSE(opener.open(url));
    }
    // Only the one address that may be opened started the handler.
    EXPECT_TRUE(opener.open("https://example.com/after"));
    // This address comes last to give handled() something to wait for. If a refused address had
    // been recorded as well, the list would have more than one element.
    EXPECT_THAT(handled(), testing::ElementsAre(QStringList({"1", "https://example.com/after"})));
}

TEST_F(UrlOpenerTest, WithoutAHandlerNothingCanBeOpened)
{
    // The temporary folder is new for this test and nothing creates this name in it, so the path
    // is sure not to exist.
    DesktopUrlOpener opener(m_dir.filePath(QStringLiteral("no-such-handler")));
    EXPECT_FALSE(opener.available());
    EXPECT_FALSE(opener.canOpen("https://example.com"));
    EXPECT_FALSE(opener.open("https://example.com"));
}
