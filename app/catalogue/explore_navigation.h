#pragma once

#include "services/collection_model.h"

class QWidget;

namespace app::catalogue {

// Where the explore page's links lead: "View All Categories" and a collection tile (featured, or on the
// all-categories page). The pages are pushed onto the sub-page stack that holds `context` (the explore page's own
// stack inside the shell), or onto the window's route stack when there is none (collection_navigation.h).
void openAllCategories(QWidget* context);
// The most downloaded (10, no paging), a tag page for a collection with a tag slug, else the collection's own list.
void openCollection(QWidget* context, const services::CollectionModel& collection);

} // namespace app::catalogue
