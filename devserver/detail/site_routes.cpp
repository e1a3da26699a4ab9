/*
 * Answers the plain GET addresses of the site: media files, the app manifest, the download page
 * and the terms. addSiteRoutes ties each path to one handler and captures the context by
 * reference, so the context must outlive the server. The manifest and the download page draw on
 * the same configured version and notes, and the manifest links to that page. The handlers here
 * take no database lock; media comes straight from the media folder.
 */
#include "devserver/detail/html.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/server_context.h"

#include <QJsonArray>

#include <fstream>
#include <regex>
#include <sstream>

namespace dusklane::devserver {

namespace {

const char* mediaType(const std::string& name)
{
    // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name counts as the
    // extension and ends at the generic type. The comparison is case-sensitive.
    const auto ext = name.substr(name.rfind('.') + 1);
    if (ext == "jpg")
        return "image/jpeg";
    if (ext == "png")
        return "image/png";
    if (ext == "webp")
        return "image/webp";
    if (ext == "mp4")
        return "video/mp4";
    return "application/octet-stream";
}

void serveMedia(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    // Only our own generated names: no separators, no "..", one extension.
    static const std::regex safeName("^[A-Za-z0-9_-]+\\.(jpg|png|webp|mp4)$");
    // The route's pattern only rules out slashes, so a segment like ".." still gets here and must
    // be refused before the name is joined to a path.
    const std::string name = req.matches[1];
    if (!std::regex_match(name, safeName)) {
        sendError(res, 404, "Not found.", "not_found");
        return;
    }
    // Links marked as signed need the header an object store would ask for.
    const std::string signedHeaders = req.get_param_value("X-Amz-SignedHeaders");
    // The parameter can list several headers, such as "host;x-amz-content-sha256", hence the
    // search inside it in lower case. A link without the parameter gives an empty text and skips
    // this check.
    if (QString::fromStdString(signedHeaders).toLower().contains("x-amz-content-sha256") &&
        req.get_header_value("x-amz-content-sha256") != "UNSIGNED-PAYLOAD") {
        sendError(res, 403, "The x-amz-content-sha256 header is missing.", "signature_header_missing");
        return;
    }
    std::ifstream in(ctx.mediaDir / name, std::ios::binary);
    if (!in) {
        sendError(res, 404, "Not found.", "not_found");
        return;
    }
    // The whole file is held in memory before it is sent, so one request costs at least the size
    // of its file.
    std::ostringstream data;
    data << in.rdbuf();
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content(data.str(), mediaType(name));
}

void serveManifest(ServerContext& ctx, const httplib::Request& req, httplib::Response& res)
{
    QJsonArray notes;
    for (const auto& n : ctx.options.manifestNotes)
        notes.append(QJsonObject{{"text", QString::fromStdString(n)}});
    res.set_header("Cache-Control", "no-cache");
    // The path in downloadUrl must stay equal to the one registered for serveDownloadPage below.
    // Both languages of the changelog carry the same notes.
    sendJson(res, 200,
             QJsonObject{{"latest_version", QString::fromStdString(ctx.options.manifestVersion)},
                         {"downloadUrl", QString::fromStdString(publicBase(ctx, req) + "/pages/download.html")},
                         {"changelog", QJsonObject{{"pt", notes}, {"en", notes}}}});
}

void serveDownloadPage(ServerContext& ctx, const httplib::Request&, httplib::Response& res)
{
    std::string notes;
    // Version and notes are configured text, so they are escaped before going into the markup.
    // With no notes the list is left out rather than sent empty.
    for (const auto& n : ctx.options.manifestNotes)
        notes += "<li>" + htmlEscape(n) + "</li>";
    sendHtml(res, 200, "Download Dusklane",
             "<p>The latest version is <strong>" + htmlEscape(ctx.options.manifestVersion) + "</strong>.</p>" +
                 (notes.empty() ? std::string() : "<ul>" + notes + "</ul>") +
                 "<p>Dusklane is built from its source tree: run <code>scripts/run</code> in it to build and start "
                 "the newest version.</p>");
}

void serveTerms(ServerContext&, const httplib::Request&, httplib::Response& res)
{
    sendHtml(res, 200, "Terms of Use",
             "<p>Version 1.0</p>"
             "<h2>1. The service</h2><p>Dusklane lets you browse, download and set wallpapers from its catalogue, "
             "and use your own images and videos as wallpapers on your computer.</p>"
             "<h2>2. Your account</h2><p>Keep your password to yourself. You are responsible for what is done "
             "with your account. You may close it at any time.</p>"
             "<h2>3. Content</h2><p>Wallpapers from the catalogue are for personal use on your own devices. "
             "Creators who upload wallpapers confirm that they hold the rights to them and allow Dusklane to show "
             "and distribute them in the catalogue.</p>"
             "<h2>4. Acceptable use</h2><p>Do not upload unlawful or harmful content, and do not try to disturb "
             "the service or reach other people's data.</p>"
             "<h2>5. Changes</h2><p>These terms may change; the application asks you to accept a new version "
             "before you continue.</p>");
}

} // namespace

void addSiteRoutes(httplib::Server& server, ServerContext& ctx)
{
    // The bracketed group is what serveMedia reads as matches[1]; it holds exactly one path
    // segment.
    server.Get("/media/([^/]+)", [&ctx](const auto& req, auto& res) { serveMedia(ctx, req, res); });
    server.Get("/_app_manifest.json", [&ctx](const auto& req, auto& res) { serveManifest(ctx, req, res); });
    server.Get("/pages/download.html", [&ctx](const auto& req, auto& res) { serveDownloadPage(ctx, req, res); });
    server.Get("/legal/app-terms-of-use/terms.html", [&ctx](const auto& req, auto& res) { serveTerms(ctx, req, res); });
}

} // namespace dusklane::devserver
