#pragma once

class QNetworkReply;

namespace app::kit {

// The network replies the module awaits. When the module's view goes, the program's loop has ended: a reply
// still on its way would never finish, and the coroutine waiting on it would stay suspended past the end of the
// program. Aborting them finishes those coroutines while their owners still live.
void trackReplyInFlight(QNetworkReply* reply);
void abortRepliesInFlight();
// After `abortRepliesInFlight`: new requests end at once, and nothing should wait to try again.
[[nodiscard]] bool closingDown();
// True for a reply that `abortRepliesInFlight` ended (not a time-out or the server).
[[nodiscard]] bool wasAbortedOnTeardown(const QNetworkReply* reply);

} // namespace app::kit
