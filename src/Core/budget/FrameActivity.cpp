#include "Core/budget/FrameActivity.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Core {

namespace {

// The innermost scope of each level. A reader freezes changes while it copies the names:
// the frame thread marks itself busy around each change and waits while a reader holds
// the record, so every scope a reader sees stays alive until it is done.
std::atomic<const FrameActivity::Scope*> current[FrameActivity::kLevelCount];
std::atomic<bool> frozen{false};
std::atomic<bool> busy{false};
std::atomic<float> showTimeSec{0.0f};

enum InterruptState { kNone, kRequested, kTaken, kWithdrawn };
std::atomic<int> interruptState{kNone};
char interruptMessage[1024];

static_assert(std::atomic<const FrameActivity::Scope*>::is_always_lock_free &&
                  std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read from another thread without a lock");

constexpr int kNameChars = 200;

class Change {
public:
    Change()
    {
        busy.store(true);
        while (frozen.load()) {
            busy.store(false);
            while (frozen.load())
                std::this_thread::yield();
            busy.store(true);
        }
    }
    ~Change() { busy.store(false); }
};

class Freeze {
public:
    Freeze()
    {
        frozen.store(true);
        while (busy.load())
            std::this_thread::yield();
    }
    ~Freeze() { frozen.store(false); }
};

const char* verbText(FrameActivity::Verb verb)
{
    return verb == FrameActivity::Verb::Updating ? "updating" : "drawing";
}

} // namespace

FrameActivity::Scope::Scope(Level level, Verb verb, const char* kind, const std::string& name)
    : level_(level), verb_(verb), kind_(kind), name_(&name), outer_(nullptr)
{
    if (interruptState.load(std::memory_order_relaxed) != kNone)
        onInterrupt();
    enter(this);
}

FrameActivity::Scope::~Scope()
{
    leave(level_, outer_);
}

void FrameActivity::enter(Scope* scope)
{
    const Change change;
    scope->outer_ = current[scope->level_].load();
    current[scope->level_].store(scope);
}

void FrameActivity::leave(Level level, const Scope* outer)
{
    const Change change;
    current[level].store(outer);
}

void FrameActivity::setShowTime(float timeSec)
{
    showTimeSec.store(timeSec);
}

float FrameActivity::showTime()
{
    return showTimeSec.load();
}

void FrameActivity::checkpoint()
{
    if (interruptState.load(std::memory_order_relaxed) != kNone)
        onInterrupt();
}

size_t FrameActivity::describe(char* out, size_t size)
{
    if (size == 0)
        return 0;
    const Freeze freeze;
    size_t length = 0;
    auto append = [&](int written) {
        if (written > 0)
            length = std::min(size - 1, length + static_cast<size_t>(written));
    };
    bool first = true;
    for (int level = kLevelCount - 1; level >= 0; --level) {
        const Scope* scope = current[level].load();
        if (!scope)
            continue;
        const std::string& name = *scope->name_;
        const int nameChars = static_cast<int>(std::min<size_t>(name.size(), kNameChars));
        if (first)
            append(std::snprintf(out + length, size - length, "%s ", verbText(scope->verb_)));
        else
            append(std::snprintf(out + length, size - length, " in "));
        append(std::snprintf(out + length, size - length, "%s \"%.*s\"", scope->kind_, nameChars, name.data()));
        first = false;
    }
    if (first)
        append(std::snprintf(out, size, "drawing the frame"));
    out[length] = '\0';
    return length;
}

void FrameActivity::interrupt(const char* message)
{
    std::snprintf(interruptMessage, sizeof interruptMessage, "%s", message);
    int none = kNone;
    interruptState.compare_exchange_strong(none, kRequested);
}

bool FrameActivity::withdrawInterrupt()
{
    int requested = kRequested;
    return interruptState.compare_exchange_strong(requested, kWithdrawn) || requested == kWithdrawn;
}

bool FrameActivity::interruptTaken()
{
    return interruptState.load() == kTaken;
}

void FrameActivity::clearInterrupt()
{
    interruptState.store(kNone);
}

void FrameActivity::onInterrupt()
{
    int requested = kRequested;
    if (interruptState.compare_exchange_strong(requested, kTaken))
        throw FrameInterrupted(interruptMessage);
    if (requested == kWithdrawn)
        for (;;)
            pause(); // the watchdog ends the process
}

} // namespace Core
