#include "catalogue/explore_navigation.h"

namespace app::catalogue {

// The collection pages land separately; until then a tile or the link opens nothing.
void openAllCategories(QWidget* context)
{
    (void)context;
}

void openCollection(QWidget* context, const services::CollectionModel& collection)
{
    (void)context;
    (void)collection;
}

} // namespace app::catalogue
