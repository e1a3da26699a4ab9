/*
 * Registers screenshot screens for the creator page: empty, with a file held over the drop zone,
 * with a queue in several states, and with either picker open. Most of them share pageWithQueue,
 * which writes demo pictures, queues five paths and publishes selections for the first one. The
 * hovering screen relies on a fake drop facility that is installed before the page is built and
 * driven afterwards, so both steps must reach the same object.
 */
#include "screen_registry.h"

#include "catalogue/creator/collection_picker_dialog.h"
#include "catalogue/creator/creator_page_controller.h"
#include "catalogue/creator/creator_panel_page.h"
#include "catalogue/creator/tag_picker_dialog.h"
#include "catalogue/creator/upload_drop_zone.h"
#include "engine/api/plugin_registry.h"
#include "services/app/module_plugins.h"
#include "support/fake_facilities.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <memory>

namespace {

using app::catalogue::CreatorPanelPage;
using app::services::UploadItemStatus;

// The host's drop facility for the hovering screen.
std::shared_ptr<test_support::FakeFileDrop> fakeDrop()
{
    // Function statics make repeated calls return the same object: the builder installs it, and
    // the later step sends its event through it. The registry must be static too, because
    // setPluginRegistry gets its address and the pointer has to outlive this call.
    static auto drop = std::make_shared<test_support::FakeFileDrop>();
    static engine::PluginRegistry registry;
    // Initialised on the first call only, so the facility is added to the registry once however
    // often fakeDrop runs.
    static const bool added = [] {
        registry.add<engine::FileDrop>(drop);
        return true;
    }();
    // The flag exists for its initialiser; the cast keeps compilers from warning that it is
    // unused.
    static_cast<void>(added);
    app::services::setPluginRegistry(&registry);
    return drop;
}

// Writes a gradient picture and returns its path. The format is fixed to PNG, so the extension in
// name does not affect the data.
QString demoPicture(const QString& folder, const QString& name, QColor from, QColor to)
{
    // QImage::save does not create folders. mkpath makes the missing parents as well and succeeds
    // when the folder already exists.
    QDir().mkpath(folder);
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 270);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

// Builds the page with five queued paths. Their positions in the list matter, because other code
// here addresses queue entries by index.
CreatorPanelPage* pageWithQueue(screenshots::ScreenContext& c)
{
    auto* page = new CreatorPanelPage();
    const QString folder = c.dataFolder + QStringLiteral("/uploads");
    // Three real pictures, a video path for which no file is written, and a path whose file is
    // filled in below.
    QStringList files{
        demoPicture(folder, QStringLiteral("misty-mountain_lake-4k-wallpaper-3840x2160.png"), QColor(40, 70, 110),
                    QColor(150, 180, 200)),
        demoPicture(folder, QStringLiteral("Dark_Forest_Path_1920x1080.png"), QColor(10, 40, 20), QColor(60, 110, 60)),
        demoPicture(folder, QStringLiteral("neon_city_rain.png"), QColor(120, 20, 110), QColor(20, 30, 90)),
        folder + QStringLiteral("/night_drive.mp4"),
        folder + QStringLiteral("/broken_scan.png"),
    };
    // Relies on the broken scan being the last entry, so append new files before it. The folder
    // exists by now because demoPicture has created it; open would not create it.
    QFile broken(files.last());
    if (broken.open(QIODevice::WriteOnly)) {
        broken.write("not a picture");
    }
    page->controller().addFiles(files);
    // Selections are looked up by queue index, so this has to come after addFiles.
    page->controller().tagSelectionFor(0).publish({QStringLiteral("12"), QStringLiteral("31")});
    page->controller().collectionSelectionFor(0).publish({QStringLiteral("col-3")});
    return page;
}

const bool empty =
    screenshots::addScreen({"catalogue/creator_empty", {1280, 720}, [](screenshots::ScreenContext&) -> QWidget* {
                                return new CreatorPanelPage();
                            }});

const bool hovering =
    screenshots::addScreen({"catalogue/creator_hovering",
                            {1280, 720},
                            [](screenshots::ScreenContext&) -> QWidget* {
                                // Called for its effect, with the result dropped: the registry
                                // must be set before the page is constructed.
                                fakeDrop();
                                return new CreatorPanelPage();
                            },
                            std::chrono::milliseconds(150),
                            [](screenshots::ScreenContext&, QWidget* built) {
                                auto* zone = static_cast<CreatorPanelPage*>(built)->dropZone();
                                // The drop facility is given a point in window coordinates, so the
                                // centre of the zone is mapped from the zone to its window.
                                const QPoint at = zone->mapTo(zone->window(), zone->rect().center());
                                // Only an enter is sent, with no drop after it, which leaves the
                                // zone in its hovering state. The casts are needed because braces
                                // do not allow an implicit int to double conversion.
                                fakeDrop()->enter({static_cast<double>(at.x()), static_cast<double>(at.y())});
                            }});

const bool queued = screenshots::addScreen({"catalogue/creator_queued",
                                            {1280, 900},
                                            [](screenshots::ScreenContext& c) -> QWidget* { return pageWithQueue(c); },
                                            std::chrono::milliseconds(600)});

// After a run with "Remove after upload" off: two sent, one failed, two waiting.
const bool done = screenshots::addScreen({"catalogue/creator_done",
                                          {1280, 900},
                                          [](screenshots::ScreenContext& c) -> QWidget* {
                                              auto* page = pageWithQueue(c);
                                              // The reference is const but the items are reached
                                              // through pointers, so their fields can still be
                                              // written. No upload runs; the results are set by
                                              // hand, and entries 3 and 4 stay as they were
                                              // queued.
                                              const auto& queue = page->controller().items().value();
                                              queue[0]->status = UploadItemStatus::success;
                                              queue[1]->status = UploadItemStatus::success;
                                              queue[2]->status = UploadItemStatus::error;
                                              queue[2]->error = QStringLiteral(
                                                  "Exception: Erro no servidor: 415 - unsupported media");
                                              // Adds no files. The writes above bypass the
                                              // controller, so this call comes after them, and
                                              // queue is not used again once it has run.
                                              page->controller().addFiles({});
                                              return page;
                                          },
                                          std::chrono::milliseconds(600)});

// Queues 100 paths, of which only the first eight have a picture on disk: shot_0.png to
// shot_7.png. The other 92, shot_8.jpg to shot_99.jpg, are names only, which saves drawing them.
const bool full = screenshots::addScreen(
    {"catalogue/creator_full",
     {1280, 720},
     [](screenshots::ScreenContext& c) -> QWidget* {
         auto* page = new CreatorPanelPage();
         const QString folder = c.dataFolder + QStringLiteral("/many");
         QStringList files;
         for (int i = 0; i < 100; ++i) {
             // Hues step by 40, so i = 7 gives 280 and 300. QColor::fromHsv accepts hues up to
             // 359, and i = 9 would already reach 360, so more pictures need a smaller step.
             files.append(i < 8 ? demoPicture(folder, QStringLiteral("shot_%1.png").arg(i),
                                              QColor::fromHsv(i * 40, 160, 120), QColor::fromHsv(i * 40 + 20, 120, 200))
                                : folder + QStringLiteral("/shot_%1.jpg").arg(i));
         }
         page->controller().addDroppedFiles(files);
         return page;
     },
     std::chrono::milliseconds(600)});

// The two pickers of the first queued file, over the page.
const bool tagPicker = screenshots::addScreen(
    {"catalogue/creator_tag_picker",
     {1280, 900},
     [](screenshots::ScreenContext& c) -> QWidget* { return pageWithQueue(c); },
     std::chrono::milliseconds(600),
     [](screenshots::ScreenContext&, QWidget* built) {
         auto* page = static_cast<CreatorPanelPage*>(built);
         // The list passed here is separate from the published selection: it has only tag 12,
         // while pageWithQueue published 12 and 31 for this entry.
         app::catalogue::TagPickerDialog::open(page, page->controller(), 0, {QStringLiteral("12")});
     }});

const bool collectionPicker =
    screenshots::addScreen({"catalogue/creator_collection_picker",
                            {1280, 900},
                            [](screenshots::ScreenContext& c) -> QWidget* { return pageWithQueue(c); },
                            std::chrono::milliseconds(600),
                            [](screenshots::ScreenContext&, QWidget* built) {
                                auto* page = static_cast<CreatorPanelPage*>(built);
                                // Index 0 is the entry for which pageWithQueue published col-3;
                                // the list passed here is empty.
                                app::catalogue::CollectionPickerDialog::open(page, page->controller(), 0, {});
                            }});

} // namespace
