// GlSyncCount: counts the calls by which this program's own code waits on the GPU: glFinish
// (defined by GlSyncCount.cpp in the executable, so every call the program's code makes comes
// here before the driver's), and, once install() has run after the GL loader, glClientWaitSync
// and the query-object reads of GL_QUERY_RESULT (through the loader's pointers). The swap
// and the driver's own waits are not counted. Main thread only.
#pragma once

#include <cstdint>

namespace PlayerTest {

class GlSyncCount {
public:
    // Wraps the loader's pointers; call again after each new context's loader set-up.
    static void install();
    static uint64_t count();
};

} // namespace PlayerTest
