#pragma once

#include "platform/platform.h"

namespace host {

// What the host keeps per process: the platform it runs on and the state its engines share. One object per
// host instance, never a global, so a test can make a fresh one (or two, for a second instance).
struct HostContext {
    explicit HostContext(platform::Platform& p) : platform(p) {}
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    platform::Platform& platform;

    // still-image engine state goes here

    // video engine state goes here
};

} // namespace host
