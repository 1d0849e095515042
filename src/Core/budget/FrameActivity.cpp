/*
 * Records what the frame thread is doing so that another thread can put it into words, and lets
 * that thread break the frame off. Scopes form one linked stack per level, whose tops are in
 * `current`; Change and Freeze keep the frame thread's edits and a reader's copying apart. A scope
 * left by an exception saves its description before it unlinks itself, for describeFailure to
 * return later. Interrupts run through one atomic state, which the frame thread tests as each
 * scope begins and at checkpoints.
 */
#include "Core/budget/FrameActivity.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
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

// The frame's drawn track nodes: written by the frame thread inside a Change, read inside a
// Freeze, so plain memory serves.
struct DrawnNode {
    const char* kind;
    char name[FrameActivity::kDrawnNameChars + 1];
};
DrawnNode drawn[FrameActivity::kDrawnNames];
int drawnCount = 0; // listed or not
std::atomic<bool> presenting{false};

// Where the last exception that left a scope was thrown: frame thread only.
char failure[768];
bool failureNoted = false;

enum InterruptState { kNone, kRequested, kTaken, kWithdrawn };
std::atomic<int> interruptState{kNone};
char interruptMessage[1024];

static_assert(std::atomic<const FrameActivity::Scope*>::is_always_lock_free &&
                  std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read from another thread without a lock");

constexpr int kNameChars = 200;

// Held by the frame thread around each edit of the scope stacks or the drawn list. Each side
// raises its own flag and then tests the other's; with sequentially consistent atomics at least
// one of them sees the other, which weaker ordering would not ensure.
class Change {
public:
    Change()
    {
        busy.store(true);
        while (frozen.load()) {
            // Lowering busy while waiting lets the reader go on; keeping it raised would leave
            // both threads waiting for each other.
            busy.store(false);
            while (frozen.load())
                std::this_thread::yield();
            busy.store(true);
        }
    }
    ~Change() { busy.store(false); }
};

// Held by a reader while it follows scope pointers and copies names. Must not be taken by a thread
// that holds a Change, since it would wait for itself.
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

// Appends printf-style text to a zero-terminated buffer, cutting at its end.
class Text {
public:
    // Needs a size of at least 1, for the terminator.
    Text(char* out, size_t size) : out_(out), size_(size) { out_[0] = '\0'; }

    __attribute__((format(printf, 2, 3))) void add(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(out_ + length_, size_ - length_, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have had, so the sum is capped: in a
        // buffer of 8, adding "drawing " (8 characters) leaves a length of 7, and later calls add
        // nothing.
        if (written > 0)
            length_ = std::min(size_ - 1, length_ + static_cast<size_t>(written));
    }
    size_t length() const { return length_; }

private:
    char* out_;
    size_t size_;
    size_t length_ = 0;
};

// `the GPU drew effects "a", "b"`; inside a Freeze.
void describeDrawn(Text& text)
{
    text.add("the GPU drew ");
    if (drawnCount == 0) {
        text.add("the frame");
        return;
    }
    // The count goes on past the array: with 18 nodes drawn, 16 are listed and the text ends in "
    // and 2 more".
    const int listed = std::min(drawnCount, FrameActivity::kDrawnNames);
    bool oneKind = true;
    for (int i = 1; i < listed; ++i)
        oneKind = oneKind && std::strcmp(drawn[i].kind, drawn[0].kind) == 0;
    for (int i = 0; i < listed; ++i) {
        if (i > 0)
            text.add(", ");
        if (i == 0 && oneKind)
            text.add("%s%s ", drawn[0].kind, drawnCount > 1 ? "s" : "");
        else if (!oneKind)
            text.add("%s ", drawn[i].kind);
        text.add("\"%s\"", drawn[i].name);
    }
    if (drawnCount > listed)
        text.add(" and %d more", drawnCount - listed);
}

} // namespace

FrameActivity::Scope::Scope(Level level, Verb verb, const char* kind, const std::string& name)
    : level_(level), verb_(verb), kind_(kind), name_(&name), outer_(nullptr), uncaught_(std::uncaught_exceptions())
{
    // Tested before the scope is linked in: a throwing constructor runs no destructor, so a linked
    // scope would stay in `current` after its stack frame had gone. The relaxed load is only a
    // cheap hint; onInterrupt synchronises.
    if (interruptState.load(std::memory_order_relaxed) != kNone)
        onInterrupt();
    enter(this);
}

FrameActivity::Scope::~Scope()
{
    // Compared with the count at the start, not with zero, because a scope may run inside a
    // destructor during unwinding and still end normally; the note is then kept.
    const int uncaught = std::uncaught_exceptions();
    if (uncaught > uncaught_) {
        if (!failureNoted) // the innermost scope the exception leaves: every outer one is still there
            failureNoted = describeScopes(failure, sizeof failure) > 0;
    } else if (uncaught == 0) {
        failureNoted = false; // the frame went on: what failed before was handled
    }
    // Comes after the note is taken, so that this scope still appears in it.
    leave(level_, outer_);
}

void FrameActivity::enter(Scope* scope)
{
    // In a catch block the count is already 0, so a handler must call describeFailure before it
    // opens a scope.
    if (scope->uncaught_ == 0)
        failureNoted = false; // the frame went on: what failed before was handled
    const Change change;
    // Remembering the previous top lets scopes of one level nest; they must end in reverse order,
    // as objects on the stack do.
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

void FrameActivity::startFrame()
{
    failureNoted = false;
    const Change change;
    drawnCount = 0;
}

void FrameActivity::noteDrawn(const char* kind, const std::string& name)
{
    const Change change;
    if (drawnCount < kDrawnNames) {
        DrawnNode& node = drawn[drawnCount];
        node.kind = kind;
        const size_t chars = std::min<size_t>(name.size(), kDrawnNameChars);
        std::memcpy(node.name, name.data(), chars);
        node.name[chars] = '\0';
    }
    // Stops at INT_MAX instead of overflowing.
    if (drawnCount < INT_MAX)
        ++drawnCount;
}

FrameActivity::Presenting::Presenting()
{
    presenting.store(true);
}

FrameActivity::Presenting::~Presenting()
{
    presenting.store(false);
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
    bool inScope = false;
    for (const auto& level : current)
        inScope = inScope || level.load() != nullptr;
    Text text(out, size);
    // Presenting wins even over open scopes.
    if (presenting.load() || (!inScope && drawnCount > 0)) {
        describeDrawn(text);
        return text.length();
    }
    // This writes to the same buffer from its start; when it returns 0 the buffer is empty again
    // and `text` still has length 0, so the fallback below starts at the beginning.
    if (const size_t length = describeScopes(out, size))
        return length;
    text.add("drawing the frame");
    return text.length();
}

size_t FrameActivity::describeScopes(char* out, size_t size)
{
    Text text(out, size);
    bool first = true;
    // Goes from scene node out to track node whatever the order in which the scopes were opened;
    // empty levels are skipped, and only the first one found supplies the verb.
    for (int level = kLevelCount - 1; level >= 0; --level) {
        const Scope* scope = current[level].load();
        if (!scope)
            continue;
        const std::string& name = *scope->name_;
        const int nameChars = static_cast<int>(std::min<size_t>(name.size(), kNameChars));
        if (first)
            text.add("%s ", verbText(scope->verb_));
        else
            text.add(" in ");
        text.add("%s \"%.*s\"", scope->kind_, nameChars, name.data());
        first = false;
    }
    return text.length();
}

size_t FrameActivity::describeFailure(Verb outside, char* out, size_t size)
{
    if (size == 0)
        return 0;
    Text text(out, size);
    if (failureNoted)
        text.add("%s", failure);
    else
        text.add("%s the frame", verbText(outside));
    return text.length();
}

void FrameActivity::interrupt(const char* message)
{
    // The message is written before the state changes, so a frame thread that sees kRequested
    // reads the whole text. The state moves only from kNone: a request already taken or withdrawn
    // stays so until clearInterrupt.
    std::snprintf(interruptMessage, sizeof interruptMessage, "%s", message);
    int none = kNone;
    interruptState.compare_exchange_strong(none, kRequested);
}

bool FrameActivity::withdrawInterrupt()
{
    int requested = kRequested;
    // A failed exchange puts the actual state into `requested`, so withdrawing twice is true both
    // times, while a taken or absent request gives false.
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
    // This exchange and the one in withdrawInterrupt compete for kRequested and only one can win,
    // so a request is either thrown or withdrawn. Once it is taken, later scopes fall through and
    // return, so code that runs after the throw can open scopes again.
    if (interruptState.compare_exchange_strong(requested, kTaken))
        throw FrameInterrupted(interruptMessage);
    if (requested == kWithdrawn)
        for (;;)
            pause(); // the watchdog ends the process
}

} // namespace Core
