// The wallpaper cards in their states, the details dialog, the monitor picker and the catalogue controls, over the
// dev back end in this process (its seeded pictures, a signed-in demo user for the favourites and the library).
#include "screen_registry.h"

#include "catalogue/collections/collection_tile.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/explore/explorar_page_controller.h"
#include "catalogue/explore/explore_sort_tabs.h"
#include "catalogue/favourites/favorites_page_controller.h"
#include "catalogue/common/search_field.h"
#include "catalogue/cards/skeleton_grid.h"
#include "catalogue/common/sort_order_toggle.h"
#include "catalogue/cards/wallpaper_card.h"
#include "catalogue/cards/wallpaper_details_dialog.h"
#include "catalogue/explore/wallpaper_grid.h"
#include "devserver/dev_server.h"
#include "engine/api/plugins/secure_storage.h"
#include "kit/widgets/overlay_host.h"
#include "services/rest/api_client.h"
#include "services/rest/api_response.h"
#include "services/rest/env_config.h"
#include "services/library/installed_controller.h"
#include "services/accounts/user_storage.h"
#include "workspace/monitor_controller.h"
#include "workspace/dialogs/select_monitor_dialog.h"
#include "workspace/wallpaper_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <httplib.h>

#include <map>
#include <memory>

namespace {

using app::catalogue::WallpaperCard;
using app::catalogue::WallpaperCardOptions;
using app::services::LocalizedText;
using app::services::WallpaperModel;
using screenshots::ScreenContext;

// Given to the dev back end for its three kinds of account and sent again by signIn. One constant
// keeps the two sides equal.
constexpr char kPassword[] = "screens-only-password";
// Not part of the options given to the server, so it has to match an account the dev back end
// creates by itself.
constexpr char kUser[] = "user@dusklane.test";

// A secure store in memory (the screens have no keyring).
class MemoryStore final : public engine::SecureStorage {
public:
    // Calls done before it returns, so a caller must be ready for the answer while still inside
    // read. A key that was never written gives nullopt, which is not the same as a stored empty
    // value.
    void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override
    {
        const auto it = m_values.find(key);
        done(it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override
    {
        m_values[key] = value;
        done(true);
    }
    void remove(const std::string& key, std::function<void(bool)> done) override
    {
        // Erasing a key that is not there does nothing, and the removal still counts as done.
        m_values.erase(key);
        done(true);
    }

private:
    std::map<std::string, std::string> m_values;
};

// The dev back end, started on first use and kept for the whole run.
class DemoBackEnd {
public:
    static DemoBackEnd& instance()
    {
        static DemoBackEnd backEnd;
        return backEnd;
    }

    [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

    // Blocks the calling thread until the answer is in, which works only because the server does
    // its work on another thread. The answer is not looked at. The constructor calls this too, so
    // m_server must be set and started by then.
    void post(const std::string& path, const QJsonObject& body)
    {
        httplib::Client client("127.0.0.1", m_server->port());
        client.Post(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }

private:
    DemoBackEnd()
    {
        dusklane::devserver::DevServerOptions options;
        // Port 0 lets the system choose a free port. url() and post() ask the running server for
        // the number, so neither is of use before start().
        options.port = 0;
        options.dataDir = m_dir.filePath(QStringLiteral("server")).toStdString();
        options.testMode = true;
        options.userPassword = options.creatorPassword = options.adminPassword = kPassword;
        options.passwordIterations = 1000;
        // The screens below pick wallpapers by index up to 7 and mostly fall back to another one
        // when the list is shorter. A smaller number here therefore changes what the pictures show
        // without an error.
        options.seedWallpapers = 8;
        options.seedVideos = 1;
        options.compactMedia = true;
        options.logSink = [](const std::string&) {};
        m_server = std::make_unique<dusklane::devserver::DevServer>(std::move(options));
        m_server->start();
        // A picture that never arrives while a screen is taken (the loading look).
        post("/__test/faults", QJsonObject{{"path", "/media/never-ready.jpg"}, {"delay_ms", 15000}});
    }

    // Declared before m_server, so it is destroyed after it: the server stops before its data
    // folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<dusklane::devserver::DevServer> m_server;
};

// Runs a nested event loop until the task is done. Timers, network answers and paint events are
// handled meanwhile, so widgets may change under the caller. A Task<void> works as well, since a
// void expression may be returned.
template <class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The REST client on the demo back end with the demo user signed in and the user's folder ready.
void signIn()
{
    auto& backEnd = DemoBackEnd::instance();
    // The address and the store are in place before init() runs, so the client starts out with
    // both. The tokens follow once the login has answered.
    app::services::EnvConfig::instance().setValues({{QStringLiteral("API_BASE_URL"), backEnd.url()}});
    auto& api = app::services::ApiClient::instance();
    // A new store for each sign-in, so the client finds no tokens saved for an earlier screen.
    api.setSecureStorage(std::make_shared<MemoryStore>());
    await(api.init());
    // The login is posted straight to the server with a blocking client, not through ApiClient.
    // Only the tokens from the answer are handed to ApiClient, which then acts as a client that is
    // already signed in.
    httplib::Client client("127.0.0.1", QUrl(backEnd.url()).port());
    const auto answer = client.Post(
        "/auth/login", QJsonDocument(QJsonObject{{"email", kUser}, {"password", kPassword}}).toJson().toStdString(),
        "application/json");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(answer ? answer->body : "")).object();
    await(api.saveTokens(body.value(QStringLiteral("access_token")).toString(),
                         body.value(QStringLiteral("refresh_token")).toString()));
    // The folder is opened under a fixed id rather than one taken from the login answer, so it is
    // the same for each screen that signs in.
    await(app::services::UserStorage::instance().init(QStringLiteral("user-1")));
}

// The seeded catalogue as the back end lists it (newest first); signIn() first.
std::vector<WallpaperModel> catalogue()
{
    // The limit of 20 is above the 8 wallpapers and 1 video seeded, so one request brings the
    // whole catalogue and no paging is needed.
    const auto answer = await(app::services::ApiClient::instance().get(QStringLiteral("/wallpapers?limit=20")));
    std::vector<WallpaperModel> list;
    // An answer without a list leaves the vector empty, so a caller should check the size before
    // it indexes.
    if (const auto items = app::services::listAnswer(answer)) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            list.push_back(WallpaperModel::fromJson((*items)[i]));
        }
    }
    return list;
}

// When no entry has the wanted type it falls back to the first entry, and for an empty list to a
// default model. The caller gets a value in each case but cannot count on its type: without a
// seeded video, asking for one gives the first wallpaper.
WallpaperModel firstOf(const std::vector<WallpaperModel>& list, app::services::WallpaperTypeEnum type)
{
    for (const auto& w : list) {
        if (w.type == type) {
            return w;
        }
    }
    return list.empty() ? WallpaperModel{} : list.front();
}

// Stops at the first check after the time is up, with no least number of passes as in
// screenshots::runEventLoopFor. Prepare steps use it when something has to happen between two of
// their actions; the 50 ms wait in prepareScreen comes on top, after the whole step.
void pump(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Sends the enter event directly, so no real pointer is needed. The event can live on the stack
// because sendEvent delivers it before it returns. No leave event is sent afterwards, which leaves
// the widget in its hovered look for the grab.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(widget, &enter);
}

// The monitor picker over the window, with row `hovered` under the pointer.
void showMonitorPicker(ScreenContext& c, int hovered)
{
    auto* dialog = new app::workspace::SelectMonitorDialog();
    app::kit::OverlayHost::of(c.window).showDialog(dialog);
    // Gives the dialog time to open and lay out its rows before one of them is hovered.
    pump(std::chrono::milliseconds(100));
    hover(dialog->optionRow(hovered));
}

// Cards at rest, 280 wide, four to a row, 40 from the edges and 24 apart.
QWidget* cardSheet(const std::vector<std::pair<WallpaperModel, WallpaperCardOptions>>& cards)
{
    auto* sheet = new QWidget();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        auto* card = new WallpaperCard(cards[i].second, sheet);
        // Records the card's place in the list, so that a prepare step can find it through
        // sheetCard without counting on the order of the sheet's children.
        card->setProperty("sheetIndex", static_cast<int>(i));
        card->setWallpaper(cards[i].first);
        card->setOnTap([](WallpaperCard&) {});
        const int column = static_cast<int>(i % 4);
        const int row = static_cast<int>(i / 4);
        // The column step of 304 is the width of 280 plus the gap of 24. Card 5 is in column 1 of
        // row 1, so it sits at x = 40 + 304 = 344 and y = 40 + 260 = 300. The fourth column ends
        // at 40 + 912 + 280 = 1232, inside the 1280-wide window. The row step is fixed, so a card
        // taller than 260 would run into the one below it.
        card->setGeometry(40 + column * 304, 40 + row * 260, 280, card->heightForWidth(280));
    }
    return sheet;
}

// Gives null for an index the sheet does not have. The prepare steps use the result unchecked, so
// their numbers must stay within the list their build function passed to cardSheet.
WallpaperCard* sheetCard(QWidget* sheet, int index)
{
    for (auto* card : sheet->findChildren<WallpaperCard*>(Qt::FindDirectChildrenOnly)) {
        if (card->property("sheetIndex").toInt() == index) {
            return card;
        }
    }
    return nullptr;
}

// The three texts are English, Portuguese and Spanish, in that order. The build functions pick one
// with c.language.text().
const LocalizedText kSearchHint{"Search Assets", "Buscar Arquivos", "Buscar Activos"};
const LocalizedText kLatest{"Latest", "Recentes", "Recientes"};
const LocalizedText kPopularity{"Popularity", "Populares", "Popularidad"};
const LocalizedText kTrending{"Trending Now", "Em Alta", "Tendencias Ahora"};
const LocalizedText kFavoritesEmpty{
    "No favorites yet. Tap the heart icon on any wallpaper to add it here!",
    "Nenhum favorito ainda. Toque no coração de qualquer papel de parede para adicionar!",
    "Todavía no hay favoritos. ¡Toque el ícono del corazón en cualquier fondo de pantalla para agregarlo aquí!"};
const LocalizedText kLibraryEmpty{"No wallpapers installed yet. Go to Explore to add some!",
                                  "Nenhum papel de parede instalado ainda. Vá para Explorar para adicionar!",
                                  "Aún no hay fondos de pantalla instalados. ¡Vaya a Explorar para agregar algunos!"};

// Describes made-up monitors in one row, so the pictures do not depend on the machine.
// setMonitors(2) gives 1920 x 1080 at x = 0 and 2560 x 1440 at x = 1920, side by side, which gives
// the picker two different sizes to list.
void setMonitors(int count)
{
    std::vector<app::workspace::MonitorModel> monitors;
    for (int i = 0; i < count; ++i) {
        monitors.push_back(
            app::workspace::MonitorModel{i == 0, i == 1 ? 2560 : 1920, i == 1 ? 1440 : 1080, i * 1920, 0});
    }
    app::workspace::MonitorController::instance().setMonitors(monitors);
}

// Returns only after the event loop has run for a while, so the caller can fetch the open dialog
// with detailsDialog and act on it.
void openDetails(ScreenContext& c, const WallpaperModel& w)
{
    app::catalogue::openWallpaperDetails(c.window, w);
    pump(std::chrono::milliseconds(300)); // the preview's picture
}

// Null when the window has no overlay host, when no dialog is open, or when the first one is of
// another type, so callers test the result before they use it.
app::catalogue::WallpaperDetailsDialog* detailsDialog(ScreenContext& c)
{
    auto* host = app::kit::OverlayHost::find(c.window);
    return host && !host->dialogs().isEmpty()
        ? qobject_cast<app::catalogue::WallpaperDetailsDialog*>(host->dialogs().front())
        : nullptr;
}

// Only registers: the dev back end is first reached inside a build function. A run limited to the
// monitor pickers, for example, never starts it.
const bool registered = [] {
    using namespace std::chrono_literals;
    using Type = app::services::WallpaperTypeEnum;

    // idle, hovered (lifted, preview), busy, favourite on | off, focused, a 500-character title, unreachable picture.
    screenshots::addScreen({"catalogue/card_states",
                            {1280, 600},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                const auto list = catalogue();
                                auto still = firstOf(list, Type::imagem);
                                // The fallback to `still` repeats a card when the catalogue is
                                // shorter than expected, where plain indexing would read past the
                                // end. The other picks by index in this function work the same
                                // way.
                                auto favourite = list.size() > 2 ? list[2] : still;
                                // Awaited, so the toggle has finished before the card for this
                                // wallpaper is made.
                                await(app::catalogue::FavoritesPageController::instance().toggleFavorite(favourite));
                                auto longTitle = list.size() > 3 ? list[3] : still;
                                QString title;
                                // The phrase is 45 characters long, so 12 rounds give 540 and the
                                // cut below brings the title to exactly 500.
                                while (title.size() < 500) {
                                    title += QStringLiteral("A very long wallpaper title that keeps going ");
                                }
                                longTitle.title = title.left(500);
                                auto unreachable = list.size() > 4 ? list[4] : still;
                                // A loopback port where no server is expected, so loading the
                                // picture fails without leaving the machine.
                                unreachable.thumbnailUrl = QStringLiteral("http://127.0.0.1:9/unreachable.jpg");
                                const auto options = WallpaperCardOptions::catalogue();
                                // The position in this list is the index the prepare step uses: 1
                                // is hovered, 2 is applied and 5 gets the focus. A card put in
                                // between shifts those numbers, and they must be changed together.
                                return cardSheet({{still, options},
                                                  {list.size() > 1 ? list[1] : still, options},
                                                  {still, options},
                                                  {favourite, options},
                                                  {list.size() > 5 ? list[5] : still, options},
                                                  {list.size() > 6 ? list[6] : still, options},
                                                  {longTitle, options},
                                                  {unreachable, options}});
                            },
                            1500ms,
                            [](ScreenContext&, QWidget* sheet) {
                                hover(sheetCard(sheet, 1));
                                // The model is read back from the card, so apply gets the same
                                // wallpaper the card shows. The path given with it names no real
                                // file.
                                auto busy = sheetCard(sheet, 2)->wallpaper();
                                // Applying holds its busy mark for a settle time first; the picture is taken inside it.
                                app::workspace::WallpaperService::instance().apply(
                                    busy, QStringLiteral("/nonexistent/file.jpg"), std::nullopt);
                                // Tab is given as the reason because a widget may draw focus that
                                // came from the keyboard differently from focus set by a click.
                                sheetCard(sheet, 5)->setFocus(Qt::TabFocusReason);
                                // Lets the hover, busy and focus looks be painted. With the 50 ms
                                // after the prepare step, the grab comes about 350 ms after apply;
                                // a much longer wait could let the settle time run out and take
                                // the busy mark with it.
                                pump(300ms);
                            }});

