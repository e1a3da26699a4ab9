/*
 * Checks the message router that joins a host end and a module end, mostly through method channels
 * laid over those ends and in places with raw bytes. Sending only queues a message, so each test
 * sends first, then lets the event loop run until the expected replies are in, and compares what
 * was recorded. Handlers and reply callbacks write into locals of the test by reference, so those
 * locals have to outlive the deliveries.
 */
#include "engine/api/method_channel.h"
#include "engine/api/standard_method_codec.h"
#include "engine/message_router.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodReply;
using engine::MethodResult;
using engine::Value;

namespace {

constexpr const char* kChannel = "wallpaper/channel";

// Both channels carry the same name on opposite ends, so a call on one reaches the handler of the
// other. The router is declared first because the channels are built on its ends; members are
// destroyed in reverse, so it also outlives them.
struct Channels {
    engine::MessageRouter router;
    MethodChannel host{router.hostEnd(), kChannel};
    MethodChannel module{router.moduleEnd(), kChannel};
};

// Runs the event loop while it waits, which is what lets queued messages arrive; a plain sleep
// would deliver nothing. Returns false if the condition still fails after 5 seconds.
bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 5000);
}

} // namespace

TEST(MessageRouter, CallsAndRepliesArriveAsynchronouslyAndInOrder)
{
    Channels channels;
    std::vector<std::string> log;
    bool insideHandler = false;
    channels.module.setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        log.push_back("module got " + call.method);
        // The flag is true only while success() runs, so a reply delivered straight from that call
        // would be caught by the reply callback.
        insideHandler = true;
        result->success(call.arguments);
        insideHandler = false;
    });
    channels.host.setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        log.push_back("host got " + call.method);
        result->success();
    });

    std::vector<Value> replies;
    for (std::int32_t i = 0; i < 4; ++i) {
        channels.host.invoke("call" + std::to_string(i), i, [&](MethodReply reply) {
            EXPECT_FALSE(insideHandler) << "a reply must not arrive inside the handler";
            replies.push_back(reply.result);
        });
        // Sent between call1 and call2 from the other end, to show that the order holds across
        // both directions and not just within one.
        if (i == 1)
            channels.module.invoke("fromModule", Value(), [&](MethodReply) { log.push_back("module got reply"); });
    }
    EXPECT_TRUE(log.empty()) << "nothing is delivered inside invoke";

    // Six log lines are four calls, the module's call on the host and its reply. The four host
    // replies are counted apart, in their own list.
    ASSERT_TRUE(waitFor([&] { return replies.size() == 4 && log.size() == 6; }));
    // The reply to fromModule is queued only when the host handles that call. By then call2 and
    // call3 are already waiting, so it comes after both.
    EXPECT_EQ(log,
              (std::vector<std::string>{"module got call0", "module got call1", "host got fromModule",
                                        "module got call2", "module got call3", "module got reply"}));
    EXPECT_EQ(replies, (std::vector<Value>{std::int32_t{0}, std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}));
}

TEST(MessageRouter, RepliesKeepTheirKind)
{
    Channels channels;
    std::unique_ptr<MethodResult> heldBack;
    channels.module.setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "fails")
            result->error("ERROR", "Monitor index out of range", std::int32_t{7});
        else if (call.method == "unknown")
            result->notImplemented();
        else if (call.method == "twice") {
            // Only the first answer counts; the second must neither replace it nor arrive as a
            // further reply.
            result->success("first");
            result->success("second");
        } else if (call.method == "later")
            heldBack = std::move(result);
        // "dropped": the result goes unanswered
    });

    std::vector<std::pair<std::string, MethodReply>> replies;
    // The method name is captured by value, since the loop variable is gone by the time the
    // replies come.
    for (const char* method : {"fails", "unknown", "twice", "dropped", "later"})
        channels.host.invoke(method, Value(), [&, method](MethodReply reply) { replies.emplace_back(method, reply); });
    // "later" is sent last, so once its result is held the four calls before it have been handled.
    // Answering now puts its reply at index 4.
    ASSERT_TRUE(waitFor([&] { return heldBack != nullptr; }));
    heldBack->success(2.5);

    ASSERT_TRUE(waitFor([&] { return replies.size() == 5; }));
    EXPECT_EQ(replies[0],
              std::make_pair(std::string("fails"),
                             MethodReply::failure({"ERROR", "Monitor index out of range", std::int32_t{7}})));
    EXPECT_EQ(replies[1], std::make_pair(std::string("unknown"), MethodReply::notImplemented()));
    EXPECT_EQ(replies[2], std::make_pair(std::string("twice"), MethodReply::success("first")));
    // The handler let the result be destroyed unanswered, and the caller still hears back: it gets
    // "not implemented" instead of waiting forever.
    EXPECT_EQ(replies[3], std::make_pair(std::string("dropped"), MethodReply::notImplemented()));
    EXPECT_EQ(replies[4], std::make_pair(std::string("later"), MethodReply::success(2.5)));
}

