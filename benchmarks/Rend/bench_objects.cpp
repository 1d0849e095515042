// Per-frame costs of the renderer's bindings against the bare GL calls they wrap: binding a
// texture on a unit, binding a GLSL program with its time uniform, and printing one line of
// text through a font's display lists. One shared window; GL work is flushed every frame.
#include "BenchWindow.h"
#include "Core/container/Resource.h"
#include "Rend/fonts/Font.h"
#include "Rend/programs/GLSLProgram.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using BenchWindow::app;
using BenchWindow::smallTexture;

// Binds and unbinds on unit 1 in one iteration, so the figure covers the pair;
// BM_BindTexture_BareGL issues its calls for the same pair.
void BM_BindTexture_Renderer(benchmark::State& state)
{
    Rend::Renderer& renderer = app();
    Core::Ref<Rend::Texture> texture = smallTexture();
    for (auto _ : state) {
        renderer.bindTexture(1, texture);
        renderer.unbindTexture(1);
    }
    // Runs after the timed loop, so the timing covers issuing the calls; finishing here keeps
    // queued GL work from spilling into the next benchmark.
    glFinish();
}

void BM_BindTexture_BareGL(benchmark::State& state)
{
    // The result is dropped: the call makes sure the shared window exists before the first GL
    // call.
    app();
    Core::Ref<Rend::Texture> texture = smallTexture();
    for (auto _ : state) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->getTextureId());
        // Unit 1 is still active, so this select changes no state; it is counted because
        // unbindTexture(1) is handed its unit too.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
    }
    glFinish();
}

// The fragment shader must go on using time: a GLSL compiler may drop an unused uniform, its
// location would then be -1, and glUniform1fARB ignores that location silently.
Core::Ref<Rend::GLSLProgram> timedProgram()
{
    const std::string text = "#vertexprogram\nvoid main() { gl_Position = gl_Vertex; }\n"
                             "#fragmentprogram\nuniform float time;\n"
                             "void main() { gl_FragColor = vec4(fract(time)); }\n";
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("timed");
    resource->setData(text.data(), static_cast<uint32_t>(text.size()));
    Core::Ref<Rend::GLSLProgram> program(new Rend::GLSLProgram);
    program->loadFromResource(resource);
    return program;
}

void BM_BindProgram_Renderer(benchmark::State& state)
{
    Rend::Renderer& renderer = app();
    Core::Ref<Rend::Program> program = timedProgram();
    for (auto _ : state) {
        renderer.bindProgram(program);
        renderer.unbindProgram(program);
    }
    glFinish();
}

void BM_BindProgram_BareGL(benchmark::State& state)
{
    Rend::Renderer& renderer = app();
    Core::Ref<Rend::GLSLProgram> program = timedProgram();
    // Looked up once before the loop, so the bare figure holds no lookup by name.
    const GLint location = glGetUniformLocationARB(program->getHandle(), "time");
    for (auto _ : state) {
        glUseProgramObjectARB(program->getHandle());
        glUniform1fARB(location, static_cast<float>(renderer.getTime()));
        glUseProgramObjectARB(0);
    }
    glFinish();
}

void BM_PrintLine(benchmark::State& state)
{
    app();
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened yields an empty string as well, so one test covers both a
    // missing and an empty font.
    if (bytes.empty()) {
        state.SkipWithError("DejaVuSans.ttf (fonts-dejavu-core) is missing");
        return;
    }
    Core::Ref<Core::Resource> resource(new Core::Resource);
    resource->setName("DejaVuSans.ttf");
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Rend::Font font;
    font.loadFromMemory(resource, 16);
    const std::string line = "The quick brown fox jumps over the lazy dog";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is 480 and top 0, so y grows downwards and the line's y of 240 lies halfway down.
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        font.begin();
        font.print(10, 240, line);
        font.end();
        // Inside the loop, unlike in the bind benchmarks, so drawing the text is timed too.
        glFinish();
    }
    glDepthMask(GL_TRUE);
    // Items are characters: the line has 43, spaces included.
    state.SetItemsProcessed(state.iterations() * int64_t(line.size()));
}

BENCHMARK(BM_BindTexture_Renderer);
BENCHMARK(BM_BindTexture_BareGL);
BENCHMARK(BM_BindProgram_Renderer);
BENCHMARK(BM_BindProgram_BareGL);
BENCHMARK(BM_PrintLine)->Unit(benchmark::kMicrosecond);

} // namespace
