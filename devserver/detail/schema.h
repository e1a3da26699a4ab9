#pragma once

namespace dusklane::devserver {

class Database;

// Creates the tables when missing. Safe to run on every start.
void createSchema(Database& db);
// Removes every row (test reset); the schema stays.
void clearAllRows(Database& db);

} // namespace dusklane::devserver