    // video badge at rest and hovered, download veil, tag chips with a counter, loading, no picture (video),
    // the details-dialog look (no title row), mini mode's (no video badge).
    screenshots::addScreen({"catalogue/card_badges",
                            {1280, 600},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                const auto list = catalogue();
                                const auto video = firstOf(list, Type::video);
                                auto still = firstOf(list, Type::imagem);
                                auto chips = still;
                                // Only this copy is changed; the plain `still` model keeps its own
                                // tags. Five tags are more than the card shows as chips, so the
                                // counter stands for the rest.
                                chips.tags = {{QStringLiteral("1"), QStringLiteral("Nature")},
                                              {QStringLiteral("2"), QStringLiteral("Mountains")},
                                              {QStringLiteral("3"), QStringLiteral("Lakes")},
                                              {QStringLiteral("4"), QStringLiteral("Sky")},
                                              {QStringLiteral("5"), QStringLiteral("Snow")}};
                                auto loading = list.size() > 1 ? list[1] : still;
                                // The path is the one DemoBackEnd holds back for 15000 ms. This
                                // screen settles for 1500 ms, so the picture is still on its way
                                // when the grab is made. The two paths must stay the same.
                                loading.thumbnailUrl =
                                    DemoBackEnd::instance().url() + QStringLiteral("/media/never-ready.jpg");
                                auto empty = video;
                                // An id of its own keeps this copy apart from the video cards on
                                // the same sheet wherever state is looked up by id. The cleared
                                // address is what leaves it without a picture.
                                empty.id = QStringLiteral("no-picture");
                                empty.thumbnailUrl.clear();
                                auto options = WallpaperCardOptions::catalogue();
                                // A copy, so the download veil is switched on for one card and the
                                // others keep the plain options.
                                auto veil = options;
                                veil.showDownloadBadge = true;
                                // Cards 0 and 1 show the same video with the same options, so the
                                // hover that the prepare step sends to card 1 is the only
                                // difference between them.
                                return cardSheet({{video, options},
                                                  {video, options},
                                                  {list.size() > 2 ? list[2] : still, veil},
                                                  {chips, options},
                                                  {loading, options},
                                                  {empty, options},
                                                  {video, WallpaperCardOptions::detailsDialog()},
                                                  {video, WallpaperCardOptions::miniMode(false)}});
                            },
                            1500ms,
                            [](ScreenContext&, QWidget* sheet) { hover(sheetCard(sheet, 1)); }});

    screenshots::addScreen(
        {"catalogue/card_favorite_failed",
         {1280, 400},
         [](ScreenContext&) -> QWidget* {
             signIn();
             const auto list = catalogue();
             // The fault set below matches only POST requests, so the card must show a wallpaper
             // that is not a favourite yet. catalogue/card_states marks entry 2, which is neither
             // of the two choices here.
             return cardSheet({{list.size() > 7 ? list[7] : list.front(), WallpaperCardOptions::catalogue()}});
         },
         1200ms,
         [](ScreenContext&, QWidget* sheet) {
             // Set after the sign-in and the listing, just before it is needed. With times at 1,
             // the toggle below uses the fault up and later screens get normal answers.
             DemoBackEnd::instance().post(
                 "/__test/faults",
                 QJsonObject{{"method", "POST"}, {"path", "/me/favorites/*"}, {"status", 500}, {"times", 1}});
             auto* card = sheetCard(sheet, 0);
             card->toggleFavorite();
             // Leaves time for the request to fail and for the card to show the result before the
             // grab.
             pump(1000ms);
         }});

    screenshots::addScreen({"catalogue/wallpaper_grid",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                // The controller is passed on to the grid together with its media
                                // filter, while the wallpapers come from catalogue() directly.
                                // signIn therefore has to run first.
                                auto& explore = app::catalogue::ExplorarPageController::instance();
                                return new app::catalogue::WallpaperGrid(catalogue(), explore.mediaFilter(), explore);
                            },
                            1500ms});

    screenshots::addScreen({"catalogue/details_dialog_add",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                // Null tells buildScreen to add no layout: the dialog goes to the
                                // window's overlay host in the prepare step. The build function
                                // only has to sign in, which is why a settle time of 100 ms is
                                // enough here.
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) {
                                auto list = catalogue();
                                auto w = firstOf(list, Type::imagem);
                                // The extra tag goes on a local copy of the model, so the back end
                                // and the other screens do not see it.
                                w.tags.push_back({QStringLiteral("x"), QStringLiteral("Aurora")});
                                openDetails(c, w);
                            }});
    // A title long enough to wrap: it starts at the top of its row, beside the cross.
    screenshots::addScreen({"catalogue/details_dialog_long_title",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) {
                                auto w = firstOf(catalogue(), Type::imagem);
                                w.title = QStringLiteral(
                                    "Northern Lights over the Frozen Lagoon at the End of a Long Winter Night");
                                openDetails(c, w);
                            }});
    screenshots::addScreen({"catalogue/details_dialog_downloading",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) {
                                const auto w = catalogue().back();
                                // The delay has to be in place before toggleLibrary starts the
                                // download. It holds the request for 2000 ms, while the grab
                                // follows about 50 ms after the toggle, so the dialog is caught in
                                // mid-download. With times at 1 only this one request is slowed.
                                DemoBackEnd::instance().post("/__test/faults",
                                                             QJsonObject{{"path", "/wallpapers/" + w.id + "/download"},
                                                                         {"delay_ms", 2000},
                                                                         {"times", 1}});
                                openDetails(c, w);
                                if (auto* dialog = detailsDialog(c)) {
                                    dialog->toggleLibrary();
                                }
                            }});
    screenshots::addScreen({"catalogue/details_dialog_set",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) {
                                const auto w = firstOf(catalogue(), Type::video);
                                // Awaited before the dialog opens, so the dialog starts with a
                                // wallpaper that is already installed and offers to set it instead
                                // of adding it.
                                await(app::services::InstalledController::instance().install(w));
                                openDetails(c, w);
                            }});
    // "Set as Wallpaper" with two monitors: the picker opens over the dialog.
    screenshots::addScreen({"catalogue/details_dialog_set_picker",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                signIn();
                                // Set in the build function, after the reset of the singletons and
                                // before the dialog exists. Two monitors are needed for apply() to
                                // have a choice to offer.
                                setMonitors(2);
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) {
                                const auto w = firstOf(catalogue(), Type::imagem);
                                await(app::services::InstalledController::instance().install(w));
                                openDetails(c, w);
                                if (auto* dialog = detailsDialog(c)) {
                                    dialog->apply();
                                }
                                // The picker opens as a result of apply(), so the event loop has
                                // to run before the window is grabbed.
                                pump(400ms);
                            }});

    // The picker screens do not call signIn: the monitors come from setMonitors alone, with no
    // request to the back end. Rows count from 0, so 1 puts the second monitor under the pointer.
    screenshots::addScreen({"workspace/monitor_picker_two",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                setMonitors(2);
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) { showMonitorPicker(c, 1); }});
    // In the 340-wide mini window the picker keeps clear of the window's edges.
    screenshots::addScreen({"workspace/monitor_picker_mini",
                            {340, 540},
                            [](ScreenContext&) -> QWidget* {
                                setMonitors(2);
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) { showMonitorPicker(c, 0); }});
    screenshots::addScreen({"workspace/monitor_picker_merged",
                            {1280, 720},
                            [](ScreenContext&) -> QWidget* {
                                setMonitors(3);
                                // Joins monitors 2 and 0 and leaves 1 out, so the group is neither
                                // in order nor made of neighbours. The monitors must be set first,
                                // because the group refers to them.
                                app::workspace::MonitorController::instance().setMergedGroup({2, 0});
                                return nullptr;
                            },
                            100ms,
                            [](ScreenContext& c, QWidget*) { showMonitorPicker(c, 0); }});

    // Search fields (hint; text; searching), the sort pills both ways and the explore tabs.
    screenshots::addScreen(
        {"catalogue/controls", {900, 420}, [](ScreenContext& c) -> QWidget* {
             auto* box = new QWidget();
             auto* column = new QVBoxLayout(box);
             column->setContentsMargins(40, 40, 40, 40);
             column->setSpacing(16);
             // Stays true for the whole screen, which holds the third search field in its
             // searching look. As a child of the box it lives until the box is deleted, along with
             // the field that watches it.
             auto* searching = new app::kit::Observable<bool>(true, box);
             const QString hint = c.language.text(kSearchHint);
             auto* empty = new app::catalogue::SearchField(hint, [](const QString&) {});
             auto* typed = new app::catalogue::SearchField(hint, [](const QString&) {});
             typed->controller()->setText(QStringLiteral("mountain lake"));
             auto* loading = new app::catalogue::SearchField(
                 hint, [](const QString&) {}, nullptr, searching);
             loading->controller()->setText(QStringLiteral("aurora"));
             for (auto* field : {empty, typed, loading}) {
                 field->setFixedWidth(260);
                 column->addWidget(field);
             }
             // The toggles take these values by reference, so the box owns them and keeps them
             // alive as long as the widgets. The callbacks are empty, so nothing changes either
             // value and both directions can be shown at once.
             auto* newest =
                 new app::kit::Observable<app::services::SortOrderEnum>(app::services::SortOrderEnum::newest, box);
             auto* oldest =
                 new app::kit::Observable<app::services::SortOrderEnum>(app::services::SortOrderEnum::oldest, box);
             column->addWidget(new app::catalogue::SortOrderToggle(*newest, [](app::services::SortOrderEnum) {}));
             column->addWidget(new app::catalogue::SortOrderToggle(*oldest, [](app::services::SortOrderEnum) {}));
             std::vector<app::catalogue::ExploreSortTabs::Item> tabs{
                 {c.language.text(kLatest), app::services::ExploreSort::newest},
                 {c.language.text(kPopularity), app::services::ExploreSort::mostDownloaded}};
             // Made without a parent: addLayout below hands it to the column, and the tabs in it
             // become children of the box. Both sets of tabs share the same items and differ only
             // in the one selected.
             auto* row = new QHBoxLayout();
             row->setSpacing(24);
             row->addWidget(new app::catalogue::ExploreSortTabs(
                 app::services::ExploreSort::newest, [](app::services::ExploreSort) {}, tabs));
             row->addWidget(new app::catalogue::ExploreSortTabs(
                 app::services::ExploreSort::mostDownloaded, [](app::services::ExploreSort) {}, tabs));
             row->addStretch(1);
             column->addLayout(row);
             column->addStretch(1);
             return box;
         }});

    // A large and two small collection tiles (one hovered), a long title, no cover, an unreachable cover.
    screenshots::addScreen(
        {"catalogue/collection_tiles",
         {1280, 720},
         [](ScreenContext& c) -> QWidget* {
             // Asking for the address starts the back end if no earlier screen has. The covers are
             // loaded by their plain media addresses, so this screen does not sign in.
             const QString media = DemoBackEnd::instance().url() + QStringLiteral("/media/");
             auto* box = new QWidget();
             // There is no layout in the box, so each tile gets its place by hand, 24 apart. The
             // large tile is 384 high, which is two small ones and the gap: 180 + 24 + 180. The
             // small ones start at 40 + 700 + 24 = 764 and end at 764 + 476 = 1240, which leaves
             // 40 at the right edge.
             auto add = [box](app::catalogue::CollectionTile* tile, QRect geometry) {
                 tile->setParent(box);
                 tile->setGeometry(geometry);
             };
             add(new app::catalogue::CollectionTile(
                     QStringLiteral("Most Downloaded"), QStringLiteral("The wallpapers everyone keeps"),
                     c.language.text(kTrending), media + QStringLiteral("wp-001-preview.jpg"), true),
                 QRect(40, 40, 700, 384));
             auto* hovered = new app::catalogue::CollectionTile(
                 QStringLiteral("Nature"), QStringLiteral("Forests, lakes and mountains"), std::nullopt,
                 media + QStringLiteral("wp-002-preview.jpg"));
             add(hovered, QRect(764, 40, 476, 180));
             add(new app::catalogue::CollectionTile(
                     QStringLiteral("A collection with a very long title that cannot fit on one line at all"),
                     QStringLiteral("And a subtitle that is long as well, so it shrinks before it is cut"),
                     std::nullopt, media + QStringLiteral("wp-003-preview.jpg")),
                 QRect(764, 244, 476, 180));
             add(new app::catalogue::CollectionTile(QStringLiteral("No cover"), std::nullopt, std::nullopt,
                                                    std::nullopt),
                 QRect(40, 448, 380, 200));
             add(new app::catalogue::CollectionTile(QStringLiteral("Unreachable cover"), QStringLiteral("Placeholder"),
                                                    std::nullopt, QStringLiteral("http://127.0.0.1:9/cover.jpg")),
                 QRect(444, 448, 380, 200));
             // The tile is not on screen yet while the build function runs. The zero timer puts
             // the hover off until buildScreen has shown the window and runs the event loop. With
             // the tile as its context, the call is dropped if the tile is deleted first.
             QTimer::singleShot(0, hovered, [hovered] { hover(hovered); });
             return box;
         },
         1200ms});

    // The empty views: an icon, title and subtitle; the explore grids' empty texts; the skeleton grid.
    screenshots::addScreen(
        {"catalogue/empty_views", {1280, 720}, [](ScreenContext& c) -> QWidget* {
             auto* box = new QWidget();
             auto* column = new QVBoxLayout(box);
             column->setContentsMargins(0, 0, 0, 0);
             column->setSpacing(0);
             // The favourites text serves as the title and the library text as the subtitle, so
             // one view shows how both long texts wrap in each language.
             column->addWidget(new app::catalogue::EmptyStateView(
                 QStringLiteral("favorite_border"), c.language.text(kFavoritesEmpty), c.language.text(kLibraryEmpty)));
             auto& explore = app::catalogue::ExplorarPageController::instance();
             // The empty list leaves the grid with nothing but its empty text to show. The list is
             // given directly, so this build function needs no sign-in.
             column->addWidget(new app::catalogue::WallpaperGrid({}, explore.mediaFilter(), explore));
             column->addWidget(new app::catalogue::CategoryWallpaperGrid(explore.pageStateFor(std::nullopt),
                                                                         explore.mediaFilter(), explore));
             column->addStretch(1);
             return box;
         }});
    screenshots::addScreen({"catalogue/skeleton_grid", {1280, 560}, [](ScreenContext&) -> QWidget* {
                                return new app::catalogue::SkeletonGrid();
                            }});
    return true;
}();

} // namespace
