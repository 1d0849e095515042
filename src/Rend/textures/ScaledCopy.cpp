/*
 * Compiles a small shader program once and uses it to stretch a texture over a rectangle. create
 * must succeed before draw does anything. draw saves the GL state it touches, neutralises what
 * could alter the picture, draws one strip and puts the state back, so it can run in the middle of
 * other rendering.
 */
#include "Rend/textures/ScaledCopy.h"

#include <GL/glew.h>

namespace Rend {

namespace {

// The rectangle is drawn as a strip of the viewport's four corners.
const char* const kVertexSource =
    "varying vec2 at;\n"
    "void main() { at = gl_Vertex.xy * 0.5 + 0.5; gl_Position = gl_Vertex; }\n";
// The corners' -1..1 becomes 0..1 in `at`: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1, the whole
// texture. `picture` is never set, so it keeps its initial 0, the texture unit that draw binds to.
const char* const kFragmentSource =
    "uniform sampler2D picture;\n"
    "varying vec2 at;\n"
    "void main() { gl_FragColor = texture2D(picture, at); }\n";

// Does not check the outcome; create asks for the compile statuses together with the link status.
GlShaderObject compile(GLenum type, const char* source)
{
    GlShaderObject shader(glCreateShaderObjectARB(type));
    glShaderSourceARB(shader.get(), 1, &source, nullptr);
    glCompileShaderARB(shader.get());
    return shader;
}

bool succeeded(GLhandleARB object, GLenum status)
{
    GLint value = 0;
    glGetObjectParameterivARB(object, status, &value);
    return value != 0;
}

// What the draw switches off, each put back by glPopAttrib.
const GLenum kSwitchedOff[] = {GL_DEPTH_TEST,      GL_STENCIL_TEST,   GL_BLEND,
                               GL_ALPHA_TEST,      GL_CULL_FACE,      GL_SCISSOR_TEST,
                               GL_COLOR_LOGIC_OP,  GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH,
                               GL_SAMPLE_ALPHA_TO_COVERAGE};
// Kept apart because these names are unknown to a GL before 3.0, where glDisable would raise an
// error.
const GLenum kSwitchedOffSince30[] = {GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD};

} // namespace

bool ScaledCopy::create()
{
    // Dropping the old program first means that exists() is false after any failed create.
    release();
    if (!GLEW_ARB_shader_objects || !GLEW_ARB_vertex_shader || !GLEW_ARB_fragment_shader)
        return false;
    const GlShaderObject vertex = compile(GL_VERTEX_SHADER_ARB, kVertexSource);
    const GlShaderObject fragment = compile(GL_FRAGMENT_SHADER_ARB, kFragmentSource);
    GlShaderObject made(glCreateProgramObjectARB());
    glAttachObjectARB(made.get(), vertex.get());
    glAttachObjectARB(made.get(), fragment.get());
    glLinkProgramARB(made.get());
    const bool linked = succeeded(vertex.get(), GL_OBJECT_COMPILE_STATUS_ARB) &&
                        succeeded(fragment.get(), GL_OBJECT_COMPILE_STATUS_ARB) &&
                        succeeded(made.get(), GL_OBJECT_LINK_STATUS_ARB);
    glGetError(); // a refusal shows in the statuses
    if (!linked)
        return false;
    program = std::move(made); // the shaders go with it
    glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
    return true;
}

void ScaledCopy::draw(uint32_t texture, int x, int y, int width, int height, bool smooth)
{
    if (!program)
        return;
    // The program, active unit, texture binding and sampler are not covered by the glPushAttrib
    // below, so they are saved by hand.
    const GLhandleARB previousProgram = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    GLint previousUnit = 0, previousTexture = 0, previousSampler = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    // Must precede the two queries of bindings, which are held per unit: the shader samples unit
    // 0, so that is the unit to save.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    if (GLEW_ARB_sampler_objects) {
        glGetIntegerv(GL_SAMPLER_BINDING, &previousSampler);
        // A bound sampler object would override the filters set on the texture below.
        glBindSampler(0, 0);
    }

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT);
    for (const GLenum capability : kSwitchedOff)
        glDisable(capability);
    if (GLEW_VERSION_3_0)
        for (const GLenum capability : kSwitchedOffSince30)
            glDisable(capability);
    // A plane left enabled by earlier drawing could cut away part of the rectangle.
    for (int plane = 0; plane < clipPlanes; ++plane)
        glDisable(GL_CLIP_PLANE0 + plane);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The viewport does the placing: with x = 100 and width = 800, corner -1 lands on 100 and
    // corner 1 on 900.
    glViewport(x, y, width, height);

    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // Neither choice uses mipmaps, so a texture with only level 0 can be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUseProgramObjectARB(program.get());
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glEnd();

    glUseProgramObjectARB(previousProgram);
    glPopAttrib();
    // Binding and sampler go back while unit 0 is still active; switching units first would put
    // the texture on the wrong one.
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    if (GLEW_ARB_sampler_objects)
        glBindSampler(0, GLuint(previousSampler));
    glActiveTexture(GLenum(previousUnit));
}

} // namespace Rend
