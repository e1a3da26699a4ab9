// dusklane-devserver: the catalogue back end stand-in for running and testing Dusklane on one machine.

#include "devserver/dev_server.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>

using dusklane::devserver::DevServer;
using dusklane::devserver::DevServerOptions;

namespace {

// Goes to stdout both for --help, which then exits with 0, and after an unknown option, which
// exits with 2.
void usage()
{
    // The pieces are adjacent string literals that the compiler joins, so DUSKLANE_VERSION has to
    // be defined as a quoted literal.
    std::cout << "Usage: dusklane-devserver [options]\n"
                 "  --port N                 port on 127.0.0.1 and ::1 (default 3000; 0 picks a free one)\n"
                 "  --data DIR               data folder (default $XDG_DATA_HOME/dusklane-devserver,\n"
                 "                           else ~/.local/share/dusklane-devserver)\n"
                 "  --test-mode              enable fault injection, the request log and /__test/ hooks\n"
                 "  --user-password P        demo account passwords; also from the environment:\n"
                 "  --creator-password P       DUSKLANE_DEMO_USER_PASSWORD, DUSKLANE_DEMO_CREATOR_PASSWORD,\n"
                 "  --admin-password P         DUSKLANE_DEMO_ADMIN_PASSWORD (otherwise generated and printed once)\n"
                 "  --manifest-version V     latest_version of /_app_manifest.json (default " DUSKLANE_VERSION ")\n"
                 "  --manifest-note TEXT     a release note of the manifest (repeatable)\n"
                 "  --compact-media          small demo images and clips (quick first start)\n";
}

// A variable that is set but empty counts as unset. For XDG_DATA_HOME="" this makes
// defaultDataDir() fall through to HOME instead of building a path from an empty base.
std::optional<std::string> env(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

std::filesystem::path defaultDataDir()
{
    if (const auto xdg = env("XDG_DATA_HOME"))
        return std::filesystem::path(*xdg) / "dusklane-devserver";
    if (const auto home = env("HOME"))
        return std::filesystem::path(*home) / ".local/share/dusklane-devserver";
    // Last resort with neither variable set: a relative path, so the folder lands in the current
    // working directory.
    return "dusklane-devserver-data";
}

} // namespace

int main(int argc, char** argv)
{
    // Stop on SIGINT/SIGTERM from the main thread only: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit this mask from the thread that creates them. A blocked signal stays pending,
    // so Ctrl+C during start() takes effect only once sigwait() below is reached.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket whose client has gone raises SIGPIPE, which would end the process by
    // default. Ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv); // image format plugins for the demo media

    DevServerOptions options;
    // Defaults and environment values are filled in before the arguments are parsed, so an option
    // on the command line wins over its variable.
    options.manifestVersion = DUSKLANE_VERSION;
    options.userPassword = env("DUSKLANE_DEMO_USER_PASSWORD");
    options.creatorPassword = env("DUSKLANE_DEMO_CREATOR_PASSWORD");
    options.adminPassword = env("DUSKLANE_DEMO_ADMIN_PASSWORD");
    options.dataDir = defaultDataDir();

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop doesn't
        // read it again as an option. With nothing left it exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "dusklane-devserver: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg == "--port") {
            const std::string v = value();
            char* end = nullptr;
            const long port = std::strtol(v.c_str(), &end, 10);
            // strtol alone accepts too much: "" is caught by empty(), "80x" by *end pointing at
            // the x, and a number too big for long comes back clamped and fails the range check.
            if (v.empty() || *end || port < 0 || port > 65535) {
                std::cerr << "dusklane-devserver: bad port " << v << "\n";
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--data") {
            options.dataDir = value();
        } else if (arg == "--test-mode") {
            options.testMode = true;
        } else if (arg == "--user-password") {
            options.userPassword = value();
        } else if (arg == "--creator-password") {
            options.creatorPassword = value();
        } else if (arg == "--admin-password") {
            options.adminPassword = value();
        } else if (arg == "--manifest-version") {
            options.manifestVersion = value();
        } else if (arg == "--manifest-note") {
            options.manifestNotes.push_back(value());
        } else if (arg == "--compact-media") {
            options.compactMedia = true;
        } else {
            std::cerr << "dusklane-devserver: unknown option " << arg << "\n";
            usage();
            return 2;
        }
    }

    // The server is given a copy; options is still read below for the startup message.
    DevServer server(options);
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "dusklane-devserver: " << e.what() << std::endl;
        // 1 means the server could not start, while 2 is kept for bad arguments.
        return 1;
    }
    // The port is asked from the server, not from options: with --port 0 the real number is known
    // only after start().
    std::cout << "[devserver] Listening on http://localhost:" << server.port() << " (";
    const auto addresses = server.boundAddresses();
    for (std::size_t i = 0; i < addresses.size(); ++i)
        std::cout << (i ? " and " : "") << addresses[i];
    std::cout << ")" << (options.testMode ? ", test mode" : "") << "; data in " << options.dataDir.string()
              << std::endl;

    int sig = 0;
    // Holds the main thread here until one of the blocked signals arrives, while the server's
    // background threads do the work.
    sigwait(&stopSignals, &sig);
    std::cout << "[devserver] Stopping." << std::endl;
    server.stop();
    return 0;
}
