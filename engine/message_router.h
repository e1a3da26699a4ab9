#pragma once

#include "engine/api/binary_messenger.h"

#include <memory>

namespace engine {

// The messenger between the host and the module: two ends, each a BinaryMessenger. A message sent on one end
// goes to the other end's handler of that channel; with no handler there it gets the empty reply. Messages and
// replies are posted to the Qt event loop of the thread that made the router and delivered in the order they
// were posted, never inside send() or the reply call. Every message gets exactly one reply: a reply function
// dropped unanswered sends the empty one. When the router is gone, pending deliveries are dropped.
class MessageRouter {
public:
    MessageRouter();
    ~MessageRouter();
    MessageRouter(const MessageRouter&) = delete;
    MessageRouter& operator=(const MessageRouter&) = delete;

    [[nodiscard]] BinaryMessenger& hostEnd();
    [[nodiscard]] BinaryMessenger& moduleEnd();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace engine
