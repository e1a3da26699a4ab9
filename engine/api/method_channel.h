#pragma once

#include "engine/api/binary_messenger.h"
#include "engine/api/method_call.h"
#include "engine/api/method_result.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// A named channel of method calls in the standard method encoding over a BinaryMessenger, which must outlive it.
// Used on the UI thread only.
class MethodChannel {
public:
    // The handler answers through the result, at once or later. A result dropped without an answer answers
    // "not implemented", so a caller never waits for ever.
    using Handler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
    using ReplyHandler = std::function<void(MethodReply reply)>;

    MethodChannel(BinaryMessenger& messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }

    // Installs the handler for calls from the other side (an empty one removes it). Once this channel object is
    // gone, the handler it installed is no longer called; calls answer "not implemented".
    void setHandler(Handler handler);

    // Calls `method` on the other side. `onReply` (may be empty) gets the reply later on the UI thread; a reply
    // that cannot be decoded arrives as an error with the code "MALFORMED_REPLY".
    void invoke(const std::string& method, const Value& arguments = Value(), ReplyHandler onReply = {});
    void invoke(const std::string& method, const Value& arguments, std::unique_ptr<MethodResult> result);

private:
    BinaryMessenger& m_messenger;
    std::string m_name;
    // Held weakly by the installed handler: tells it whether this channel still exists.
    std::shared_ptr<Handler> m_handler;
};

} // namespace engine
