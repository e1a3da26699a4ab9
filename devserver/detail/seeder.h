#pragma once

namespace dusklane::devserver {

struct ServerContext;

// On an empty database: demo media in the data folder, tags, collections, wallpapers and one demo account per
// role. Passwords not configured are generated and printed once. Media files already there are kept.
void seedIfEmpty(ServerContext& ctx);
// Configured demo passwords replace the stored ones on every start, so a lost printed password can be reset.
void applyConfiguredPasswords(ServerContext& ctx);

} // namespace dusklane::devserver
