#pragma once

#include "services/catalogue/collection_model.h"

class QWidget;

namespace app::catalogue {

// Where the explore page's links lead: "View All Categories" and a collection tile (featured, or on the
// all-categories page). The pages cover the whole window as routes over the shell (collection_navigation.h).
void openAllCategories(QWidget* context);
// The most downloaded (10, no paging), a tag page for a collection with a tag slug, else the collection's own list.
void openCollection(QWidget* context, const services::CollectionModel& collection);

} // namespace app::catalogue
