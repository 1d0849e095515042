// waitUntil: asks `holds` every `every` until it holds, and says whether it did before `limit`
// had passed. The limit only catches a hang: what is awaited comes well within it. Test
// support.
#pragma once

#include <chrono>
#include <thread>

namespace PlayerTest {

template <class Holds>
bool waitUntil(Holds&& holds, std::chrono::milliseconds every, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

} // namespace PlayerTest
