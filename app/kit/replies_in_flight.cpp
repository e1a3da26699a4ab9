#include "kit/replies_in_flight.h"

#include "kit/singleton.h"

#include <QNetworkReply>
#include <QPointer>

#include <vector>

namespace app::kit {

namespace {

constexpr char kAbortedOnTeardown[] = "dusklaneAbortedOnTeardown";

struct RepliesInFlight {
    std::vector<QPointer<QNetworkReply>> replies;
};

} // namespace

void trackReplyInFlight(QNetworkReply* reply)
{
    auto& flights = singleton<RepliesInFlight>().replies;
    std::erase_if(flights, [](const QPointer<QNetworkReply>& kept) { return !kept || kept->isFinished(); });
    flights.emplace_back(reply);
}

void abortRepliesInFlight()
{
    // Aborting resumes the waiting coroutines at once; one of them may start another request meanwhile, which
    // goes the same way on the next round.
    for (int round = 0; round < 8; ++round) {
        std::vector<QPointer<QNetworkReply>> flights;
        flights.swap(singleton<RepliesInFlight>().replies);
        if (flights.empty())
            return;
        for (const QPointer<QNetworkReply>& reply : flights) {
            if (reply && !reply->isFinished()) {
                reply->setProperty(kAbortedOnTeardown, true);
                reply->abort();
            }
        }
    }
}

bool wasAbortedOnTeardown(const QNetworkReply* reply)
{
    return reply && reply->property(kAbortedOnTeardown).toBool();
}

} // namespace app::kit
