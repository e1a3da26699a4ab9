#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;
// Called once with the reply; an empty reply means the other side has no handler (or does not implement it).
using BinaryReply = std::function<void(Bytes reply)>;
using BinaryMessageHandler = std::function<void(Bytes message, BinaryReply reply)>;

// Carries messages on named channels between the host and the module. Used on the UI thread only. Messages and
// replies are delivered asynchronously (never inside send or reply) and in the order they were sent.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // `onReply` may be empty when the sender does not want the reply.
    virtual void send(const std::string& channel, Bytes message, BinaryReply onReply = {}) = 0;
    // Replaces this side's handler of `channel`; an empty handler removes it.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

} // namespace engine
