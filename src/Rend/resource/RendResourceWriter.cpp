/*
 * Builds container entries in memory. The font and GLSL makers fill a new resource with a name and
 * bytes, while the renderer one is created bare, since its write fetches the library content. GLSL
 * text is a vertex section followed by a fragment section.
 */
#include "Rend/resource/RendResourceWriter.h"

#include "Core/container/Property.h"

#include <stdexcept>

namespace Rend {

namespace {

std::string section(const std::string& keyword, const GLSLSection& s)
{
    // A reference to "glow" becomes "#vertexprogram( glow)", so the name must not contain the ')'
    // that closes it.
    if (s.isReference) {
        if (s.text.find(')') != std::string::npos || s.text.find('\n') != std::string::npos)
            throw std::runtime_error("GLSL program reference \"" + s.text + "\" cannot hold ')' or a line break");
        return keyword + "( " + s.text + ")\n";
    }
    // The closing line break lets the next keyword start its own line; empty text gives a blank
    // line.
    return keyword + "\n" + s.text + (s.text.empty() || s.text.back() != '\n' ? "\n" : "");
}

} // namespace

Core::Ref<RendResource> makeRendResource()
{
    return Core::Ref<RendResource>(new RendResource);
}

Core::Ref<FontResource> makeFontResource(const std::string& name, const std::vector<uint8_t>& fontFile,
                                         int32_t pixelHeight)
{
    Core::Ref<FontResource> resource(new FontResource);
    resource->setName(name);
    resource->setData(fontFile.data(), static_cast<uint32_t>(fontFile.size()));
    resource->findPropertyAs<Core::IntegerProperty>("Height")->setValue(pixelHeight);
    return resource;
}

Core::Ref<GLSLResource> makeGLSLResource(const std::string& name, const GLSLText& text)
{
    // Composed first, so a bad reference throws before a resource is made.
    const std::string bytes = composeGLSLText(text);
    Core::Ref<GLSLResource> resource(new GLSLResource);
    resource->setName(name);
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return resource;
}

std::string composeGLSLText(const GLSLText& text)
{
    return section("#vertexprogram", text.vertex) + section("#fragmentprogram", text.fragment);
}

} // namespace Rend
