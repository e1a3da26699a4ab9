#pragma once

#include "devserver/dev_server_options.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dusklane::devserver {

struct ServerContext;
class LoopbackListener;

// The catalogue back end stand-in: REST API, media files and the product web-site resources, on 127.0.0.1
// and ::1 only. start() seeds an empty data folder, binds and serves on background threads until stop().
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Throws std::runtime_error when the data folder can't be used or 127.0.0.1 can't be bound.
    void start();
    void stop();

    [[nodiscard]] int port() const { return m_port; }
    // "127.0.0.1" and, when the machine has IPv6 loopback, "::1".
    [[nodiscard]] std::vector<std::string> boundAddresses() const;
    // Moves the server's clock forward (token and link expiry) without waiting.
    void advanceClock(std::chrono::seconds by);

private:
    DevServerOptions m_options;
    std::unique_ptr<ServerContext> m_context;
    std::vector<std::unique_ptr<LoopbackListener>> m_listeners;
    int m_port = 0;
};

} // namespace dusklane::devserver
