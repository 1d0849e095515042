// ProbeNode: a track node for tests that records its init, release, update and render
// calls (with its name) in one shared log, so the order of a walk can be read back.
#pragma once

#include "EFX/track/Node.h"

#include <string>
#include <vector>

struct ProbeNode : EFX::Node {
    static std::vector<std::string>& log()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    int inits = 0;
    int releases = 0;

    void init() override
    {
        ++inits;
        log().push_back("init " + getName());
    }
    void release() override
    {
        ++releases;
        log().push_back("release " + getName());
    }
    void update(float) override { log().push_back("update " + getName()); }
    void render(Rend::Renderer*, float) override { log().push_back("render " + getName()); }

    static Core::Ref<ProbeNode> make(const std::string& name, float start, float end)
    {
        Core::Ref<ProbeNode> node(new ProbeNode);
        node->setName(name);
        node->setTimeInterval(EFX::TimeInterval(start, end));
        return node;
    }
};
