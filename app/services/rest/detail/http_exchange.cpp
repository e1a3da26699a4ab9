/*
 * Runs one HTTP request as a coroutine and sorts the result into an answer with a status or a
 * short error text. The exchange picks the Qt call, then attaches a redirect check and an optional
 * connect timer, both of which end the request by aborting it. Qt reports such aborts alike, so
 * shared flags record the cause and are read after the wait. Error statuses such as 404 count as
 * answers; a transfer that breaks off does not, even if its status had arrived.
 */
#include "services/rest/detail/http_exchange.h"

#include "kit/core/clock.h"
#include "kit/core/replies_in_flight.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace app::services::detail {

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt's content (2xx), protocol-level (3xx codes that stand for 4xx statuses) and server (4xx) groups.
    const int code = static_cast<int>(error);
    // A 404 arrives as ContentNotFoundError (203) and a 500 as InternalServerError (401), so both
    // pass. ProtocolUnknownError (301) and ProtocolFailure (399) stay transport failures.
    return (code >= 201 && code <= 299) || code == QNetworkReply::ProtocolInvalidOperationError ||
        (code >= 401 && code <= 499);
}

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection early");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("The network is not available");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Refused a redirect to a less safe address");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Unsupported protocol");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("The server's answer could not be read");
    default:
        // Qt numbers its proxy errors in one block, 101 to 199, so a range test covers them.
        if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) {
            return QStringLiteral("Proxy error");
        }
        return QStringLiteral("Network error %1").arg(static_cast<int>(error));
    }
}

// `send` is taken by value so that it lives in the coroutine frame across the wait, whatever
// becomes of the caller's copy.
QCoro::Task<HttpOutcome> exchange(QNetworkAccessManager& network, HttpSend send)
{
    HttpOutcome outcome;
    outcome.timing.requestTimeMs = kit::clock().now().toMSecsSinceEpoch();
    QNetworkReply* reply = nullptr;
    if (send.multipart) {
        reply = network.post(send.request, send.multipart);
        // Qt reads the parts while sending but does not own them; as a child of the reply they
        // live exactly long enough. `method` and `body` are not used on this path.
        send.multipart->setParent(reply);
    } else if (send.method == "GET") {
        reply = network.get(send.request);
    } else if (send.method == "DELETE" && send.body.isEmpty()) {
        reply = network.deleteResource(send.request);
    } else {
        reply = network.sendCustomRequest(send.request, send.method, send.body);
    }
    QPointer<QNetworkReply> guard(reply);
    kit::trackReplyInFlight(reply);

    // Shared with the lambda, so the flag stays valid for whichever of the coroutine and the reply
    // lasts longer.
    auto refusedRedirect = std::make_shared<bool>(false);
    const QUrl origin = send.request.url();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin, refusedRedirect](const QUrl& next) {
        // The target is compared with the first URL, not the previous hop, so a chain cannot drift
        // to another origin. A step from https to http on the same host is refused too.
        // redirectAllowed() matters only under Qt's UserVerifiedRedirectPolicy, which the request
        // or the manager must already carry.
        const QUrl target = origin.resolved(next);
        if (target.scheme() == origin.scheme() && target.host() == origin.host() &&
            target.port(-1) == origin.port(-1)) {
            emit reply->redirectAllowed();
        } else {
            *refusedRedirect = true;
            reply->abort();
        }
    });

    auto connectTimedOut = std::make_shared<bool>(false);
    if (send.connectTimeout.count() > 0) {
        // As a child of the reply, the timer cannot fire once the reply is gone.
        auto* watchdog = new QTimer(reply);
        watchdog->setSingleShot(true);
        QObject::connect(watchdog, &QTimer::timeout, reply, [reply, connectTimedOut] {
            *connectTimedOut = true;
            reply->abort();
        });
        // The server was reached once the request went out.
        QObject::connect(reply, &QNetworkReply::requestSent, watchdog, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::uploadProgress, watchdog, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, watchdog, &QTimer::stop);
        watchdog->start(send.connectTimeout);
    }

    co_await reply;
    // The reply may have been deleted during the wait, for instance along with its manager, so
    // nothing may touch it before this test. responseTimeMs stays 0 in that case.
    if (!guard) {
        outcome.error = networkErrorText(QNetworkReply::OperationCanceledError);
        co_return outcome;
    }
    // Taken after the body has arrived, so the transfer time counts towards the age of a stored
    // answer.
    outcome.timing.responseTimeMs = kit::clock().now().toMSecsSinceEpoch();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect that was not followed (another origin, or a scheme Qt cannot speak) is still an answer.
    const bool unfollowedRedirect = status.isValid() && status.toInt() >= 300 && status.toInt() <= 399 &&
        (*refusedRedirect || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::InsecureRedirectError);
    // A status alone is not enough: a 200 whose body was cut off also carries a transport error
    // and falls through to the error branches.
    if (status.isValid() && (error == QNetworkReply::NoError || isHttpStatusError(error) || unfollowedRedirect)) {
        outcome.answered = true;
        outcome.status = status.toInt();
        outcome.headers = reply->rawHeaderPairs();
        // abort() closes the reply, so a refused redirect comes back with its status and headers
        // but an empty body.
        if (reply->isOpen()) {
            outcome.body = reply->readAll();
        }
    } else if (kit::wasAbortedOnTeardown(reply)) {
        // This case and the connect time-out must be tested before the general cancel case, which
        // would report both as a transfer time-out.
        outcome.error = networkErrorText(QNetworkReply::OperationCanceledError);
    } else if (*connectTimedOut) {
        outcome.error = QStringLiteral("Timed out while connecting");
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Apart from the teardown, nothing here cancels a request except the transfer time-out.
        outcome.error = networkErrorText(QNetworkReply::TimeoutError);
    } else if (error == QNetworkReply::NoError) {
        outcome.error = QStringLiteral("The server sent no HTTP answer");
    } else {
        outcome.error = networkErrorText(error);
    }
    // Deletion is deferred because the coroutine may have been resumed from inside one of the
    // reply's own signals.
    reply->deleteLater();
    co_return outcome;
}

} // namespace app::services::detail
