/*
 * Keeps a list of unfinished network replies so that they can be aborted together at teardown.
 * Once the closing flag is set, a newly tracked reply is aborted at once instead of being listed.
 */
#include "kit/core/replies_in_flight.h"

#include "kit/core/singleton.h"

#include <QNetworkReply>
#include <QPointer>

#include <utility>
#include <vector>

namespace app::kit {

namespace {

constexpr char kAbortedOnTeardown[] = "dusklaneAbortedOnTeardown";

struct RepliesInFlight {
    std::vector<QPointer<QNetworkReply>> replies;
    bool closing = false;
};

void abortOnTeardown(QNetworkReply& reply)
{
    // Marked before the abort, because abort() resumes waiting code that may ask
    // wasAbortedOnTeardown.
    reply.setProperty(kAbortedOnTeardown, true);
    reply.abort();
}

} // namespace

void trackReplyInFlight(QNetworkReply* reply)
{
    if (singleton<RepliesInFlight>().closing) {
        abortOnTeardown(*reply); // nothing would ever deliver its answer
        return;
    }
    auto& flights = singleton<RepliesInFlight>().replies;
    // Each new reply clears out the deleted and finished ones, so the list does not grow with
    // every request made.
    std::erase_if(flights, [](const QPointer<QNetworkReply>& kept) { return !kept || kept->isFinished(); });
    flights.emplace_back(reply);
}

void abortRepliesInFlight()
{
    // Aborting resumes the waiting coroutines at once; a request one of them starts meanwhile ends at once too.
    auto& flights = singleton<RepliesInFlight>();
    flights.closing = true;
    const std::vector<QPointer<QNetworkReply>> taken = std::exchange(flights.replies, {});
    // One abort may resume code that finishes or deletes another reply, so each is checked right
    // before its turn.
    for (const QPointer<QNetworkReply>& reply : taken) {
        if (reply && !reply->isFinished())
            abortOnTeardown(*reply);
    }
}

bool closingDown()
{
    return singleton<RepliesInFlight>().closing;
}

bool wasAbortedOnTeardown(const QNetworkReply* reply)
{
    return reply && reply->property(kAbortedOnTeardown).toBool();
}

} // namespace app::kit
