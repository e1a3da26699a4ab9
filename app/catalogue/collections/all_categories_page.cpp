#include "catalogue/collections/all_categories_page.h"

#include "catalogue/collections/collection_navigation.h"
#include "catalogue/collections/collection_tile.h"
#include "catalogue/collections/explore_navigation.h"
#include "catalogue/collections/page_back_button.h"
#include "kit/core/failure.h"
#include "kit/core/liveness.h"
#include "kit/core/log.h"
#include "kit/style/theme.h"
#include "kit/widgets/spinner.h"
#include "kit/widgets/text_label.h"
#include "services/catalogue/collection_repository.h"
#include "services/catalogue/wallpaper_repository.h"
#include "ui/page_header.h"
#include "ui/page_scroll_body.h"
#include "ui/view_localizations.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace app::catalogue {

using services::CollectionModel;

const services::LocalizedText AllCategoriesPage::kTitle{"All Categories", "Todas as Categorias",
                                                        "Todas las Categorías"};
// The same Portuguese sentence in every language.
const services::LocalizedText AllCategoriesPage::kNoCollections{
    "Nenhuma coleção encontrada.", "Nenhuma coleção encontrada.", "Nenhuma coleção encontrada."};

namespace {

const QString kMostDownloadedSlug = QStringLiteral("most-downloaded");

// Cells of 16:9 in a fixed number of columns, `spacing` between rows and columns; as tall as its rows.
class TileGrid : public QWidget {
public:
    TileGrid(int columns, int spacing, QWidget* parent) : QWidget(parent), m_columns(columns), m_spacing(spacing)
    {
        setObjectName(QStringLiteral("CategoryTileGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addTile(QWidget* tile)
    {
        tile->setParent(this);
        m_tiles.append(tile);
        tile->show();
        place();
        updateGeometry();
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const int rows = (static_cast<int>(m_tiles.size()) + m_columns - 1) / m_columns;
        if (rows == 0) {
            return 0;
        }
        return static_cast<int>(std::lround(rows * cellHeight(width) + (rows - 1) * m_spacing));
    }
    [[nodiscard]] QSize sizeHint() const override { return {800, heightForWidth(800)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    [[nodiscard]] double cellWidth(int width) const
    {
        return std::max(0.0, (width - (m_columns - 1) * m_spacing) / static_cast<double>(m_columns));
    }
    [[nodiscard]] double cellHeight(int width) const { return cellWidth(width) * 9.0 / 16.0; }

    void place()
    {
        for (int i = 0; i < m_tiles.size(); ++i) {
            const double w = cellWidth(width());
            const double h = cellHeight(width());
            const int row = i / m_columns;
            const int column = i % m_columns;
            const int x = static_cast<int>(std::lround(column * (w + m_spacing)));
            const int y = static_cast<int>(std::lround(row * (h + m_spacing)));
            const int right = static_cast<int>(std::lround(column * (w + m_spacing) + w));
            const int bottom = static_cast<int>(std::lround(row * (h + m_spacing) + h));
            m_tiles[i]->setGeometry(x, y, right - x, bottom - y);
        }
    }

    int m_columns;
    int m_spacing;
    QList<QWidget*> m_tiles;
};

// A click (press and release inside) on a widget that has no click of its own.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* target, std::function<void()> onClick) : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressed = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const bool inside = widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (m_pressed && inside) {
                m_pressed = false;
                auto action = m_onClick;
                action();
                return true;
            }
            m_pressed = false;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

// The thin line under the header.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("HeaderDivider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), kit::theme().color(kit::ColorToken::Border));
    }
};

} // namespace

AllCategoriesPage::AllCategoriesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AllCategoriesPage"));
    const auto strings = frame::viewLocalizations(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer<AllCategoriesPage> self(this);
    m_back = new PageBackButton([self] {
        if (self) {
            closeCataloguePage(self);
        }
    });
    m_header = new frame::PageHeader({.title = strings.text(kTitle), .leading = m_back});
    column->addWidget(m_header);
    column->addWidget(new Divider(this));

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("AllCategoriesContent"));
    m_content = content;
    auto* list = new QVBoxLayout(content);
    m_list = list;
    list->setContentsMargins(40, 24, 40, 40);
    list->setSpacing(0);
    m_spinner = new kit::Spinner(content);
    m_spinner->setFixedSize(36, 36);
    m_spinner->setColor(kit::theme().color(kit::ColorToken::Accent));
    list->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_emptyText = new kit::TextLabel(strings.text(kNoCollections),
                                     kit::TextStyle{14, 400, 0, kit::ColorToken::TextSecondary}, content);
    m_emptyText->setObjectName(QStringLiteral("NoCollectionsText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    list->addWidget(m_emptyText);
    m_body = new frame::PageScrollBody(content, QMargins());
    column->addWidget(m_body, 1);

    connect(&m_loading, &kit::ObservableSignal::changed, this, &AllCategoriesPage::rebuild);
    connect(&m_collections, &kit::ObservableSignal::changed, this, &AllCategoriesPage::rebuild);
    connect(&kit::theme(), &kit::Theme::changed, m_spinner,
            [spinner = m_spinner] { spinner->setColor(kit::theme().color(kit::ColorToken::Accent)); });
    rebuild();
    load();
}

QCoro::Task<> AllCategoriesPage::load()
{
    kit::LivenessGuard guard(this);
    try {
        auto fetching = services::CollectionRepository::instance().getCollections();
        const std::vector<CollectionModel> collections = co_await std::move(fetching);
        if (!guard) {
            co_return;
        }
        std::vector<CollectionModel> result;
        for (const CollectionModel& collection : collections) {
            if (collection.slug != kMostDownloadedSlug) {
                result.push_back(collection);
                continue;
            }
            auto top = services::WallpaperRepository::instance().fetchMostDownloaded(1);
            const std::vector<services::WallpaperModel> most = co_await std::move(top);
            if (!guard) {
                co_return;
            }
            CollectionModel cover = collection;
            cover.tagSlug.reset();
            if (!most.empty()) {
                cover.coverThumbnailUrl = most.front().thumbnailUrl;
            }
            result.push_back(std::move(cover));
        }
        m_collections.publish(std::move(result));
    } catch (const std::exception& error) {
        kit::logLine(QStringLiteral("[AllCategoriesPage] Erro ao carregar coleções: ") + kit::errorText(error));
    }
    if (guard) {
        m_loading.set(false);
    }
}

void AllCategoriesPage::rebuild()
{
    if (m_grid) {
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
        m_tiles.clear();
    }
    const auto& collections = m_collections.value();
    if (m_loading.value()) {
        m_view = View::Loading;
    } else {
        m_view = collections.empty() ? View::Empty : View::Grid;
    }
    m_spinner->setVisible(m_view == View::Loading);
    m_emptyText->setVisible(m_view == View::Empty);
    if (m_view != View::Grid) {
        return;
    }
    auto* grid = new TileGrid(kColumns, kSpacing, m_content);
    QPointer<AllCategoriesPage> self(this);
    for (const CollectionModel& collection : collections) {
        auto* tile = new CollectionTile(collection.title, collection.description, std::nullopt,
                                        collection.coverThumbnailUrl, false);
        new ClickFilter(tile, [self, collection] {
            if (self) {
                openCollection(self, collection);
            }
        });
        grid->addTile(tile);
        m_tiles.append(tile);
    }
    m_grid = grid;
    m_list->addWidget(grid);
}

void AllCategoriesPage::retranslate()
{
    const auto strings = frame::viewLocalizations(this);
    m_header->setTitle(strings.text(kTitle));
    m_emptyText->setText(strings.text(kNoCollections));
}

void AllCategoriesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

} // namespace app::catalogue
