// GLSLProgram: a vertex and a fragment shader linked through the ARB shader-object
// interface. Loads its two sections from a GLSL resource (own source, or the shader object of
// a program loaded before), compiles, and keeps the active samplers (each given its own
// texture unit), uniforms and attributes by name. Without GL_ARB_shader_objects,
// GL_ARB_vertex_shader and GL_ARB_fragment_shader it stays empty and does nothing.
#pragma once

#include "Rend/programs/Program.h"

#include <string>
#include <utility>
#include <vector>

namespace Rend {

class GLSLProgram : public Program {
public:
    ~GLSLProgram() override { release(); }

    void bind() override;
    void unbind() override;
    // Throws std::runtime_error with "GLSL LOG:\n" and the driver's logs when a shader does
    // not compile or the program does not link or validate (once its samplers have units).
    // A program that links is timed for its weight (ProgramWeight), unless it was given one.
    void compile() override;
    void release() override; // shader objects go with the last program that holds them
    // Throws std::runtime_error for a malformed text and for a reference to a program that
    // is not in the renderer's list.
    void loadFromResource(const Core::Ref<Core::Resource>& resource) override;

    // -1 when the name is unknown or shaders are not supported.
    int32_t findSamplerUnit(const std::string& name) const;
    int32_t findUniform(const std::string& name) const;
    int32_t findAttribute(const std::string& name) const;

    // Act on the program in use (bind first); unknown names are ignored.
    void setUniform1f(const std::string& name, float x);
    void setUniform2f(const std::string& name, float x, float y);
    void setUniform3f(const std::string& name, float x, float y, float z);
    void setUniform4f(const std::string& name, float x, float y, float z, float w);
    void setUniform1fv(const std::string& name, const float* values);
    void setUniform2fv(const std::string& name, const float* values);
    void setUniform3fv(const std::string& name, const float* values);
    void setUniform4fv(const std::string& name, const float* values);
    void setUniformMatrix2fv(const std::string& name, bool transpose, const float* values);
    void setUniformMatrix3fv(const std::string& name, bool transpose, const float* values);
    void setUniformMatrix4fv(const std::string& name, bool transpose, const float* values);
    void setVertexAttrib1f(const std::string& name, float x);
    void setVertexAttrib2f(const std::string& name, float x, float y);
    void setVertexAttrib3f(const std::string& name, float x, float y, float z);
    void setVertexAttrib4f(const std::string& name, float x, float y, float z, float w);
    void setVertexAttrib1fv(const std::string& name, const float* values);
    void setVertexAttrib2fv(const std::string& name, const float* values);
    void setVertexAttrib3fv(const std::string& name, const float* values);
    void setVertexAttrib4fv(const std::string& name, const float* values);
    void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, bool normalized,
                                int32_t stride, const void* pointer);
    void enableVertexAttribArray(const std::string& name);
    void disableVertexAttribArray(const std::string& name);

    uint32_t getVertexShader() const;   // 0 when none
    uint32_t getFragmentShader() const;
    void setVertexSource(const std::string& source) { vertexSource = source; }
    const std::string& getVertexSource() const { return vertexSource; }
    void setFragmentSource(const std::string& source) { fragmentSource = source; }
    const std::string& getFragmentSource() const { return fragmentSource; }

    // A new compiled program with a's vertex shader and b's fragment shader; null when either
    // is null or shaders are not supported.
    static Core::Ref<GLSLProgram> combine(const Core::Ref<GLSLProgram>& a, const Core::Ref<GLSLProgram>& b);

    static bool isSupported(); // the three shader-object extensions are offered

private:
    // A shader object shared by every program that uses it (a section may refer to another
    // program's); deleted with its last holder.
    struct Shader : Core::Countable {
        GlShaderObject object;
    };
    using NamedLocation = std::pair<std::string, int32_t>;

    static Core::Ref<Shader> compileShader(uint32_t type, const std::string& source);
    static int32_t find(const std::vector<NamedLocation>& list, const std::string& name);
    void readActiveUniforms(uint32_t program);   // gives each sampler its unit
    void readActiveAttributes(uint32_t program);
    // Throws the "GLSL LOG:" report of the driver's logs of the three objects.
    [[noreturn]] void throwLog(uint32_t program, uint32_t vertex, uint32_t fragment) const;

    Core::Ref<Shader> vertexShader;
    Core::Ref<Shader> fragmentShader;
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<NamedLocation> samplers;   // name, texture unit
    std::vector<NamedLocation> uniforms;   // name, location (float, vector, bool and matrix types)
    std::vector<NamedLocation> attributes; // name, location
};

} // namespace Rend
