#pragma once

#include "services/collection_model.h"

class QWidget;

namespace app::catalogue {

// Where the explore page's links lead: "View All Categories" and a featured collection tile. The pages open as
// full-window routes over the shell (frame::pushRoute from `context`).
void openAllCategories(QWidget* context);
void openCollection(QWidget* context, const services::CollectionModel& collection);

} // namespace app::catalogue
