/*
 * Turns two shader texts, or shader objects borrowed from other programs, into one linked GL
 * program and then reaches its inputs by name. Loading fills either the source or the shader of
 * each section and calls compile(), which builds into locals, reads the active names into three
 * lists and only then sets handle. The setters look a name up in those lists and pass the location
 * to GL through callAt. A set handle means compiled: compile() then returns at once, and bind()
 * compiles when it is empty.
 */
#include "Rend/programs/GLSLProgram.h"

#include "Rend/programs/GLSLText.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <stdexcept>

namespace Rend {

namespace {

std::string infoLog(GLhandleARB object)
{
    if (!object)
        return {};
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The reported length counts the closing null, so 1 means an empty log.
    if (length <= 1)
        return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetInfoLogARB(object, length, &written, &log[0]);
    // written leaves the null out: a length of 12 normally gives 11 characters here. The clamp
    // keeps an odd count from the driver inside the buffer.
    log.resize(static_cast<size_t>(std::max<GLsizei>(0, std::min<GLsizei>(written, length))));
    return log;
}

GLint objectParameter(GLhandleARB object, GLenum parameter)
{
    GLint value = 0;
    glGetObjectParameterivARB(object, parameter, &value);
    return value;
}

// Calls the GL entry point with the location and the values; does nothing for a name the
// program does not have (location -1).
template <typename Call, typename... Values>
void callAt(GLint location, Call call, Values... values)
{
    // GL itself ignores a uniform at -1, but attribute indices are unsigned: there -1 would become
    // a huge index and raise GL_INVALID_VALUE.
    if (location >= 0)
        call(location, values...);
}

// Calls visit(name, type) for each active uniform or attribute that getActive lists.
template <typename GetActive, typename Visit>
void forEachActive(GLhandleARB program, GLenum countParameter, GLenum longestParameter, GetActive getActive,
                   Visit visit)
{
    const GLint count = objectParameter(program, countParameter);
    const GLint longest = objectParameter(program, longestParameter);
    // One buffer sized for the longest name serves every entry. At least one character keeps
    // &name[0] writable when the driver reports 0.
    std::string name(static_cast<size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        getActive(program, i, static_cast<GLsizei>(name.size()), &length, &size, &type, &name[0]);
        // Only the length written for this entry is copied, so the tail of a longer earlier name
        // never shows.
        visit(std::string(name.data(), static_cast<size_t>(std::max<GLsizei>(length, 0))), type);
    }
}

} // namespace

bool GLSLProgram::isSupported()
{
    // GLEW fills these flags in glewInit, so before that the answer is false.
    return GLEW_ARB_shader_objects && GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader;
}

uint32_t GLSLProgram::getVertexShader() const
{
    return vertexShader ? vertexShader->object.get() : 0;
}

uint32_t GLSLProgram::getFragmentShader() const
{
    return fragmentShader ? fragmentShader->object.get() : 0;
}

void GLSLProgram::loadFromResource(const Core::Ref<Core::Resource>& resource)
{
    if (!resource)
        throw std::runtime_error("GLSL program '" + getName() + "': no resource to load");
    const std::string resourceName = resource->getName();
    const char* data = reinterpret_cast<const char*>(resource->getData());
    GLSLText text;
    try {
        // Null data is parsed as empty text, which the parser refuses for its lack of a vertex
        // section, so it ends in the same kind of error as a bad text.
        text = parseGLSLText(data ? std::string(data, resource->getSize()) : std::string());
    } catch (const std::runtime_error& e) {
        // The parser sees only the text, so the resource's name is added here.
        throw std::runtime_error(std::string(e.what()) + "\n(GLSL resource '" + resourceName + "')");
    }

    // Looks the program up at load time, so it has to be in the list already. Without a renderer
    // it counts as not found.
    auto referenced = [&](const std::string& name) {
        Core::Ref<GLSLProgram> program =
            currentRenderer ? Core::refCast<GLSLProgram>(currentRenderer->findProgram(name)) : nullptr;
        if (!program)
            throw std::runtime_error("GLSL resource '" + resourceName + "' refers to program '" + name +
                                     "', which is not loaded");
        return program;
    };
    if (text.vertex.isReference)
        vertexShader = referenced(text.vertex.text)->vertexShader;
    else
        vertexSource = text.vertex.text;
    if (text.fragment.isReference)
        fragmentShader = referenced(text.fragment.text)->fragmentShader;
    else
        fragmentSource = text.fragment.text;
    compile();
}

// Does not check the compile status: compile() asks for it after linking, so that one report can
// carry the logs of both shaders.
Core::Ref<GLSLProgram::Shader> GLSLProgram::compileShader(uint32_t type, const std::string& source)
{
    Core::Ref<Shader> shader(new Shader);
    shader->object = GlShaderObject(glCreateShaderObjectARB(type));
    const GLcharARB* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSourceARB(shader->object.get(), 1, &text, &length);
    glCompileShaderARB(shader->object.get());
    return shader;
}

void GLSLProgram::compile()
{
    // With a handle in place new sources change nothing until release(), which also drops the
    // shader objects that would otherwise be used ahead of them.
    if (!isSupported() || handle)
        return;

    // Everything is made aside and kept only once the program links and validates.
    Core::Ref<Shader> vertex = vertexShader ? vertexShader : compileShader(GL_VERTEX_SHADER_ARB, vertexSource);
    Core::Ref<Shader> fragment =
        fragmentShader ? fragmentShader : compileShader(GL_FRAGMENT_SHADER_ARB, fragmentSource);
    GlShaderObject program(glCreateProgramObjectARB());
    glAttachObjectARB(program.get(), vertex->object.get());
    glAttachObjectARB(program.get(), fragment->object.get());
    glLinkProgramARB(program.get());
    const bool linked = objectParameter(program.get(), GL_OBJECT_LINK_STATUS_ARB) &&
                        objectParameter(vertex->object.get(), GL_OBJECT_COMPILE_STATUS_ARB) &&
                        objectParameter(fragment->object.get(), GL_OBJECT_COMPILE_STATUS_ARB);
    if (!linked)
        throwLog(program.get(), vertex->object.get(), fragment->object.get());

    // Samplers get their units before the program is validated: until then they all read
    // unit 0, which drivers refuse for samplers of different kinds.
    glUseProgramObjectARB(program.get());
    // glUniform1iARB writes to the program in use, and a link resets uniform values, so the units
    // can be given only here, with the program both linked and current.
    readActiveUniforms(program.get());
    readActiveAttributes(program.get());
    glValidateProgramARB(program.get());
    // Done before the status check so that a refused program is not left current when throwLog
    // throws. The program in use before compile() is not brought back.
    glUseProgramObjectARB(0);
    if (!objectParameter(program.get(), GL_OBJECT_VALIDATE_STATUS_ARB)) {
        // The lists describe a program that is deleted as the exception leaves, and throwLog does
        // not return, so they are emptied first.
        samplers.clear();
        uniforms.clear();
        attributes.clear();
        throwLog(program.get(), vertex->object.get(), fragment->object.get());
    }

    handle = std::move(program);
    vertexShader = vertex;
    fragmentShader = fragment;
    // Units run from 0 without gaps, so the sampler count tells the measurement which to fill: 3
    // samplers read units 0, 1 and 2.
    if (!weightGiven)
        weight = ProgramWeight::measure(handle.get(), static_cast<int>(samplers.size()));
}

// Reads the logs from the GL objects, so the caller must still own all three. Empty logs are left
// out, and when all are empty the program's name stands in for them.
void GLSLProgram::throwLog(uint32_t program, uint32_t vertex, uint32_t fragment) const
{
    std::string report = "GLSL LOG:\n";
    const std::string programLog = infoLog(program);
    const std::string vertexLog = infoLog(vertex);
    const std::string fragmentLog = infoLog(fragment);
    if (!programLog.empty())
        report += "Program:\n\t" + programLog;
    if (!vertexLog.empty())
        report += "\nVertex Shader:\n\t" + vertexLog;
    if (!fragmentLog.empty())
        report += "\nFragment Shader:\n\t" + fragmentLog;
    if (programLog.empty() && vertexLog.empty() && fragmentLog.empty())
        report += "the driver refused program '" + getName() + "' without a log";
    throw std::runtime_error(report);
}

// Takes the program as a parameter because handle is not set yet when compile() calls it.
void GLSLProgram::readActiveUniforms(uint32_t program)
{
    samplers.clear();
    uniforms.clear();
    forEachActive(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB,
                  glGetActiveUniformARB, [&](const std::string& uniformName, GLenum type) {
                      const GLint location = glGetUniformLocationARB(program, uniformName.c_str());
                      if (type >= GL_SAMPLER_1D_ARB && type <= GL_SAMPLER_2D_RECT_SHADOW_ARB) {
                          // The list's size before the insertion is the next free unit: the first
                          // sampler gets 0, the second 1. The unit is stored rather than the
                          // location, since callers need to know where to bind their texture.
                          const auto unit = static_cast<int32_t>(samplers.size());
                          glUniform1iARB(location, unit);
                          samplers.emplace_back(uniformName, unit);
                      } else if (type >= GL_FLOAT && type <= GL_FLOAT_MAT4_ARB) {
                          uniforms.emplace_back(uniformName, location);
                      }
                  });
}

void GLSLProgram::readActiveAttributes(uint32_t program)
{
    attributes.clear();
    forEachActive(program, GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, GL_OBJECT_ACTIVE_ATTRIBUTE_MAX_LENGTH_ARB,
                  glGetActiveAttribARB, [&](const std::string& attributeName, GLenum) {
                      // Built-in attributes such as gl_Vertex have no location: they are stored
                      // with -1, which callAt skips.
                      attributes.emplace_back(attributeName, glGetAttribLocationARB(program, attributeName.c_str()));
                  });
}

void GLSLProgram::bind()
{
    if (!isSupported())
        return;
    // A failure throws out of bind() and leaves handle empty, so the next bind() tries again.
    if (!handle)
        compile();
    glUseProgramObjectARB(handle.get());
}

void GLSLProgram::unbind()
{
    // Without a handle this program cannot be the one in use, so another's binding is left alone.
    if (isSupported() && handle)
        glUseProgramObjectARB(0);
}

// The source texts, name and weight stay, so a later bind() can compile from the sources again.
void GLSLProgram::release()
{
    handle.reset();
    vertexShader.reset();
    fragmentShader.reset();
    samplers.clear();
    uniforms.clear();
    attributes.clear();
}

int32_t GLSLProgram::find(const std::vector<NamedLocation>& list, const std::string& name)
{
    if (!GLEW_ARB_vertex_shader || !GLEW_ARB_fragment_shader)
        return -1;
    // A linear search for the exact name, made anew on each setter call.
    for (const NamedLocation& entry : list)
        if (entry.first == name)
            return entry.second;
    return -1;
}

int32_t GLSLProgram::findSamplerUnit(const std::string& name) const
{
    return find(samplers, name);
}

int32_t GLSLProgram::findUniform(const std::string& name) const
{
    return find(uniforms, name);
}

int32_t GLSLProgram::findAttribute(const std::string& name) const
{
    return find(attributes, name);
}

// The location comes from this program but the value goes to the one in use: with another bound,
// it would land on whatever that one has at the same location.
void GLSLProgram::setUniform1f(const std::string& name, float x)
{
    callAt(findUniform(name), glUniform1fARB, x);
}

void GLSLProgram::setUniform2f(const std::string& name, float x, float y)
{
    callAt(findUniform(name), glUniform2fARB, x, y);
}

void GLSLProgram::setUniform3f(const std::string& name, float x, float y, float z)
{
    callAt(findUniform(name), glUniform3fARB, x, y, z);
}

void GLSLProgram::setUniform4f(const std::string& name, float x, float y, float z, float w)
{
    callAt(findUniform(name), glUniform4fARB, x, y, z, w);
}

// The 1 counts array elements, not floats: v holds one float here, and two, three or four in the
// next setters.
void GLSLProgram::setUniform1fv(const std::string& name, const float* v)
{
    callAt(findUniform(name), glUniform1fvARB, 1, v);
}

void GLSLProgram::setUniform2fv(const std::string& name, const float* v)
{
    callAt(findUniform(name), glUniform2fvARB, 1, v);
}

void GLSLProgram::setUniform3fv(const std::string& name, const float* v)
{
    callAt(findUniform(name), glUniform3fvARB, 1, v);
}

void GLSLProgram::setUniform4fv(const std::string& name, const float* v)
{
    callAt(findUniform(name), glUniform4fvARB, 1, v);
}

// v holds 4 floats here, 9 and 16 in the two below, read column by column unless transpose is set.
void GLSLProgram::setUniformMatrix2fv(const std::string& name, bool transpose, const float* v)
{
    callAt(findUniform(name), glUniformMatrix2fvARB, 1, transpose, v);
}

void GLSLProgram::setUniformMatrix3fv(const std::string& name, bool transpose, const float* v)
{
    callAt(findUniform(name), glUniformMatrix3fvARB, 1, transpose, v);
}

void GLSLProgram::setUniformMatrix4fv(const std::string& name, bool transpose, const float* v)
{
    callAt(findUniform(name), glUniformMatrix4fvARB, 1, transpose, v);
}

// Sets the attribute's current value, which GL uses for every vertex while no array is enabled for
// that attribute.
void GLSLProgram::setVertexAttrib1f(const std::string& name, float x)
{
    callAt(findAttribute(name), glVertexAttrib1fARB, x);
}

void GLSLProgram::setVertexAttrib2f(const std::string& name, float x, float y)
{
    callAt(findAttribute(name), glVertexAttrib2fARB, x, y);
}

void GLSLProgram::setVertexAttrib3f(const std::string& name, float x, float y, float z)
{
    callAt(findAttribute(name), glVertexAttrib3fARB, x, y, z);
}

void GLSLProgram::setVertexAttrib4f(const std::string& name, float x, float y, float z, float w)
{
    callAt(findAttribute(name), glVertexAttrib4fARB, x, y, z, w);
}

void GLSLProgram::setVertexAttrib1fv(const std::string& name, const float* v)
{
    callAt(findAttribute(name), glVertexAttrib1fvARB, v);
}

void GLSLProgram::setVertexAttrib2fv(const std::string& name, const float* v)
{
    callAt(findAttribute(name), glVertexAttrib2fvARB, v);
}

void GLSLProgram::setVertexAttrib3fv(const std::string& name, const float* v)
{
    callAt(findAttribute(name), glVertexAttrib3fvARB, v);
}

void GLSLProgram::setVertexAttrib4fv(const std::string& name, const float* v)
{
    callAt(findAttribute(name), glVertexAttrib4fvARB, v);
}

// GL reads through the pointer when it draws, so client memory must last until then; with an array
// buffer bound it is a byte offset instead. Stride 0 means tightly packed: size 3 of GL_FLOAT
// steps 12 bytes.
void GLSLProgram::setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, bool normalized,
                                         int32_t stride, const void* pointer)
{
    callAt(findAttribute(name), glVertexAttribPointerARB, size, type, normalized, stride, pointer);
}

// The enabled state belongs to the context rather than the program, so it outlives unbind() until
// the array is disabled.
void GLSLProgram::enableVertexAttribArray(const std::string& name)
{
    callAt(findAttribute(name), glEnableVertexAttribArrayARB);
}

void GLSLProgram::disableVertexAttribArray(const std::string& name)
{
    callAt(findAttribute(name), glDisableVertexAttribArrayARB);
}

Core::Ref<GLSLProgram> GLSLProgram::combine(const Core::Ref<GLSLProgram>& a, const Core::Ref<GLSLProgram>& b)
{
    if (!a || !b || !isSupported())
        return nullptr;
    Core::Ref<GLSLProgram> program(new GLSLProgram);
    // A shader object already compiled is shared, and outlives a release of a or b; where there is
    // none, compile() builds it from the copied source.
    program->vertexShader = a->vertexShader;
    program->fragmentShader = b->fragmentShader;
    program->vertexSource = a->vertexSource;
    program->fragmentSource = b->fragmentSource;
    program->compile();
    return program;
}

} // namespace Rend
