#pragma once

class QWidget;

namespace app::catalogue {

// The moves of the explore page's sub-pages. A page covers the whole window, sidebar included: it is pushed as a
// route (with the window's caption strip) onto the window's route stack that holds `context`; with none, the
// page is deleted unshown. explore_navigation.h says which page a link opens.
void pushCataloguePage(const QWidget* context, QWidget* page);
// Pops the route of `page` when it is the top one (its back button).
void closeCataloguePage(const QWidget* page);

} // namespace app::catalogue
