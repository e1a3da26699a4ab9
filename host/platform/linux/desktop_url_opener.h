#pragma once

#include "engine/api/plugins/url_opener.h"

#include <QString>

namespace host::platform::linux_desktop {

// Opens web and mail addresses with the desktop's handler (xdg-open), started as its own process with the URL as
// its only argument (no shell). Other schemes (file:, custom handlers) are refused: a link from outside input
// must not start local programs or open local files.
class DesktopUrlOpener final : public engine::UrlOpener {
public:
    // `handler`: the program to start, found on PATH when it is a bare name; empty: "xdg-open".
    explicit DesktopUrlOpener(QString handler = {});

    [[nodiscard]] bool available() const override;
    [[nodiscard]] bool canOpen(const std::string& url) const override;
    // True when the handler was started with the URL; what the handler then does is the desktop's business.
    bool open(const std::string& url) override;

private:
    QString m_handler; // absolute path, empty when there is none
};

} // namespace host::platform::linux_desktop
