#pragma once

#include "services/rest/detail/http_cache_policy.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <chrono>

class QHttpMultiPart;
class QNetworkAccessManager;

namespace app::services::detail {

// One HTTP request of ApiClient and what came back.
struct HttpSend {
    QByteArray method;
    QNetworkRequest request;
    QByteArray body;
    // Sent instead of `body` when set; the exchange takes it over.
    QHttpMultiPart* multipart = nullptr;
    // A limit for reaching the server that is shorter than the request's transfer time-out; 0: none of its own.
    std::chrono::milliseconds connectTimeout{0};
    // Redirects within the same origin are followed; any other one comes back as the 3xx answer it is, so a
    // token never travels to another server.
};

struct HttpOutcome {
    // An answer with a status arrived whole. False for no answer, a time-out, a cut-off body or garbage.
    bool answered = false;
    int status = 0;
    HeaderList headers;
    QByteArray body;
    // What went wrong when nothing was answered; never names the URL, a header or the body.
    QString error;
    StoredTiming timing;
};

QCoro::Task<HttpOutcome> exchange(QNetworkAccessManager& network, HttpSend send);

// A short text for a transport failure, free of URLs and headers.
[[nodiscard]] QString networkErrorText(QNetworkReply::NetworkError error);
// Errors Qt reports for an HTTP error status that arrived as a whole answer.
[[nodiscard]] bool isHttpStatusError(QNetworkReply::NetworkError error);

} // namespace app::services::detail
