/*
 * Turns callbacks into log lines of a name and its numbers, and filters those lines by name.
 */
#include "Rend/RecordingApp.h"

#include <algorithm>

namespace RendTest {

void RecordingApp::record(const std::string& name, const std::vector<int>& args)
{
    std::string entry = name;
    for (const int a : args)
        entry += " " + std::to_string(a);
    log.push_back(entry);
}

std::vector<std::string> RecordingApp::only(const std::vector<std::string>& names) const
{
    std::vector<std::string> kept;
    for (const std::string& entry : log) {
        // Without arguments there is no space, find returns npos and substr keeps the whole entry.
        const std::string first = entry.substr(0, entry.find(' '));
        if (std::find(names.begin(), names.end(), first) != names.end())
            kept.push_back(entry);
    }
    return kept;
}

} // namespace RendTest
