/*
 * Reads OpenGL state by name as lists of floats and compares such readings. A table pairs each
 * name with a function that queries OpenGL when it is called; single probes and both kinds of
 * snapshot go through it. Only the table is kept between calls, never a value, so a reading shows
 * the state at that moment. A context must be current whenever a value is read.
 */
#include "Rend/GLStateProbe.h"

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace RendTest {

namespace {

using Reader = std::function<GLValues()>;

// Returns a function and makes no OpenGL call itself, so building the table needs no context. The
// other reader makers work the same way.
Reader enabled(GLenum capability)
{
    return [capability] { return GLValues{glIsEnabled(capability) ? 1.0f : 0.0f}; };
}

// OpenGL writes as many values as `name` has, whatever `count` says; `count` only picks how many
// are kept. Both must stay within the four elements of `v`. Integers above 2^24 can be rounded as
// floats: 16777217 becomes 16777216.
Reader integers(GLenum name, int count = 1)
{
    return [name, count] {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return GLValues(v, v + count);
    };
}

Reader floats(GLenum name, int count = 1)
{
    return [name, count] {
        GLfloat v[4] = {};
        glGetFloatv(name, v);
        return GLValues(v, v + count);
    };
}

// `face` has to be GL_FRONT or GL_BACK, since OpenGL does not read both at once. Shininess is a
// single number and needs a count of 1.
Reader material(GLenum face, GLenum name, int count = 4)
{
    return [face, name, count] {
        GLfloat v[4] = {};
        glGetMaterialfv(face, name, v);
        return GLValues(v, v + count);
    };
}

const std::map<std::string, Reader>& readers()
{
    // Built once, on the first call. polygonMode keeps two values, one for front faces and one for
    // back faces.
    static const std::map<std::string, Reader> all = {
        {"alphaTest", enabled(GL_ALPHA_TEST)},
        {"alphaFunc", integers(GL_ALPHA_TEST_FUNC)},
        {"alphaRef", floats(GL_ALPHA_TEST_REF)},
        {"blend", enabled(GL_BLEND)},
        {"blendEquation", integers(GL_BLEND_EQUATION_RGB)},
        {"blendEquationAlpha", integers(GL_BLEND_EQUATION_ALPHA)},
        {"blendSrcRGB", integers(GL_BLEND_SRC_RGB)},
        {"blendDstRGB", integers(GL_BLEND_DST_RGB)},
        {"blendSrcAlpha", integers(GL_BLEND_SRC_ALPHA)},
        {"blendDstAlpha", integers(GL_BLEND_DST_ALPHA)},
        {"cull", enabled(GL_CULL_FACE)},
        {"cullFace", integers(GL_CULL_FACE_MODE)},
        {"frontFace", integers(GL_FRONT_FACE)},
        {"twoSide", integers(GL_LIGHT_MODEL_TWO_SIDE)},
        {"dither", enabled(GL_DITHER)},
        {"fog", enabled(GL_FOG)},
        {"fogMode", integers(GL_FOG_MODE)},
        {"fogDensity", floats(GL_FOG_DENSITY)},
        {"fogStart", floats(GL_FOG_START)},
        {"fogEnd", floats(GL_FOG_END)},
        {"fogColor", floats(GL_FOG_COLOR, 4)},
        {"fogHint", integers(GL_FOG_HINT)},
        {"logicOp", enabled(GL_COLOR_LOGIC_OP)},
        {"logicOpMode", integers(GL_LOGIC_OP_MODE)},
        {"colorMaterial", enabled(GL_COLOR_MATERIAL)},
        {"colorMaterialFace", integers(GL_COLOR_MATERIAL_FACE)},
        {"colorMaterialParameter", integers(GL_COLOR_MATERIAL_PARAMETER)},
        {"currentColor", floats(GL_CURRENT_COLOR, 4)},
        {"frontAmbient", material(GL_FRONT, GL_AMBIENT)},
        {"frontDiffuse", material(GL_FRONT, GL_DIFFUSE)},
        {"frontSpecular", material(GL_FRONT, GL_SPECULAR)},
        {"frontEmission", material(GL_FRONT, GL_EMISSION)},
        {"frontShininess", material(GL_FRONT, GL_SHININESS, 1)},
        {"backAmbient", material(GL_BACK, GL_AMBIENT)},
        {"backDiffuse", material(GL_BACK, GL_DIFFUSE)},
        {"polygonMode", integers(GL_POLYGON_MODE, 2)},
        {"shadeModel", integers(GL_SHADE_MODEL)},
        {"stencilTest", enabled(GL_STENCIL_TEST)},
        {"stencilFunc", integers(GL_STENCIL_FUNC)},
        {"stencilRef", integers(GL_STENCIL_REF)},
        {"stencilValueMask", integers(GL_STENCIL_VALUE_MASK)},
        {"stencilFail", integers(GL_STENCIL_FAIL)},
        {"stencilPassDepthFail", integers(GL_STENCIL_PASS_DEPTH_FAIL)},
        {"stencilPassDepthPass", integers(GL_STENCIL_PASS_DEPTH_PASS)},
        {"depthTest", enabled(GL_DEPTH_TEST)},
        {"depthFunc", integers(GL_DEPTH_FUNC)},
        {"depthWrite", integers(GL_DEPTH_WRITEMASK)},
    };
    return all;
}

std::string text(const GLValues& values)
{
    std::ostringstream out;
    out << "{";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i ? ", " : "") << values[i];
    out << "}";
    return out.str();
}

} // namespace

GLValues probe(const std::string& name)
{
    return readers().at(name)();
}

GLSnapshot snapshot(const std::vector<std::string>& names)
{
    GLSnapshot out;
    // An unknown name throws and no snapshot is returned; a repeated name is read again and keeps
    // the last reading.
    for (const std::string& name : names)
        out[name] = probe(name);
    return out;
}

GLSnapshot snapshotAll()
{
    GLSnapshot out;
    for (const auto& [name, read] : readers())
        out[name] = read();
    return out;
}

std::string differences(const GLSnapshot& expected, const GLSnapshot& actual)
{
    std::string out;
    // Only names in `expected` are checked; extra entries in `actual` are ignored.
    for (const auto& [name, values] : expected) {
        const auto it = actual.find(name);
        // A name that `actual` lacks is read from OpenGL now, so an empty `actual` compares
        // against the current state.
        const GLValues got = it == actual.end() ? probe(name) : it->second;
        // Sizes are compared first, which keeps got[i] in range below. A NaN counts as a
        // difference, because no comparison with it holds.
        bool same = got.size() == values.size();
        for (size_t i = 0; same && i < values.size(); ++i)
            same = std::abs(got[i] - values[i]) <= 1e-5f;
        if (!same)
            out += name + ": expected " + text(values) + " got " + text(got) + "\n";
    }
    return out;
}

} // namespace RendTest
