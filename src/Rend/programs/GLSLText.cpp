#include "Rend/programs/GLSLText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Rend {

namespace {

const std::string kVertexKeyword = "#vertexprogram";
const std::string kFragmentKeyword = "#fragmentprogram";

[[noreturn]] void malformed(const std::string& why)
{
    throw std::runtime_error("Malformed GLSL shader.\n" + why);
}

// Text from `from` to `to`, empty when the range is empty or starts past the text.
std::string slice(const std::string& text, size_t from, size_t to)
{
    to = std::min(to, text.size());
    return from < to ? text.substr(from, to - from) : std::string();
}

// A reference when the keyword stands right before "(" anywhere in the text; otherwise the
// own text from the second character after the keyword's first occurrence up to `end`.
GLSLSection readSection(const std::string& text, const std::string& keyword, size_t start, size_t end,
                        const std::string& sectionName)
{
    GLSLSection section;
    const size_t reference = text.find(keyword + "(");
    if (reference != std::string::npos) {
        const size_t open = reference + keyword.size();
        const size_t close = text.find(')', open);
        section.isReference = true;
        section.text = slice(text, open + 2, close);
        // A program name never spans lines: a ")" further down belongs to the source.
        if (close == std::string::npos || section.text.find('\n') != std::string::npos)
            malformed(sectionName + " not terminated.");
    } else {
        section.text = slice(text, start + keyword.size() + 1, end);
    }
    const bool blank = std::all_of(section.text.begin(), section.text.end(),
                                   [](unsigned char c) { return std::isspace(c); });
    if (blank)
        malformed(sectionName + (section.isReference ? " names no program." : " is empty."));
    return section;
}

} // namespace

GLSLText parseGLSLText(const std::string& text)
{
    const size_t vertex = text.find(kVertexKeyword);
    const size_t fragment = text.find(kFragmentKeyword);
    if (vertex == std::string::npos)
        malformed("No " + kVertexKeyword + " section.");
    if (fragment == std::string::npos)
        malformed("No " + kFragmentKeyword + " section.");
    if (fragment < vertex)
        malformed(kFragmentKeyword + " comes before " + kVertexKeyword + ".");

    GLSLText result;
    result.vertex = readSection(text, kVertexKeyword, vertex, fragment, "Vertex Shader");
    result.fragment = readSection(text, kFragmentKeyword, fragment, text.size(), "Fragment Shader");
    return result;
}

} // namespace Rend
