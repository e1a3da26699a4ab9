/*
 * Opens a window-modal file dialog and hands the chosen paths to a callback once the user is done.
 * openFiles wraps the callback in a shared function that first checks whether this object still
 * lives, then connects it to the dialog's two possible ends: files selected, or the dialog
 * destroyed without a selection. A request that cannot open a dialog gets an empty answer through
 * the event loop.
 */
#include "host/platform/linux/qt_file_dialog.h"

#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace host::platform::linux_desktop {

QtFileDialog::QtFileDialog(QWidget* view) : m_view(view)
{ }

QtFileDialog::~QtFileDialog()
{
    *m_alive = false;
    // Destroying the dialog runs the destroyed handler below, which would answer with an empty
    // list; the flag cleared just before stops that. delete on an already vanished dialog is
    // harmless, since the QPointer is null then.
    delete m_dialog.data();
}

QStringList QtFileDialog::nameFilters(const std::vector<Filter>& filters)
{
    QStringList out;
    for (const auto& filter : filters) {
        QStringList patterns;
        for (const auto& extension : filter.extensions) {
            const QString lower = QString::fromStdString(extension).toLower();
            if (lower.isEmpty()) {
                continue;
            }
            // Qt's own dialog matches in any case, a platform dialog may not: both spellings are listed.
            patterns << QStringLiteral("*.") + lower;
            // "mp4" gives "*.mp4 *.MP4", while "001" has no second spelling and is listed once.
            if (lower.toUpper() != lower) {
                patterns << QStringLiteral("*.") + lower.toUpper();
            }
        }
        // A filter without a usable extension is left out rather than shown with empty brackets.
        if (patterns.isEmpty()) {
            continue;
        }
        out << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.label), patterns.join(u' '));
    }
    return out;
}

void QtFileDialog::openFiles(Options options, std::function<void(std::vector<std::string>)> done)
{
    const std::weak_ptr<bool> alive = m_alive;
    auto finish = std::make_shared<std::function<void(std::vector<std::string>)>>(
        [alive, done = std::move(done)](std::vector<std::string> paths) {
            const auto live = alive.lock();
            if (live && *live && done) {
                done(std::move(paths));
            }
        });
    const auto answerLater = [finish](std::vector<std::string> paths) {
        // Answered on a later turn of the event loop, so the caller's callback does not run inside
        // its own openFiles call.
        QTimer::singleShot(0, [finish, paths = std::move(paths)] { (*finish)(paths); });
    };
    // One dialog at a time: a request made while another is showing is answered with no files and
    // leaves the open one as it is.
    if ((m_dialog && m_dialog->isVisible()) || !m_view) {
        answerLater({});
        return;
    }
    QString folder = QString::fromStdString(options.folder);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }

    auto* dialog = new QFileDialog(m_view->window(), QString::fromStdString(options.title), folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = nameFilters(options.filters);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
    }
    dialog->setWindowModality(Qt::WindowModal);
    m_dialog = dialog;

    // One answer per dialog: accepted gives the files, any other end gives nothing.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [finish, answered](const QStringList& files) {
        *answered = true;
        std::vector<std::string> paths;
        for (const QString& file : files) {
            if (!file.isEmpty()) {
                paths.push_back(file.toStdString());
            }
        }
        (*finish)(std::move(paths));
    });
    // The dialog deletes itself on close, so this also covers cancelling. It comes after
    // filesSelected, and the shared flag keeps it from answering a second time.
    QObject::connect(dialog, &QObject::destroyed, [finish, answered] {
        if (!*answered) {
            (*finish)({});
        }
    });
    dialog->open();
}

} // namespace host::platform::linux_desktop
