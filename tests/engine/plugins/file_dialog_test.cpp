// The file-open dialog over the host's window: its filters, several files, cancel.

#include "host/platform/linux/qt_file_dialog.h"
#include "host_window_fixture.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

using engine::FileDialog;
using host::platform::linux_desktop::QtFileDialog;

namespace {

// Drives QtFileDialog through the QFileDialog it puts under the host's main window. A test calls
// openFiles with a callback, picks up the dialog with openDialog, checks how it was set up, then
// either accepts typed names through choose or rejects it. Answers come through the callback while
// the event loop runs, so the tests wait on a captured variable and not on a return value. The
// fixture's temporary folder is both the start folder and the source of the expected paths.
const std::vector<FileDialog::Filter> kImagesAndVideos = {
    {"Images", {"jpg", "jpeg", "png", "webp"}},
    {"Videos", {"MP4"}},
};

class FileDialogTest : public HostWindowFixture {
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        embed();
        mainWindow()->show();
        // Needs the base SetUp and embed() first: m_view is created there and placed in the main
        // window, under which openDialog searches.
        m_dialogs = std::make_unique<QtFileDialog>(m_view);
        ASSERT_TRUE(m_dir.isValid());
        // Images matches a.jpg and b.PNG, Videos matches c.mp4, and d.txt matches neither. The row
        // counts given to choose (2 and 1) depend on this set, so a file added here can change
        // them.
        for (const char* name : {"a.jpg", "b.PNG", "c.mp4", "d.txt"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // Polls for up to two seconds until a QFileDialog below the main window is visible. The result
    // of the wait is dropped, so after a timeout this returns what the last lookup found, which
    // may be null; callers assert on it.
    [[nodiscard]] QFileDialog* openDialog() const
    {
        QFileDialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = mainWindow()->findChild<QFileDialog*>();
                return found && found->isVisible();
            },
            2000);
        return found;
    }

    // Types into the file-name field once the folder has been read (reading it rewrites the field).
    static void choose(QFileDialog& dialog, const QString& typed, int shown)
    {
        // "listView" and "fileNameEdit" are object names inside Qt's own widget dialog; a native
        // system dialog has no such children.
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        // Counts the rows under the folder being shown, after filtering, so this also waits for a
        // newly selected filter to take effect.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == shown; }, 5000))
            << "files shown under the selected filter";
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        // The call through the base still reaches QFileDialog's accept(), because it is virtual.
        static_cast<QDialog&>(dialog).accept(); // QFileDialog hides its override
    }

    std::unique_ptr<QtFileDialog> m_dialogs;
    QTemporaryDir m_dir;
};

} // namespace

TEST(FileDialogFilters, ImageAndVideoFiltersListBothLetterCases)
{
    EXPECT_EQ(QtFileDialog::nameFilters(kImagesAndVideos),
              QStringList({"Images (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG *.webp *.WEBP)", "Videos (*.mp4 *.MP4)"}));
    // A filter without extensions gives no entry at all, and an empty extension is skipped, so
    // "Odd" keeps only 7z.
    EXPECT_EQ(QtFileDialog::nameFilters({{"Nothing", {}}, {"Odd", {"", "7z"}}}), QStringList({"Odd (*.7z *.7Z)"}));
}

TEST_F(FileDialogTest, SeveralFilesChosenWithTheImageAndVideoFilters)
{
    // Empty optional means no answer yet; an empty list inside it is an answer without files.
    std::optional<std::vector<std::string>> chosen;
    m_dialogs->openFiles({"Choose files", kImagesAndVideos, true, m_dir.path().toStdString()},
                         [&](std::vector<std::string> paths) { chosen = std::move(paths); });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->nameFilters(), QtFileDialog::nameFilters(kImagesAndVideos));
    EXPECT_EQ(dialog->selectedNameFilter(), QtFileDialog::nameFilters(kImagesAndVideos).front());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose files"));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(m_dir.path()).absolutePath());
    EXPECT_FALSE(chosen.has_value()) << "the dialog does not block";

    // A second dialog while one is open answers nothing at once.
    std::optional<std::vector<std::string>> second;
    m_dialogs->openFiles({}, [&](std::vector<std::string> paths) { second = std::move(paths); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 2000));
    EXPECT_TRUE(second->empty());

    // The images filter shows a.jpg and b.PNG, not the clip or the text file.
    choose(*dialog, QStringLiteral("\"a.jpg\" \"b.PNG\""), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 2000));
    // The order of the chosen paths is left open.
    EXPECT_THAT(
        *chosen,
        testing::UnorderedElementsAre(m_dir.filePath("a.jpg").toStdString(), m_dir.filePath("b.PNG").toStdString()))
        << "an upper-case extension matches the lower-case filter";
}

TEST_F(FileDialogTest, CancellingGivesNothingOnceAndTheNextDialogOpens)
{
    // A counter and not a flag, so that a second answer to the same request would show.
    int answers = 0;
    // Starts non-empty, so the emptiness check below passes only if the callback replaced it.
    std::vector<std::string> chosen{"untouched"};
    m_dialogs->openFiles({"", kImagesAndVideos, false, m_dir.path().toStdString()},
                         [&](std::vector<std::string> paths) {
                             ++answers;
                             chosen = std::move(paths);
                         });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 2000));
    EXPECT_TRUE(chosen.empty());
    // Lets an answer still waiting in the event queue arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);

    std::optional<std::vector<std::string>> next;
    // The same QtFileDialog is asked again: a request made while a dialog is open gets an empty
    // answer, so a new dialog here shows that the cancel ended the first one.
    m_dialogs->openFiles({"", kImagesAndVideos, false, m_dir.path().toStdString()},
                         [&](std::vector<std::string> paths) { next = std::move(paths); });
    QFileDialog* again = openDialog();
    ASSERT_NE(again, nullptr);
    // Must come before choose, which waits for the single row, c.mp4, that the Videos filter
    // leaves.
    again->selectNameFilter(QtFileDialog::nameFilters(kImagesAndVideos).back());
    choose(*again, QStringLiteral("c.mp4"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.has_value(); }, 2000));
    EXPECT_THAT(*next, testing::ElementsAre(m_dir.filePath("c.mp4").toStdString()));
}
