/*
 * Carries messages between two ends that share one State. send() queues a task on the State's
 * receiver object; when the event loop runs it, the task looks up the channel's handler on the
 * opposite end and hands it the message with a reply function. That reply, given or dropped, is
 * queued through the same receiver before the sender's callback runs. The constructor must link
 * State to itself before anything is sent, since tasks and replies reach it through that weak
 * reference.
 */
#include "engine/message_router.h"

#include <QObject>

#include <array>
#include <functional>
#include <unordered_map>

namespace engine {

namespace {

using Task = std::function<void()>;

} // namespace

struct MessageRouter::State {
    class End final : public BinaryMessenger {
    public:
        State* state = nullptr;
        int index = 0;
        std::unordered_map<std::string, BinaryMessageHandler> handlers;

        void send(const std::string& channel, Bytes message, BinaryReply onReply) override
        {
            // The target is the other index: end 0 sends to 1, end 1 to 0. The weak reference
            // keeps queued messages from holding State alive.
            state->post([weak = state->self, target = 1 - index, channel, message = std::move(message),
                         onReply = std::move(onReply)]() {
                const auto s = weak.lock();
                if (!s) {
                    return;
                }
                BinaryReply reply = s->replyTo(onReply);
                // Looked up at delivery, not in send(), so a handler set after the message was
                // sent but before it is delivered still gets it.
                const auto it = s->ends[target].handlers.find(channel);
                if (it == s->ends[target].handlers.end()) {
                    reply({});
                    return;
                }
                // A copy: the handler may replace itself while it runs.
                const BinaryMessageHandler handler = it->second;
                handler(message, std::move(reply));
            });
        }

        void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override
        {
            if (handler) {
                handlers[channel] = std::move(handler);
            } else {
                handlers.erase(channel);
            }
        }
    };

    // Answers once; an unanswered reply sends the empty one when its last copy goes.
    struct PendingReply {
        std::weak_ptr<State> state;
        BinaryReply onReply;
        bool answered = false;

        ~PendingReply()
        {
            if (!answered) {
                answer({});
            }
        }
        void answer(Bytes reply)
        {
            if (answered) {
                return;
            }
            answered = true;
            if (!onReply) {
                return;
            }
            // Fails once State is being destroyed, so replies dropped along with the queued tasks
            // post nothing to the dying receiver.
            if (const auto s = state.lock()) {
                s->post([onReply = std::move(onReply), reply = std::move(reply)]() { onReply(reply); });
            }
        }
    };

    State()
    {
        for (int i = 0; i < 2; ++i) {
            ends[i].state = this;
            ends[i].index = i;
        }
    }

    void post(Task task)
    {
        // Posted events to one receiver are delivered in the order they were posted; deleting the receiver
        // drops the ones still pending.
        QMetaObject::invokeMethod(&receiver, std::move(task), Qt::QueuedConnection);
    }

    BinaryReply replyTo(BinaryReply onReply)
    {
        auto pending = std::make_shared<PendingReply>();
        pending->state = self;
        pending->onReply = std::move(onReply);
        return [pending](Bytes reply) { pending->answer(std::move(reply)); };
    }

    std::weak_ptr<State> self;
    std::array<End, 2> ends;
    // Declared last, so destroyed first: its pending tasks go while the ends still exist.
    QObject receiver;
};

MessageRouter::MessageRouter() : m_state(std::make_shared<State>())
{
    m_state->self = m_state;
}

MessageRouter::~MessageRouter() = default;

BinaryMessenger& MessageRouter::hostEnd()
{
    return m_state->ends[0];
}
BinaryMessenger& MessageRouter::moduleEnd()
{
    return m_state->ends[1];
}

} // namespace engine
