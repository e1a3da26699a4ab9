#pragma once

class QWidget;

namespace app::catalogue {

// The moves of the explore page's sub-pages. A page is pushed onto the sub-page stack that holds `context` (the
// explore page's own stack inside the shell); with none, onto the window's route stack. With neither, the page is
// deleted unshown. explore_navigation.h says which page a link opens.
void pushCataloguePage(const QWidget* context, QWidget* page);
// Pops `page` when it is the top page of its stack (its back button).
void closeCataloguePage(const QWidget* page);

} // namespace app::catalogue
