#pragma once

#include "cards_test_support.h"
#include "support/seeded_catalogue.h"

#include "catalogue/collections/all_categories_page.h"
#include "catalogue/collections/collection_navigation.h"
#include "catalogue/collections/collection_page.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/common/empty_state_view.h"
#include "catalogue/collections/explore_navigation.h"
#include "catalogue/collections/page_back_button.h"
#include "catalogue/common/search_field.h"
#include "catalogue/cards/wallpaper_card_grid.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/route_stack.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/wallpaper_repository.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <filesystem>

namespace app::testing {

// The collection pages over the dev back end with 410 wallpapers (41 in each of the 10 categories, so a tag page of
// 40 has one more page after it) and no clips; the catalogue is made once per build of the test binary. The pages
// are pushed as routes onto a route stack in the root, over a plain first route, as the window's stack holds them
// over the shell.
class CollectionPagesTest : public CardsTest {
protected:
    static constexpr int kSeeded = 410;
    static constexpr int kPerCategory = 41;

    void SetUp() override
    {
        CardsTest::SetUp();
        m_base = new QWidget();
        m_base->setObjectName(QStringLiteral("BasePage"));
        m_stack = new frame::RouteStack(m_root.get());
        m_stack->resize(m_root->size());
        m_stack->setFirst(m_base);
        showRoot();
    }

    void configureServer(dusklane::devserver::DevServerOptions& options) override
    {
        options.seedWallpapers = kSeeded;
        options.seedVideos = 0;
        std::filesystem::copy(seededTemplate(options), options.dataDir, std::filesystem::copy_options::recursive);
    }

    // Pushes a page as the explore page does and lets it be laid out.
    template <class Page>
    Page* push(Page* page)
    {
        catalogue::pushCataloguePage(m_base, page);
        QCoreApplication::processEvents();
        return page;
    }

    catalogue::CollectionPage* openCollection(const QString& collectionId)
    {
        catalogue::openCollection(m_base, collection(collectionId));
        QCoreApplication::processEvents();
        return qobject_cast<catalogue::CollectionPage*>(topPage());
    }

    // The page on the top route (a pushed page sits in a route with the caption strip).
    QWidget* topPage() const { return pageOf(m_stack); }
    static QWidget* pageOf(const frame::RouteStack* stack)
    {
        QWidget* top = stack->top();
        if (top == nullptr || top == stack->first() || top->layout() == nullptr || top->layout()->count() == 0) {
            return top;
        }
        return top->layout()->itemAt(0)->widget();
    }

    // A collection of the seeded catalogue by id ("col-1" most downloaded, "col-3" the tag "nature", "col-5" a
    // plain collection, "col-6" clips only: empty without clips).
    services::CollectionModel collection(const QString& id)
    {
        const auto all = runTask(services::CollectionRepository::instance().getCollections());
        for (const auto& c : all) {
            if (c.id == id) {
                return c;
            }
        }
        ADD_FAILURE() << "no collection " << id.toStdString();
        return {};
    }

    void resizeWindow(QSize size)
    {
        m_root->resize(size);
        m_stack->resize(size);
        QCoreApplication::processEvents();
    }

    static void click(QWidget* widget)
    {
        const QPoint centre = widget->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

    void setLanguage(const services::AppLocalizations& language, QWidget* page)
    {
        services::AppLocalizations::installScope(m_root.get(), language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        QCoreApplication::processEvents();
    }

    // The requests for wallpaper lists the server answered so far (the image files are not counted).
    QList<ServerRequest> listRequests(const QString& path = QStringLiteral("/wallpapers"))
    {
        return serverRequests(path);
    }

    static QString queryOf(const ServerRequest& request, const QString& key)
    {
        return QUrlQuery(request.query).queryItemValue(key, QUrl::FullyDecoded);
    }

    // Waits until the server has answered `count` requests of `path` (a slow answer is still on its way before).
    bool waitForAnswers(const QString& path, int count)
    {
        return pumpUntil([&] {
            const auto requests = serverRequests(path);
            return std::count_if(requests.begin(), requests.end(),
                                 [](const ServerRequest& r) { return r.status != 0; }) >= count;
        });
    }

    QWidget* m_base = nullptr;
    frame::RouteStack* m_stack = nullptr;

private:
    // Seeded once per process; the folder itself is made once per build of this binary.
    static std::filesystem::path seededTemplate(const dusklane::devserver::DevServerOptions& options)
    {
        static const std::filesystem::path seeded = test_support::seededCatalogue(options);
        return seeded;
    }
};

} // namespace app::testing
