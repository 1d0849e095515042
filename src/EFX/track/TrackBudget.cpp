#include "EFX/track/TrackBudget.h"

#include "Core/budget/FrameBudget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace EFX {

namespace {

// A node whose cost counts from `timeSec` on (start) or stops counting after it (end).
// `held`: the resource whose memory the node shows, counted while any of its nodes is active.
struct Event {
    float timeSec;
    bool starts;
    Core::FrameCost cost;
    const void* held;
};

// The span in which a node runs: its interval inside its parent's span.
struct Span {
    const Node* node;
    float start;
    float end;
};

bool isZero(const Core::FrameCost& c)
{
    return c.triangles == 0 && c.draws == 0 && c.vertices == 0 && c.updates == 0 && c.bytes == 0 && c.fill == 0;
}

// The larger of the two; a NaN (a cost nobody can bound) wins and stays, so the check fails.
double larger(double worst, double now)
{
    return worst >= now || std::isnan(worst) ? worst : now;
}

void keepLarger(Core::FrameCost& worst, const Core::FrameCost& now)
{
    worst.triangles = larger(worst.triangles, now.triangles);
    worst.draws = larger(worst.draws, now.draws);
    worst.vertices = larger(worst.vertices, now.vertices);
    worst.updates = larger(worst.updates, now.updates);
    worst.bytes = larger(worst.bytes, now.bytes);
    worst.fill = larger(worst.fill, now.fill);
}

// Every node with a cost, as a start and an end event at the ends of the span it runs in.
// Iterative, so a deep track does not touch the call stack.
std::vector<Event> collectEvents(const Node& root, Node::SharedCosts& shared)
{
    constexpr float kAlways = std::numeric_limits<float>::infinity();
    std::vector<Event> events;
    std::vector<Span> pending{{&root, -kAlways, kAlways}};
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        // Each node evaluates its parameters once a frame, whatever its kind.
        const Core::FrameCost cost = span.node->frameCost(shared) + span.node->evaluationCost();
        const void* held = span.node->heldResource();
        if (!isZero(cost) || held) {
            events.push_back({span.start, true, cost, held});
            events.push_back({span.end, false, cost, held});
        }
        for (const Core::Ref<Core::Node>& child : span.node->getChildren()) {
            const Node* node = dynamic_cast<const Node*>(child.get());
            if (!node)
                continue; // not walked by the frame either
            const TimeInterval& interval = node->getTimeInterval();
            if (std::isnan(interval.getStart()) || std::isnan(interval.getEnd()))
                continue; // contains no time
            const float start = std::max(span.start, interval.getStart());
            const float end = std::min(span.end, interval.getEnd());
            if (start <= end)
                pending.push_back({node, start, end});
        }
    }
    return events;
}

} // namespace

Core::FrameCost TrackBudget::worstFrame(const Node& root)
{
    Node::SharedCosts shared;
    std::vector<Event> events = collectEvents(root, shared);
    // At one instant every start comes before any end: both ends of an interval are in it.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.timeSec < b.timeSec || (a.timeSec == b.timeSec && a.starts && !b.starts);
    });
    Core::FrameCost active, worst;
    std::unordered_map<const void*, int> showing; // active nodes by held resource
    for (const Event& event : events) {
        active += event.starts ? event.cost : event.cost * -1.0;
        if (event.held) {
            int& count = showing[event.held];
            const auto entry = shared.find(event.held);
            const double bytes = entry == shared.end() ? 0 : entry->second.bytes;
            if (event.starts && count++ == 0)
                active.bytes += bytes;
            else if (!event.starts && --count == 0)
                active.bytes -= bytes;
        }
        keepLarger(worst, active);
    }
    return worst;
}

void TrackBudget::initWithinMemory(Node& root)
{
    Node::SharedCosts shared;
    Core::FrameCost held;
    std::vector<Core::Node*> pending{&root};
    while (!pending.empty()) {
        Core::Node* next = pending.back();
        pending.pop_back();
        if (!next)
            continue;
        Node* node = dynamic_cast<Node*>(next);
        if (!node) {
            next->initTree(); // not a track node: inits as ever, and holds nothing counted
            continue;
        }
        node->init();
        if (!node->heldResource()) // a scene's memory is its library's, taken before the track
            held.bytes += node->frameCost(shared).bytes;
        if (!(held.bytes <= Core::FrameBudget::bytes()))
            Core::FrameBudget::check(held, "track \"" + root.getName() + "\"");
        const auto& children = node->getChildren();
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i].get());
    }
}

void TrackBudget::check(const Node& root)
{
    Core::FrameBudget::check(worstFrame(root), "track \"" + root.getName() + "\"");
}

} // namespace EFX
