// sharedServer: one Xorg server (XorgServer) for a whole test binary,
// started before its first test and ended after its last. Test support only.
#pragma once

#include "Player/support/desktop/XorgServer.h"

#include <gtest/gtest.h>

namespace PlayerTest {

inline XorgServer* sharedServer = nullptr; // while the binary's tests run

class SharedServerEnvironment : public testing::Environment {
public:
    void SetUp() override { sharedServer = new XorgServer; }
    void TearDown() override
    {
        delete sharedServer;
        sharedServer = nullptr;
    }
};

inline const testing::Environment* const kSharedServerEnvironment =
    testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

} // namespace PlayerTest
