/*
 * Registers screenshot screens for the explore, favourites and library pages, using the result of
 * the registration call to initialise a constant. Two library screens first write demo files into
 * the screen's data folder and import them through the shared InstalledController, then build the
 * page, so the imports are there when it is created. Their last step works on the built page: one
 * sends a hover event to a card, the other opens the remove dialog.
 */
#include "screen_registry.h"

#include "catalogue/explore/explore_page.h"
#include "catalogue/favourites/favorites_page.h"
#include "catalogue/library/library_page.h"
#include "catalogue/library/personal_wallpaper_section.h"
#include "catalogue/cards/wallpaper_card.h"
#include "kit/widgets/overlay_host.h"
#include "services/library/installed_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// The catalogue pages without a back end (nothing answers at the configured address): what they show after a
// failed load, and the library with the user's own files. Their states with catalogue data are grabbed by the
// page tests, which run the dev back end (build/screenshots/tests/).
namespace {

using app::catalogue::LibraryPage;
using app::services::InstalledController;

// Demo pictures of the user's own: gradients in a few colours, and one video file.
void importDemoFiles(const QString& folder)
{
    // Each entry is a file name with the start and end colours of its gradient. The names differ
    // in style and extension, so the library shows more than one kind.
    const QList<QPair<QString, QPair<QColor, QColor>>> pictures{
        {QStringLiteral("Mountain lake at dawn.jpg"), {QColor(32, 58, 96), QColor(214, 140, 90)}},
        {QStringLiteral("city-lights.png"), {QColor(20, 20, 40), QColor(120, 60, 160)}},
        {QStringLiteral("forest_mist.webp"), {QColor(30, 70, 50), QColor(170, 190, 160)}},
    };
    QStringList paths;
    for (const auto& [name, colours] : pictures) {
        // A QImage made from a size has undefined pixels; the fill below covers the whole
        // rectangle, so none of them remain.
        QImage image(640, 360, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 640, 360);
        gradient.setColorAt(0, colours.first);
        gradient.setColorAt(1, colours.second);
        painter.fillRect(image.rect(), gradient);
        // Painting has to end before the image is saved, and the painter would otherwise stay
        // active until the end of the loop body.
        painter.end();
        const QString path = QDir(folder).filePath(name);
        // With a null format QImage::save goes by the file extension. Writing WebP takes an extra
        // Qt image plugin, so the .webp file gets PNG data instead and the save does not depend on
        // that plugin.
        const char* format = name.endsWith(QStringLiteral(".webp")) ? "PNG" : nullptr;
        image.save(path, format);
        paths.append(path);
    }
    const QString clip = QDir(folder).filePath(QStringLiteral("Waves loop.mp4"));
    QFile file(clip);
    if (file.open(QIODevice::WriteOnly)) {
        // Only the name makes this a video; the content is four bytes of text and cannot be
        // played.
        file.write("demo");
    }
    // The clip goes in front, so the import order is clip, lake, city, forest.
    paths.prepend(clip);
    auto& library = InstalledController::instance();
    for (const QString& path : paths) {
        library.addPersonalWallpaper(path);
    }
}

const bool exploreFailed =
    screenshots::addScreen({"catalogue/explore_page_unreachable",
                            {1280, 800},
                            [](screenshots::ScreenContext&) -> QWidget* { return new app::catalogue::ExplorePage(); },
                            std::chrono::milliseconds(1500)});

// No waiting time is given here or for the empty library, so the default of the screen description
// applies.
const bool favoritesEmpty =
    screenshots::addScreen({"catalogue/favorites_page_empty", {1280, 800}, [](screenshots::ScreenContext&) -> QWidget* {
                                return new app::catalogue::FavoritesPage();
                            }});

const bool libraryEmpty =
    screenshots::addScreen({"catalogue/library_page_empty", {1280, 800}, [](screenshots::ScreenContext&) -> QWidget* {
                                return new LibraryPage();
                            }});

const bool libraryImports = screenshots::addScreen({"catalogue/library_page_imports",
                                                    {1280, 800},
                                                    [](screenshots::ScreenContext& context) -> QWidget* {
                                                        // Import first, build second: the page is then
                                                        // created over a library that already has the four
                                                        // files.
                                                        importDemoFiles(context.dataFolder);
                                                        return new LibraryPage();
                                                    },
                                                    std::chrono::milliseconds(800),
                                                    [](screenshots::ScreenContext&, QWidget* built) {
                                                        auto* page = static_cast<LibraryPage*>(built);
                                                        // Index 1 is the second card. If there is no such
                                                        // card, the hover is skipped and the screen is taken
                                                        // without it.
                                                        if (auto* card = page->personalSection()->cardAt(1)) {
                                                            // No real pointer moves during the run, so the event
                                                            // is made by hand. Its arguments are the local,
                                                            // scene and global positions; the last is mapped
                                                            // from the card so that it fits where the card is.
                                                            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10),
                                                                              card->mapToGlobal(QPointF(10, 10)));
                                                            // sendEvent delivers before it returns, which is why
                                                            // the event can live on the stack; postEvent would
                                                            // need one on the heap.
                                                            QCoreApplication::sendEvent(card, &enter);
                                                        }
                                                    }});

const bool libraryRemove =
    screenshots::addScreen({"catalogue/library_page_remove_dialog",
                            {1280, 800},
                            [](screenshots::ScreenContext& context) -> QWidget* {
                                importDemoFiles(context.dataFolder);
                                return new LibraryPage();
                            },
                            std::chrono::milliseconds(800),
                            [](screenshots::ScreenContext&, QWidget* built) {
                                auto* page = static_cast<LibraryPage*>(built);
                                const auto& imports = page->personalSection()->shownImports();
                                // Calling front() on an empty list is undefined, so with no
                                // imports the dialog is not opened.
                                if (!imports.empty()) {
                                    app::catalogue::PersonalWallpaperSection::confirmRemove(built, imports.front().id);
                                }
                                // Gives the dialog time to lay out and paint. A round lasts 10 ms
                                // at most and ends sooner when no events are waiting, so the loop
                                // takes about 200 ms at the longest.
                                for (int i = 0; i < 20; ++i) {
                                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                                }
                            }});

} // namespace
