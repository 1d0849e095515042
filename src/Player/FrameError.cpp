/*
 * Sorts the exception in flight with a nested try block; what falls out of that block gets the
 * context added.
 */
#include "Player/FrameError.h"

#include "Core/ErrorContext.h"

#include <cstdio>
#include <exception>

void rethrowFrameError(const std::string& fileName, Core::FrameActivity::Verb outside)
{
    try {
        // Without an exception in flight, a bare throw calls std::terminate.
        throw;
    } catch (const Core::FrameInterrupted&) {
        throw; // the watchdog's message, written already
    } catch (const std::exception& e) {
        if (Core::namesContext(e.what(), fileName))
            throw;
    } catch (...) {
        throw;
    }
    char activity[768];
    Core::FrameActivity::describeFailure(outside, activity, sizeof activity);
    char time[48];
    std::snprintf(time, sizeof time, " at %.2f s of the show", static_cast<double>(Core::FrameActivity::showTime()));
    // The nested handler has ended, but the caller's is still active, so the original exception is
    // current again.
    Core::rethrowWithContext(fileName + ": " + activity + time);
}
