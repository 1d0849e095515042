// A concrete node for tests: counts init and release calls.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Node.h"

// A node that counts its init() and release() calls and, given a log, appends its name on each
// init, which shows the order; the log is not owned.
struct TestNode : Core::Node {
    int inits = 0;
    int releases = 0;
    std::vector<std::string>* log = nullptr;

    void init() override
    {
        ++inits;
        if (log)
            log->push_back(getName());
    }
    void release() override { ++releases; }

    static Core::Ref<TestNode> make(const std::string& name)
    {
        Core::Ref<TestNode> n(new TestNode);
        n->setName(name);
        return n;
    }
};
