/*
 * Wraps two observable lists as counters, each a function that reads the list's current size and
 * one that subscribes to its changes. Both functions fetch the list through the same callable, so
 * no copy of it is held here.
 */
#include "shell/account_counters.h"

#include "catalogue/favourites/favorites_page_controller.h"
#include "kit/core/observable.h"
#include "services/library/installed_controller.h"

namespace app::frame {

namespace {
// `list` gives the controller's list; it is asked again on every count (the controllers are singletons).
template <class ListOf>
AccountCounter counterOf(ListOf list)
{
    return AccountCounter{
        .count = [list] { return static_cast<int>(list().value().size()); },
        .subscribe =
            [list](QObject* receiver, std::function<void()> changed) {
                // The signal carries no number, so a listener calls count again. Qt drops the
                // connection when the receiver is destroyed.
                QObject::connect(&list(), &kit::ObservableSignal::changed, receiver, std::move(changed));
            },
    };
}
} // namespace

AccountCounters liveAccountCounters()
{
    // The lambdas return references on purpose: the subscription takes the list's address, so it
    // must be the controller's own object.
    return AccountCounters{
        .favorites =
            counterOf([]() -> const auto& { return catalogue::FavoritesPageController::instance().favorites(); }),
        .installed =
            counterOf([]() -> const auto& { return services::InstalledController::instance().installedWallpapers(); }),
    };
}

} // namespace app::frame
