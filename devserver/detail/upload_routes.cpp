/*
 * Takes a creator's wallpaper from the request into the catalogue. handleUpload authenticates from
 * the head, then streams the form, with the file going to the incoming folder and the text fields
 * to memory. It checks the fields, the file type and that a picture can be decoded, and puts the
 * file, a thumbnail and a preview into the media folder. Only then does it take the database lock
 * again and write the rows in one transaction. FileCleanup spans these steps, so leaving before
 * the commit removes the files made so far.
 */
#include "devserver/detail/auth.h"
#include "devserver/detail/connection_stream.h"
#include "devserver/detail/crypto.h"
#include "devserver/detail/http_util.h"
#include "devserver/detail/media_tools.h"
#include "devserver/detail/records.h"
#include "devserver/detail/request_trace.h"
#include "devserver/detail/routes.h"
#include "devserver/detail/server_context.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <fstream>

namespace dusklane::devserver {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxField = 64 * 1024;
// The form has three text fields and a file; a few more parts are tolerated, no flood of them.
constexpr std::size_t kMaxParts = 16;
// Limits the text fields together: four fields of the full 64 KiB use it up. The listener's
// payload limit leaves the same 256 KiB on top of the largest file.
constexpr std::size_t kMaxFieldBytes = 256 * 1024;

// Removes the files of an upload unless it was stored completely.
struct FileCleanup {
    std::vector<fs::path> paths;
    bool keep = false;
    ~FileCleanup()
    {
        if (keep)
            return;
        // With an error code, remove doesn't throw out of the destructor, and a missing file is no
        // error. Paths can therefore be listed before their files exist, and stay listed after a
        // rename.
        std::error_code ec;
        for (const auto& p : paths)
            fs::remove(p, ec);
    }
};

// What the two reader callbacks gather. The order list keeps repeated names, while the fields map
// joins the contents of parts with the same name. The three flags record why reading was stopped,
// since the reader itself only reports false.
struct ReceivedForm {
    std::vector<std::string> order;
    std::map<std::string, std::string> fields;
    std::string fileName;
    fs::path filePath;
    std::size_t fileSize = 0;
    int fileParts = 0;
    std::size_t fieldBytes = 0;
    bool tooLarge = false;
    bool fieldTooLarge = false;
    bool tooManyParts = false;
};

// An answer given without reading the body: the rest of the connection can't be understood, so it closes.
void refuseUnread(httplib::Response& res)
{
    res.set_header("Connection", "close");
    if (ConnectionStream* connection = ConnectionStream::current())
        connection->markSpent();
}

// A JSON list of id texts, e.g. ["3","9"]; none when the field is absent, an error text when malformed.
std::optional<std::vector<std::string>> idList(const ReceivedForm& form, const std::string& key, std::string& error)
{
    const auto it = form.fields.find(key);
    if (it == form.fields.end())
        return std::vector<std::string>{};
    QJsonParseError err{};
    // A field that is present but empty is not valid JSON and counts as malformed, unlike an
    // absent one.
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(it->second), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        error = key + " must be a JSON list of ids.";
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (const auto& v : doc.array()) {
        // The ids must be JSON strings: ["3"] passes, [3] does not. One bad entry refuses the
        // whole list.
        if (!v.isString() || !isSafeId(v.toString().toStdString())) {
            error = key + " must be a JSON list of ids.";
            return std::nullopt;
        }
        out.push_back(v.toString().toStdString());
    }
    return out;
}

std::string lowerExtension(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    // "Photo.JPG" gives "jpg". The cast to unsigned char matters because tolower is undefined for
    // negative values, which bytes of non-ASCII names can be.
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Decodes an uploaded image (or a frame of a clip); ffmpeg reads what Qt has no plugin for (WebP).
QImage decodeStill(ServerContext& ctx, const fs::path& file, bool video)
{
    QImage image;
    if (!video && image.load(QString::fromStdString(file.string())))
        return image;
    // The frame's name comes from the upload's random name, so parallel uploads don't share it.
    // The PNG is removed on return, when the picture is already in memory. If extraction fails
    // too, the image stays null and the caller refuses the file.
    const fs::path frame = ctx.incomingDir / (file.filename().string() + "-frame.png");
    FileCleanup cleanup{{frame}};
    if (extractFrame(file, frame))
        image.load(QString::fromStdString(frame.string()));
    return image;
}

void handleUpload(ServerContext& ctx, const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader& reader)
{
    std::optional<AuthUser> user;
    {
        // The lock covers only the authentication. Held any longer, it would block the other
        // database users while a slow client sends its body.
        auto lock = ctx.lockDb();
        user = authenticate(ctx, req, res);
    }
    // Who may upload is known from the head: a refused request costs no reading of its body.
    if (!user || !requireCreator(*user, res)) {
        refuseUnread(res);
        return;
    }
    if (!req.is_multipart_form_data()) {
        sendError(res, 415, "Send the upload as multipart/form-data.", "unsupported_media_type");
        refuseUnread(res);
        return;
    }

    ReceivedForm form;
    // Declared before the stream, so on an early return or an exception the stream is closed
    // before its file is removed.
    FileCleanup cleanup;
    std::ofstream out;
    std::string current;
    const bool received = reader(
        [&](const httplib::MultipartFormData& part) {
            // The list holds the parts accepted so far: the sixteenth still gets in, the
            // seventeenth stops the reading.
            if (form.order.size() >= kMaxParts) {
                form.tooManyParts = true;
                return false;
            }
            current = part.name;
            form.order.push_back(part.name);
            if (part.name == "file") {
                ++form.fileParts;
                // Only the first file part is stored. Later ones are counted, their bytes dropped,
                // and the form is refused once it has been read.
                if (form.fileParts == 1) {
                    form.fileName = part.filename;
                    form.filePath = ctx.incomingDir / ("upload-" + randomHex(8));
                    cleanup.paths.push_back(form.filePath);
                    out.open(form.filePath, std::ios::binary);
                }
            } else {
                // Creates the entry even if no content follows, so an empty field differs from an
                // absent one.
                form.fields[part.name];
            }
            return true;
        },
        [&](const char* data, size_t n) {
            if (current == "file") {
                if (form.fileParts != 1 || !out.is_open())
                    return true;
                form.fileSize += n;
                // Checked before the write, so the file on disk never grows past the limit; a file
                // of exactly maxUploadBytes passes.
                if (form.fileSize > ctx.options.maxUploadBytes) {
                    form.tooLarge = true;
                    return false;
                }
                out.write(data, static_cast<std::streamsize>(n));
                return true;
            }
            auto& value = form.fields[current];
            form.fieldBytes += n;
            if (value.size() + n > kMaxField || form.fieldBytes > kMaxFieldBytes) {
                form.fieldTooLarge = true;
                return false;
            }
            value.append(data, n);
            return true;
        });
    // Flushes what is still buffered; sniffMedia and the decoder open the file by its path and
    // must find all of it.
    out.close();
    RequestTrace::setFormFields(form.order);

    // The flags are looked at before received, because a callback that stops the reading makes
    // received false as well and the precise reason would be lost.
    if (form.tooManyParts) {
        sendError(res, 413, "The form has too many fields.", "payload_too_large");
        refuseUnread(res);
        return;
    }
    if (form.tooLarge) {
        sendError(res, 413, "The file is too large.", "payload_too_large");
        return;
    }
    if (form.fieldTooLarge) {
        sendError(res, 413, "A form field is too large.", "payload_too_large");
        return;
    }
    // A body cut off by the client (or by the route's cap) is no upload, however good its first part looks.
    if (!received) {
        sendError(res, 400, "The upload did not arrive whole.", "incomplete_body");
        return;
    }
    const QString title = QString::fromStdString(form.fields.count("title") ? form.fields["title"] : "").trimmed();
    if (title.isEmpty() || title.size() > 200) {
        sendError(res, 422, "The title is required (at most 200 characters).", "invalid_field");
        return;
    }
    // trimmed() only takes whitespace off the ends, so a tab or line break inside the title is
    // caught here.
    for (QChar c : title) {
        if (c.unicode() < 0x20) {
            sendError(res, 422, "The title holds control characters.", "invalid_field");
            return;
        }
    }
    std::string listError;
    const auto tagIds = idList(form, "tag_ids", listError);
    // Parsed only when the tags were good, so listError keeps the message of the first list that
    // failed.
    const auto collectionIds = tagIds ? idList(form, "collection_ids", listError) : std::nullopt;
    if (!tagIds || !collectionIds) {
        sendError(res, 422, listError, "invalid_field");
        return;
    }
    if (form.fileParts != 1 || form.fileSize == 0) {
        sendError(res, 422, "Exactly one non-empty file is required in the part \"file\".", "invalid_file");
        return;
    }
    const std::string ext = lowerExtension(form.fileName);
    const MediaKind kind = sniffMedia(form.filePath);
    // Name and content must agree: a PNG named photo.jpg is refused. The extension can then be
    // reused for the stored name.
    const bool typeMatches = ((ext == "jpg" || ext == "jpeg") && kind == MediaKind::Jpeg) ||
        (ext == "png" && kind == MediaKind::Png) || (ext == "webp" && kind == MediaKind::Webp) ||
        (ext == "mp4" && kind == MediaKind::Mp4);
    if (!typeMatches) {
        sendError(res, 415, "Only JPEG, PNG, WebP and MP4 files are accepted.", "unsupported_media_type");
        return;
    }
    const bool video = kind == MediaKind::Mp4;
    const QImage still = decodeStill(ctx, form.filePath, video);
    if (still.isNull()) {
        sendError(res, 422, "The file could not be read as an image or video.", "invalid_file");
        return;
    }

    const std::string id = "wp-" + randomHex(8);
    // "jpeg" becomes "jpg" because serveMedia accepts only that spelling. The thumbnail and
    // preview names also have to fit its pattern.
    const std::string fileName = id + "." + (ext == "jpeg" ? std::string("jpg") : ext);
    const std::string thumb = id + "-thumb.jpg", preview = id + "-preview.jpg";
    // Listed before the files are made, so a failure halfway through the next steps removes those
    // already there.
    cleanup.paths.push_back(ctx.mediaDir / fileName);
    cleanup.paths.push_back(ctx.mediaDir / thumb);
    cleanup.paths.push_back(ctx.mediaDir / preview);
    std::error_code ec;
    // Both folders lie under the data folder; a rename can't move a file between file systems. The
    // upload's old path is gone afterwards, which is why the picture was decoded earlier.
    fs::rename(form.filePath, ctx.mediaDir / fileName, ec);
    // The smaller width wins, so pictures are not enlarged: one 1920 wide gives 480 and 1280, one
    // 300 wide gives 300 twice.
    if (ec || !saveScaled(still, std::min(480, still.width()), ctx.mediaDir / thumb) ||
        !saveScaled(still, std::min(1280, still.width()), ctx.mediaDir / preview))
        throw std::runtime_error("cannot store the upload");

    // Taken only now, after the slow decoding and scaling. Checks and inserts share one lock, so
    // another handler holding to dbMutex can't remove a tag or collection between them. A refusal
    // below returns without a commit, and the media files are removed.
    auto lock = ctx.lockDb();
    Transaction tx(*ctx.db);
    for (const auto& t : *tagIds) {
        auto st = ctx.db->prepare("SELECT 1 FROM tags WHERE id = ?", t);
        if (!st.step()) {
            sendError(res, 422, "Unknown tag id: " + t, "unknown_tag");
            return;
        }
    }
    for (const auto& c : *collectionIds) {
        auto st = ctx.db->prepare("SELECT owner_id, slug, tag_slug FROM collections WHERE id = ?", c);
        if (!st.step()) {
            sendError(res, 422, "Unknown collection id: " + c, "unknown_collection");
            return;
        }
        // Computed collections can't take wallpapers; a collection is filled by its owner, and one without an
        // owner (the team's own, such as the editors' picks) only by an admin.
        if (st.text(1) == "most-downloaded" || !st.isNull(2)) {
            sendError(res, 422, "The collection " + c + " is filled automatically.", "computed_collection");
            return;
        }
        const auto owner = st.optionalText(0);
        // A collection without an owner gives an empty optional, which equals no user id, so only
        // the admin test can let it through.
        if (user->role != "admin" && owner != user->id) {
            sendError(res, 403, "Only the owner of the collection " + c + " can add to it.", "forbidden");
            return;
        }
    }
    // The first tag sent becomes the category: ["3","9"] gives "3", and an empty list stores null.
    const std::optional<std::string> category =
        tagIds->empty() ? std::nullopt : std::optional<std::string>(tagIds->front());
    // The next seq is computed inside the insert, 1 for an empty table. Holding dbMutex keeps two
    // uploads from reading the same maximum.
    ctx.db->run(
        "INSERT INTO wallpapers(id, seq, title, title_fold, category_tag_id, media_type, file_name, thumb_name, "
        "preview_name, download_count, owner_id, created_at) VALUES(?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM "
        "wallpapers), ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
        id, title.toStdString(), foldForSearch(title), category, video ? "video" : "image", fileName, thumb, preview,
        user->id, ctx.clock.now());
    int pos = 0;
    // The position follows the order sent and moves on even if a row is ignored as a duplicate: 3,
    // 3, 9 leaves 3 at 0 and 9 at 2.
    for (const auto& t : *tagIds)
        ctx.db->run("INSERT OR IGNORE INTO wallpaper_tags(wallpaper_id, tag_id, position) VALUES(?, ?, ?)", id, t,
                    pos++);
    // Appends at the end of the collection: an empty one starts at -1 + 1 = 0, one whose last
    // position is 4 gets 5.
    for (const auto& c : *collectionIds)
        ctx.db->run("INSERT OR IGNORE INTO collection_wallpapers(collection_id, wallpaper_id, position) VALUES(?, ?, "
                    "(SELECT COALESCE(MAX(position), -1) + 1 FROM collection_wallpapers WHERE collection_id = ?))",
                    c, id, c);
    tx.commit();
    // Set only after the commit; if the commit throws, the files go and no row points to them.
    cleanup.keep = true;
    ctx.log.line("Upload " + id + " (" + fileName + ") by " + user->id);
    // Reads the database once more, still under the lock taken above.
    const auto obj = wallpaperById(*ctx.db, id, publicBase(ctx, req));
    sendJson(res, 201, QJsonObject{{"data", obj ? *obj : QJsonObject()}});
}

} // namespace

void addUploadRoutes(httplib::Server& server, ServerContext& ctx)
{
    // The overload with a ContentReader hands over the request before its body is read, which is
    // what allows refusing from the head and streaming to disk.
    server.Post("/wallpapers",
                [&ctx](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    handleUpload(ctx, req, res, reader);
                });
}

} // namespace dusklane::devserver
