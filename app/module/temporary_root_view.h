#pragma once

#include "engine/api/binary_messenger.h"
#include "engine/api/method_channel.h"

#include <QWidget>

namespace app {

// The module's root view until the real one arrives: a plain "Dusklane" screen. It exercises
// "wallpaper/channel" in both directions and keeps what it saw in two properties that tests read:
//   "monitorsReply"  the reply to the "getMonitors" call it makes at start, as engine::debugString text
//                    ("not implemented", or "error CODE: message"); empty until the reply arrives;
//   "receivedCalls"  a QStringList with "method arguments" for every call the host made on the channel, each
//                    answered with success(null).
class TemporaryRootView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kChannelName = "wallpaper/channel";

    explicit TemporaryRootView(engine::BinaryMessenger& messenger, QWidget* parent = nullptr);

private:
    engine::MethodChannel m_channel;
};

} // namespace app
