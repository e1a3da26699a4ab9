/*
 * Starts a DevServer for tests and offers the HTTP calls they share. RunningServer builds its
 * options from quickOptions, lets the caller change them, then starts; SharedServerTest keeps one
 * such server per suite. Requests go through a client from client(), and jsonObject and dataList
 * read the answers, turning a failed request into empty JSON. registerConfirmed chains postJson,
 * mailFor, pathOf and login, so it needs a server in test mode.
 */
#include "devserver_fixture.h"

#include <QJsonDocument>
#include <QUrl>

namespace dusklane::devserver::test {

DevServerOptions quickOptions(const std::filesystem::path& dataDir)
{
    DevServerOptions o;
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    o.port = 0;
    o.dataDir = dataDir;
    o.testMode = true;
    o.userPassword = kUserPassword;
    o.creatorPassword = kCreatorPassword;
    o.adminPassword = kAdminPassword;
    o.manifestVersion = "2.3.0";
    o.manifestNotes = {"Faster start", "New collections"};
    o.passwordIterations = 1000;
    o.compactMedia = true;
    o.seedVideos = 1;
    o.maxUploadBytes = 512 * 1024;
    return o;
}

RunningServer::RunningServer(std::function<void(DevServerOptions&)> adjust)
{
    m_options = quickOptions(m_dir.path().toStdString());
    // The sink holds its own shared pointers rather than this, so a line logged late still finds a
    // live mutex and list.
    m_options.logSink = [mutex = m_logMutex, log = m_log](const std::string& line) {
        std::lock_guard lock(*mutex);
        log->push_back(line);
    };
    if (adjust)
        adjust(m_options);
    restart();
}

RunningServer::~RunningServer()
{
    // Members are destroyed in reverse order, the log before the server, so the server is ended
    // here while both still exist.
    m_server.reset();
}

void RunningServer::restart()
{
    // The old server must be gone before the new one opens the same data folder. With port 0 the
    // new port can differ, so take a fresh client() afterwards.
    m_server.reset();
    m_server = std::make_unique<DevServer>(m_options);
    m_server->start();
}

std::vector<std::string> RunningServer::logLines()
{
    std::lock_guard lock(*m_logMutex);
    return *m_log;
}

httplib::Client RunningServer::client() const
{
    httplib::Client c("127.0.0.1", m_server->port());
    c.set_read_timeout(20, 0);
    c.set_connection_timeout(5, 0);
    return c;
}

QJsonObject jsonObject(const httplib::Result& r)
{
    if (!r)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
}

QJsonArray dataList(const httplib::Result& r)
{
    return jsonObject(r).value("data").toArray();
}

httplib::Headers bearer(const std::string& token)
{
    return {{"Authorization", "Bearer " + token}};
}

httplib::Result postJson(httplib::Client& c, const std::string& path, const QJsonObject& body,
                         const httplib::Headers& headers)
{
    return c.Post(path, headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

Tokens login(httplib::Client& c, const std::string& email, const std::string& password)
{
    const auto r = postJson(c, "/auth/login",
                            {{"email", QString::fromStdString(email)}, {"password", QString::fromStdString(password)}});
    // EXPECT, since ASSERT needs a void function; after a failure the tokens come back as empty
    // strings.
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    const auto o = jsonObject(r);
    return {o.value("access_token").toString().toStdString(), o.value("refresh_token").toString().toStdString()};
}

QJsonArray mailFor(httplib::Client& c, const std::string& email)
{
    httplib::Params p{{"email", email}};
    return dataList(c.Get("/__test/mail", p, httplib::Headers{}));
}

std::string pathOf(const QString& link)
{
    const QUrl url(link);
    // Without scheme and host the caller's own client can fetch the link; the query stays
    // percent-encoded so that its escapes survive.
    return (url.path() + "?" + url.query(QUrl::FullyEncoded)).toStdString();
}

Tokens registerConfirmed(httplib::Client& c, const std::string& email, const std::string& password)
{
    const auto r = postJson(c, "/auth/register",
                            {{"name", "Tester"},
                             {"email", QString::fromStdString(email)},
                             {"password", QString::fromStdString(password)},
                             {"accepts_terms", true}});
    EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
    const auto mail = mailFor(c, email);
    EXPECT_FALSE(mail.isEmpty());
    // last() must not be called on an empty array.
    if (mail.isEmpty())
        return {};
    const auto confirm = c.Get(pathOf(mail.last().toObject().value("link").toString()));
    EXPECT_TRUE(confirm && confirm->status == 200);
    return login(c, email, password);
}

void SharedServerTest::SetUpTestSuite()
{
    // The pointer is one static for all derived fixtures, which works because GoogleTest runs
    // suites one after another.
    s_server = new RunningServer();
}

void SharedServerTest::TearDownTestSuite()
{
    delete s_server;
    s_server = nullptr;
}

} // namespace dusklane::devserver::test
