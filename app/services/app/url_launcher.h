#pragma once

#include "kit/core/singleton.h"

#include <QString>

#include <memory>

namespace engine {
class UrlOpener;
}

namespace app::services {

// Opens web addresses in the default browser through the host's URL-opening facility. Only absolute http and
// https addresses with a host are handed on; without a registered facility nothing opens. UI thread only.
class UrlLauncher {
public:
    static UrlLauncher& instance();

    // The facility is there and would take the address.
    [[nodiscard]] bool canOpen(const QString& url) const;
    // False when the address is refused or the platform could not open it.
    bool open(const QString& url);

    // Replaces the host's facility (tests record what would be opened); null restores it.
    void setOpener(std::shared_ptr<engine::UrlOpener> opener) { m_opener = std::move(opener); }

private:
    [[nodiscard]] engine::UrlOpener* opener() const;

    std::shared_ptr<engine::UrlOpener> m_opener;
};

} // namespace app::services
