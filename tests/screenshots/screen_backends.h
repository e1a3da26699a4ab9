#pragma once

// The catalogue back ends the screens run against: the dev back end in this process with a small seeded catalogue
// (90 wallpapers, no clips), a server that takes connections and never answers, or a port where nothing listens.
// Each also gives the REST client a secure store in memory.
namespace screenshots {

enum class Backend { Demo, Silent, Offline };

void useBackend(Backend backend);

} // namespace screenshots
