#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dusklane::devserver {

// Everything the catalogue stand-in is started with. Nothing secret has a built-in value.
struct DevServerOptions {
    int port = 3000;               // 0 picks a free port
    std::filesystem::path dataDir; // database, media and uploads; created when missing
    bool testMode = false;         // fault injection, request log and the /__test/ hooks

    // Demo account passwords; each missing one is generated on first seeding and printed once.
    std::optional<std::string> userPassword;
    std::optional<std::string> creatorPassword;
    std::optional<std::string> adminPassword;

    std::string manifestVersion; // "latest_version" of the update manifest
    std::vector<std::string> manifestNotes;

    std::chrono::seconds accessTokenTtl{15 * 60};
    std::chrono::seconds refreshTokenTtl{30 * 24 * 3600};
    std::chrono::seconds mailTokenTtl{24 * 3600};
    int passwordIterations = 310000; // PBKDF2-HMAC-SHA256 rounds for new hashes

    // Per listener: connections served at once, and how many more may wait for a worker (beyond that a new
    // connection is answered 503 at once). A client has headTimeout to send its request line and headers, and
    // bodyTimeout plus a second for every minBodyBytesPerSecond that arrived to send its body.
    std::size_t workers = 64;
    std::size_t waitingConnections = 512;
    std::chrono::milliseconds headTimeout{5000};
    std::chrono::milliseconds bodyTimeout{5000};
    std::size_t minBodyBytesPerSecond = 64 * 1024;

    std::size_t maxUploadBytes = 200u * 1024 * 1024;
    std::size_t maxJsonBytes = 64u * 1024;

    // Seeding: how much demo content and how large the generated media are.
    int seedWallpapers = 90;
    int seedVideos = 4;
    bool compactMedia = false; // small images and clips (tests)

    // Every log line goes here; stdout when empty.
    std::function<void(const std::string&)> logSink;
};

} // namespace dusklane::devserver
