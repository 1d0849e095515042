/*
 * Streams the three colours after the node part and gives derived lights a stream check.
 */
#include "SG/light/Light.h"

#include "Core/stream/ClassRegistry.h"
#include "SG/core/StreamCheck.h"
#include "SG/core/StreamFields.h"

namespace SG {

void Light::read(std::istream& in)
{
    Node::read(in);
    ambient_ = readVector4(in);
    diffuse_ = readVector4(in);
    specular_ = readVector4(in);
    checkFields(in);
}

void Light::write(std::ostream& out)
{
    Node::write(out);
    writeVector4(out, ambient_);
    writeVector4(out, diffuse_);
    writeVector4(out, specular_);
}

void Light::checkFields(const std::istream& in) const
{
    // typeid yields the object's dynamic type, so the message names the concrete kind, not Light.
    checkStream(in, Core::ClassRegistry::instance().className(typeid(*this)) + " '" + getName() + "'");
}

} // namespace SG
