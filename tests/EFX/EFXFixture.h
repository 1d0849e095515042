// A fresh class registry with the Core, Math and effects-track classes (and ProbeNode)
// for each test, and helpers that describe a tree or a parameter map as text, so two
// trees can be compared in one assertion.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/Node.h"
#include "EFX/ProbeNode.h"
#include "Math/MathRegistration.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>

class EFXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        EFX::registerClasses();
        Core::ClassRegistry::instance().registerClass<ProbeNode>("ProbeNode");
        ProbeNode::log().clear();
    }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

namespace EFXTestText {

// The shortest text that reads back as the same float, so a default that is off in its
// seventh digit shows.
inline std::string number(float v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// "Kind description flags=<flag1><notify><flag3> value" of one variable at a time.
inline std::string describe(Core::Variable& variable, float timeSec)
{
    std::ostringstream out;
    out << variable.getDescription() << " flags=" << int(variable.getFlag1()) << int(variable.getNotify())
        << int(variable.getFlag3()) << ' ';
    if (dynamic_cast<Core::FloatVariable*>(&variable)) {
        Core::FloatValue v;
        variable.evaluate(timeSec, &v);
        out << "Float " << number(v.getValue());
    } else if (dynamic_cast<Core::IntegerVariable*>(&variable)) {
        Core::IntegerValue v;
        variable.evaluate(timeSec, &v);
        out << "Integer " << v.getValue();
    } else if (auto* e = dynamic_cast<Core::EnumVariable*>(&variable)) {
        Core::EnumValue v;
        variable.evaluate(timeSec, &v);
        out << "Enum " << v.getName() << '=' << v.getValue() << " of " << e->getEntries().size();
    } else if (dynamic_cast<Core::StringVariable*>(&variable)) {
        Core::StringValue v;
        variable.evaluate(timeSec, &v);
        out << "String \"" << v.getValue() << '"';
    } else if (dynamic_cast<Core::Vector2Variable*>(&variable)) {
        Core::Vector2Value v;
        variable.evaluate(timeSec, &v);
        out << "Vector2 " << number(v.getValue().x) << ',' << number(v.getValue().y);
    } else if (dynamic_cast<Core::Vector4Variable*>(&variable)) {
        Core::Vector4Value v;
        variable.evaluate(timeSec, &v);
        const Math::Vector4& c = v.getValue();
        out << "Vector4 " << number(c.x) << ',' << number(c.y) << ',' << number(c.z) << ',' << number(c.w);
    } else {
        out << "other";
    }
    return out.str();
}

// One line per parameter, in key order.
inline std::string describeParameters(const Core::VariableMap& map, float timeSec)
{
    std::string text;
    for (const auto& [key, variable] : map.getVariables())
        text += key + ": " + describe(*variable, timeSec) + '\n';
    return text;
}

// One line per node (indented by depth): class, name, interval, then its parameters.
inline void describeTree(Core::Node& node, float timeSec, int depth, std::string& text)
{
    const std::string indent(2 * depth, ' ');
    text += indent + Core::ClassRegistry::instance().className(typeid(node)) + " \"" + node.getName() + '"';
    if (auto* n = dynamic_cast<EFX::Node*>(&node)) {
        std::ostringstream interval;
        interval << " [" << n->getTimeInterval().getStart() << ", " << n->getTimeInterval().getEnd() << "]\n";
        text += interval.str();
        for (const auto& [key, variable] : n->getVariables())
            text += indent + "  " + key + ": " + describe(*variable, timeSec) + '\n';
    } else {
        text += '\n';
    }
    for (const auto& child : node.getChildren())
        describeTree(*child, timeSec, depth + 1, text);
}

inline std::string describeTree(Core::Node& node, float timeSec)
{
    std::string text;
    describeTree(node, timeSec, 0, text);
    return text;
}

} // namespace EFXTestText
