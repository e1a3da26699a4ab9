/*
 * Builds each destination page without a parent and hands it to pushCataloguePage with the
 * caller's context widget; a collection is first turned into page inputs by
 * CollectionPageInputs::forCollection.
 */
#include "catalogue/collections/explore_navigation.h"

#include "catalogue/collections/all_categories_page.h"
#include "catalogue/collections/collection_navigation.h"
#include "catalogue/collections/collection_page.h"

namespace app::catalogue {

void openAllCategories(QWidget* context)
{
    pushCataloguePage(context, new AllCategoriesPage());
}

void openCollection(QWidget* context, const services::CollectionModel& collection)
{
    pushCataloguePage(context, new CollectionPage(CollectionPageInputs::forCollection(collection)));
}

} // namespace app::catalogue
