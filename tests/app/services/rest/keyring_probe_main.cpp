// Starts the REST client's token store on the desktop keyring of the session it runs in, then prints whether a
// session could be remembered and what the client logged; with "--save", then keeps a pair of tokens as a sign-in
// does and says so; "--service=<name>" picks the keyring entries' service. The keyring tests run it in sessions with and without a keyring, and with a locked one.
#include "engine/plugins/keychain_secure_storage.h"
#include "kit/core/log.h"
#include "kit/core/standard_folders.h"
#include "services/rest/api_client.h"
#include "services/rest/env_config.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {
QCoro::Task<> probe(bool save)
{
    auto& api = app::services::ApiClient::instance();
    co_await api.init();
    std::printf("can remember: %s\n", api.canRememberSession() ? "yes" : "no");
    std::fflush(stdout);
    if (save) {
        co_await api.saveTokens(QStringLiteral("probe-access"), QStringLiteral("probe-refresh"));
        std::printf("saved\n");
        std::fflush(stdout);
    }
    QCoreApplication::exit(0);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QString scratch = QString::fromLocal8Bit(argv[1]);
    app::kit::StandardFolders::instance().setApplicationSupport(scratch + QStringLiteral("/support"));
    app::kit::StandardFolders::instance().setTemporary(scratch + QStringLiteral("/tmp"));
    app::kit::StandardFolders::instance().setCache(scratch + QStringLiteral("/cache"));
    app::kit::setLogSink([](const QString& line) {
        std::printf("log: %s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    app::services::EnvConfig::instance().setValues(
        {{QStringLiteral("API_BASE_URL"), QStringLiteral("http://127.0.0.1:9")}});
    // Entries of its own, unless a test names the service (to find what an earlier run kept).
    QString service = QStringLiteral("dusklane-probe-%1").arg(QCoreApplication::applicationPid());
    bool save = false;
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--save") {
            save = true;
        } else if (arg.startsWith("--service=")) {
            service = QString::fromLocal8Bit(arg.mid(10));
        }
    }
    app::services::ApiClient::instance().setSecureStorage(std::make_shared<engine::KeychainSecureStorage>(service));
    auto task = probe(save);
    return application.exec();
}
