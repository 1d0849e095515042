// GLStateProbe: named read-backs of the fixed-function state the render states set, so a
// test can say "these values, and nothing else changed" and print what differs.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace RendTest {

using GLValues = std::vector<float>;
using GLSnapshot = std::map<std::string, GLValues>;

GLValues probe(const std::string& name); // throws std::out_of_range for an unknown name
GLSnapshot snapshot(const std::vector<std::string>& names);
GLSnapshot snapshotAll();

// "name: expected {..} got {..}" for each entry of `expected` that differs; empty if none.
std::string differences(const GLSnapshot& expected, const GLSnapshot& actual);

} // namespace RendTest
