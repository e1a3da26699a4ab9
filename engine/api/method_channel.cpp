/*
 * Carries method calls over a binary messenger. An outgoing call is encoded, sent, and its reply
 * decoded for the caller's callback. An incoming message is decoded and given to the handler with
 * a result object that sends the answer back, at once or later.
 */
#include "engine/api/method_channel.h"

#include "engine/api/standard_method_codec.h"

#include <cstdio>

namespace engine {

namespace {

// Sends at most one reply, and further answers are ignored. If it is destroyed unanswered, it
// replies "not implemented", so the caller isn't left waiting.
class ChannelResult final : public MethodResult {
public:
    explicit ChannelResult(BinaryReply reply) : m_reply(std::move(reply)) { }
    ~ChannelResult() override
    {
        if (m_reply) {
            notImplemented();
        }
    }

    void success(const Value& result) override { send(StandardMethodCodec::encodeSuccessEnvelope(result)); }
    void error(const std::string& code, const std::string& message, const Value& details) override
    {
        send(StandardMethodCodec::encodeErrorEnvelope({code, message, details}));
    }
    void notImplemented() override { send(StandardMethodCodec::encodeNotImplemented()); }

private:
    void send(Bytes reply)
    {
        if (!m_reply) {
            return;
        }
        // The callback is taken out before it runs, so an answer made from inside it finds m_reply
        // empty. The explicit nullptr is needed because a moved-from std::function has an
        // unspecified state.
        auto deliver = std::move(m_reply);
        m_reply = nullptr;
        deliver(std::move(reply));
    }

    BinaryReply m_reply;
};

} // namespace

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name))
{ }

MethodChannel::~MethodChannel() = default;

void MethodChannel::setHandler(Handler handler)
{
    if (!handler) {
        m_handler.reset();
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    m_handler = std::make_shared<Handler>(std::move(handler));
    // The messenger's callback holds only a weak reference. Once the channel drops or replaces
    // this handler, a call that still reaches the old callback is answered "not implemented".
    std::weak_ptr<Handler> weak = m_handler;
    const std::string channel = m_name;
    m_messenger.setMessageHandler(m_name, [weak, channel](Bytes message, BinaryReply reply) {
        std::unique_ptr<MethodResult> result = std::make_unique<ChannelResult>(std::move(reply));
        // The locked pointer keeps the handler alive while it runs, even if it replaces itself
        // through setHandler().
        const auto handler = weak.lock();
        if (!handler) {
            return; // the result answers "not implemented"
        }
        std::string problem;
        auto call = StandardMethodCodec::decodeMethodCall(message, &problem);
        if (!call) {
            std::fprintf(stderr, "[Engine] undecodable call on %s: %s\n", channel.c_str(), problem.c_str());
            result->error("MALFORMED_CALL", "The call could not be decoded: " + problem);
            return;
        }
        (*handler)(*call, std::move(result));
    });
}

void MethodChannel::invoke(const std::string& method, const Value& arguments, ReplyHandler onReply)
{
    // Stays empty without onReply, which tells the messenger that no reply is wanted.
    BinaryReply binaryReply;
    if (onReply) {
        binaryReply = [onReply = std::move(onReply)](Bytes reply) {
            std::string problem;
            auto decoded = StandardMethodCodec::decodeEnvelope(reply, &problem);
            if (!decoded) {
                decoded = MethodReply::failure({"MALFORMED_REPLY", "The reply could not be decoded: " + problem, {}});
            }
            onReply(std::move(*decoded));
        };
    }
    m_messenger.send(m_name, StandardMethodCodec::encodeMethodCall({method, arguments}), std::move(binaryReply));
}

void MethodChannel::invoke(const std::string& method, const Value& arguments, std::unique_ptr<MethodResult> result)
{
    if (!result) {
        invoke(method, arguments, ReplyHandler{});
        return;
    }
    // std::function requires a copyable callable, and a lambda holding a unique_ptr is not one, so
    // ownership moves to a shared_ptr.
    std::shared_ptr<MethodResult> shared(std::move(result));
    invoke(method, arguments, [shared](MethodReply reply) {
        switch (reply.kind) {
        case MethodReply::Kind::Success:
            shared->success(reply.result);
            break;
        case MethodReply::Kind::Error:
            shared->error(reply.error.code, reply.error.message, reply.error.details);
            break;
        case MethodReply::Kind::NotImplemented:
            shared->notImplemented();
            break;
        }
    });
}

} // namespace engine
