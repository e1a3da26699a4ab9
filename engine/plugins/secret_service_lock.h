#pragma once

#include <functional>

namespace engine {

// Asks the session's Secret Service whether its default collection (the login keyring) is locked. A lookup in a
// locked keyring whose unlock prompt was cancelled finds nothing, just as a lookup of an absent entry does; this
// tells the two apart. `done` gets false when the collection is unlocked or cannot be asked. Asynchronous: the
// answer comes on the calling thread's event loop.
void askDefaultCollectionLocked(std::function<void(bool locked)> done);

} // namespace engine
