/*
 * Gives tests a handle on the running server: they inject faults, read the request log and the
 * unsent mail, move the clock, expire tokens, count rows and files, and start over with fresh
 * data. Handlers that change something answer 204, while those that read answer JSON marked
 * no-store so that a repeated look is never a cached one. Database work goes through lockDb, as in
 * the other routes. LoopbackListener adds these routes only in test mode.
 */
#include "devserver/detail/http_util.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/schema.h"
#include "devserver/detail/seeder.h"
#include "devserver/detail/server_context.h"

#include <QJsonArray>

namespace dusklane::devserver {

void addTestRoutes(httplib::Server& server, ServerContext& ctx)
{
    server.Post("/__test/faults", [&ctx](const httplib::Request& req, httplib::Response& res) {
        const auto body = readJsonObject(ctx, req, res);
        // Nothing is answered here: the client gets whatever readJsonObject left in the response.
        if (!body)
            return;
        std::string error;
        auto rule = FaultRule::fromJson(*body, error);
        if (!rule) {
            sendError(res, 422, error, "invalid_field");
            return;
        }
        ctx.faults.add(std::move(*rule));
        res.status = 204;
    });
    server.Delete("/__test/faults", [&ctx](const httplib::Request&, httplib::Response& res) {
        ctx.faults.clear();
        res.status = 204;
    });
    server.Get("/__test/requests", [&ctx](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        sendJson(res, 200, QJsonObject{{"data", ctx.requests.entries()}});
    });
    server.Delete("/__test/requests", [&ctx](const httplib::Request&, httplib::Response& res) {
        ctx.requests.clear();
        res.status = 204;
    });
    server.Get("/__test/mail", [&ctx](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        sendJson(res, 200, QJsonObject{{"data", ctx.outbox.messagesFor(req.get_param_value("email"))}});
    });
    server.Post("/__test/clock", [&ctx](const httplib::Request& req, httplib::Response& res) {
        const auto body = readJsonObject(ctx, req, res);
        if (!body)
            return;
        const auto v = body->value("advance_seconds");
        // toInteger gives 0 for a number that is not whole, so 1.5 would pass as 0 without the
        // last comparison (1.5 against 0). 90 passes all three tests and -5 fails the second.
        if (!v.isDouble() || v.toInteger() < 0 || v.toDouble() != static_cast<double>(v.toInteger())) {
            sendError(res, 422, "advance_seconds must be a whole number of 0 or more.", "invalid_field");
            return;
        }
        ctx.clock.advance(std::chrono::seconds(v.toInteger()));
        res.status = 204;
    });
    server.Post("/__test/expire-tokens", [&ctx](const httplib::Request&, httplib::Response& res) {
        auto lock = ctx.lockDb();
        Transaction tx(*ctx.db);
        // The time comes from the server's own clock, so earlier advances count. Refresh tokens
        // are left alone, which lets a test exercise renewal.
        ctx.db->run("UPDATE access_tokens SET expires_at = ?", ctx.clock.now() - 1);
        tx.commit();
        res.status = 204;
    });
    server.Get("/__test/stats", [&ctx](const httplib::Request&, httplib::Response& res) {
        QJsonObject out;
        auto lock = ctx.lockDb();
        for (const char* table :
             {"users", "sessions", "access_tokens", "refresh_tokens", "mail_tokens", "tags", "wallpapers",
              "wallpaper_tags", "collections", "collection_wallpapers", "favorites"}) {
            // The table names are our own constants, never request input.
            auto st = ctx.db->prepare(std::string("SELECT COUNT(*) FROM ") + table);
            out.insert(table, st.step() ? static_cast<qint64>(st.integer(0)) : 0);
        }
        auto countFiles = [](const std::filesystem::path& dir) {
            qint64 n = 0;
            // Counts the direct entries of the folder without going into subfolders. One stored
            // upload adds three to media_files: the file, its thumbnail and its preview.
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
                ++n;
            return n;
        };
        out.insert("media_files", countFiles(ctx.mediaDir));
        out.insert("incoming_files", countFiles(ctx.incomingDir));
        res.set_header("Cache-Control", "no-store");
        sendJson(res, 200, out);
    });
    server.Post("/__test/reset", [&ctx](const httplib::Request&, httplib::Response& res) {
        {
            // The rows must be gone first, since seeding works only on an empty database. The
            // block gives dbMutex back before seedIfEmpty, which is called without the lock here
            // as in DevServer::start; the mutex is not recursive. The clock is not turned back by
            // this handler.
            auto lock = ctx.lockDb();
            Transaction tx(*ctx.db);
            clearAllRows(*ctx.db);
            tx.commit();
        }
        ctx.faults.clear();
        ctx.requests.clear();
        ctx.outbox.clear();
        seedIfEmpty(ctx);
        res.status = 204;
    });
}

} // namespace dusklane::devserver