TEST(MessageRouter, CallsWithoutAHandlerAreNotImplemented)
{
    Channels channels;
    auto moduleChannel = std::make_unique<MethodChannel>(channels.router.moduleEnd(), kChannel);
    bool called = false;
    moduleChannel->setHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        called = true;
        result->success();
    });
    // Destroying a channel takes its handler with it, so the call below finds none on this name.
    moduleChannel.reset(); // its handler must not run any more

    std::vector<MethodReply> replies;
    channels.host.invoke("onDisplayChanged", true, [&](MethodReply reply) { replies.push_back(reply); });
    MethodChannel other(channels.router.hostEnd(), "other/channel");
    other.invoke("anything", Value(), [&](MethodReply reply) { replies.push_back(reply); });

    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(replies[0], MethodReply::notImplemented());
    EXPECT_EQ(replies[1], MethodReply::notImplemented());
}

TEST(MessageRouter, MalformedCallsAndRepliesBecomeErrors)
{
    Channels channels;
    channels.module.setHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(); });
    // Set on the end itself, below the method channel, so the reply bytes go out without passing
    // through a codec.
    channels.router.hostEnd().setMessageHandler("raw", [](engine::Bytes, engine::BinaryReply reply) {
        reply({0, 5}); // a success envelope with an unknown type
    });

    std::vector<engine::Bytes> rawReplies;
    // Sent past the host's channel, so the module's channel receives bytes that its codec cannot
    // read as a call.
    channels.router.hostEnd().send(kChannel, {7, 9, 'x'}, [&](engine::Bytes reply) { rawReplies.push_back(reply); });
    std::vector<MethodReply> replies;
    MethodChannel raw(channels.router.moduleEnd(), "raw");
    raw.invoke("m", Value(), [&](MethodReply reply) { replies.push_back(reply); });

    ASSERT_TRUE(waitFor([&] { return rawReplies.size() == 1 && replies.size() == 1; }));
    // The answer to an unreadable call is itself a well-formed envelope, which is why it can be
    // decoded here.
    const auto callReply = engine::StandardMethodCodec::decodeEnvelope(rawReplies[0]);
    ASSERT_TRUE(callReply);
    EXPECT_EQ(callReply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(callReply->error.code, "MALFORMED_CALL");
    EXPECT_EQ(replies[0].kind, MethodReply::Kind::Error);
    EXPECT_EQ(replies[0].error.code, "MALFORMED_REPLY");
}

TEST(MessageRouter, NothingIsDeliveredAfterTheRouterIsGone)
{
    bool delivered = false;
    {
        Channels channels;
        channels.module.setHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
            delivered = true;
            result->success();
        });
        // The reply callback sets the flag too, so even an automatic "not implemented" answer
        // would fail the test. The scope ends with this call still queued.
        channels.host.invoke("late", Value(), [&](MethodReply) { delivered = true; });
    }
    // Gives anything still queued the chance to run before the flag is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(MessageRouter, RepliesWithoutAReplyHandlerAreDroppedWithoutDisturbingOthers)
{
    Channels channels;
    std::vector<std::string> calls;
    std::unique_ptr<MethodResult> heldBack;
    channels.module.setHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        calls.push_back(call.method);
        if (call.method == "held")
            heldBack = std::move(result);
        else
            result->success(call.method);
    });

    // Fire-and-forget calls, as the host sends "onDisplayChanged": handled, and their answers go nowhere.
    channels.host.invoke("onDisplayChanged", true);
    // A null result object must work like the omitted callback above.
    channels.host.invoke("held", Value(), std::unique_ptr<MethodResult>());
    std::vector<MethodReply> replies;
    channels.host.invoke("answered", Value(), [&](MethodReply reply) { replies.push_back(reply); });

    ASSERT_TRUE(waitFor([&] { return replies.size() == 1 && heldBack; }));
    // This answer has no one to receive it. The call sent afterwards shows that the channel still
    // matches replies to their calls.
    heldBack->success("late");
    heldBack.reset();
    channels.host.invoke("after", Value(), [&](MethodReply reply) { replies.push_back(reply); });

    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"onDisplayChanged", "held", "answered", "after"}));
    // Each reply reached the call it belongs to; the dropped answers were given to no one.
    EXPECT_EQ(replies, (std::vector<MethodReply>{MethodReply::success("answered"), MethodReply::success("after")}));
}

TEST(MessageRouter, ARawHandlerThatAnswersTwiceIsHeardOnce)
{
    engine::MessageRouter router;
    router.moduleEnd().setMessageHandler("raw", [](engine::Bytes, engine::BinaryReply reply) {
        // The copy shares the one permitted answer with the original, so of the three attempts
        // only {0, 1} is heard, once for each of the two messages.
        auto again = reply; // a copy answers the same message
        reply({0, 1});
        again({0, 2});
        reply({});
    });
    std::vector<engine::Bytes> replies;
    router.hostEnd().send("raw", {7, 1, 'm', 0}, [&](engine::Bytes reply) { replies.push_back(reply); });
    router.hostEnd().send("raw", {7, 1, 'n', 0}, [&](engine::Bytes reply) { replies.push_back(reply); });
    ASSERT_TRUE(waitFor([&] { return replies.size() == 2; }));
    // Lets a surplus answer arrive, which would make the list longer than two.
    QCoreApplication::processEvents();
    EXPECT_EQ(replies, (std::vector<engine::Bytes>{{0, 1}, {0, 1}}));
}
