// Program weights in a real GL context: each program is timed against a plain textured draw
// when it compiles. A plain program weighs about one, one that loops 20,000 times a pixel
// far more; one too heavy to time whole is stopped early at the largest weight; and the
// measurement leaves the GL state as it found it. The bands are wide: the verdicts do not
// depend on the machine's speed. One run timed slow leaves the weight as it is without it. A
// weight given instead is kept and nothing is timed.
#include "Rend/GLTest.h"
#include "Rend/ProgramText.h"

#include "Rend/programs/GLSLProgram.h"
#include "Rend/programs/ProgramWeight.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using RendTest::GLTest;

// A program reading "Texture" that folds its red `steps` times a pixel, `folds` times a step.
std::string looping(int steps, int folds)
{
    return RendTest::foldingProgramText(steps, folds, {"Texture"});
}

const char* const kPlainSections = "#vertexprogram\n"
                                   "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = gl_Vertex; }\n"
                                   "#fragmentprogram\n";

class ProgramWeights : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!Rend::GLSLProgram::isSupported() || !GLEW_EXT_framebuffer_object)
            GTEST_SKIP() << "no ARB shader objects or frame-buffer objects";
    }
};

struct WeightCase {
    const char* name;
    std::string text;
    double least, most;
};

class WeightOf : public ProgramWeights, public testing::WithParamInterface<WeightCase> {};

TEST_P(WeightOf, FallsInItsBand)
{
    const Core::Ref<Rend::GLSLProgram> program = RendTest::programFromText(GetParam().name, GetParam().text);
    ASSERT_NE(program->getHandle(), 0u);
    EXPECT_GE(program->getWeight(), GetParam().least);
    EXPECT_LE(program->getWeight(), GetParam().most);
}

const WeightCase kWeights[] = {
    {"plainTexture",
     std::string(kPlainSections) + "uniform sampler2D Texture;\n"
                            "void main() { gl_FragColor = texture2D(Texture, gl_TexCoord[0].xy) * gl_Color; }\n",
     1, 2.5},
    {"constantColour", std::string(kPlainSections) + "void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n", 1, 2.5},
    {"twentyThousandLoops", looping(20000, 1), 30, Rend::ProgramWeight::kMaxWeight},
    // Four million folds a pixel: timing it on the whole target would take minutes.
    {"hostileIsCapped", looping(60000, 64), Rend::ProgramWeight::kMaxWeight, Rend::ProgramWeight::kMaxWeight},
};
INSTANTIATE_TEST_SUITE_P(Rend, WeightOf, testing::ValuesIn(kWeights),
                         [](const testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

TEST_F(ProgramWeights, AHeavyProgramWeighsTensOfPlainOnes)
{
    const auto plain = RendTest::programFromText("plain", looping(1, 1));
    const auto heavy = RendTest::programFromText("heavy", looping(20000, 1));
    EXPECT_GT(heavy->getWeight(), 20 * plain->getWeight());
}

TEST_F(ProgramWeights, MeasuringLeavesTheGLStateAsItWas)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE1);
    glViewport(10, 20, 30, 40);
    glEnable(GL_BLEND);

    const auto measured = RendTest::programFromText("measured", looping(100, 1));
    EXPECT_NE(measured->getWeight(), Rend::ProgramWeight::kUnmeasured);

    GLint viewport[4] = {}, active = 0, bound = 0, framebuffer = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_EQ(active, GLint(GL_TEXTURE1));
    EXPECT_EQ(GLuint(framebuffer), renderer().getScreenFramebuffer());
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glError(), 0u);

    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

// A weight given before the program compiles stands for the timing, through a later compile
// too: a hostile program given a small weight keeps it (timed, it would weigh the largest).
// The weight given is clamped to [1, kMaxWeight].
struct GivenWeight {
    const char* name;
    double given, kept;
    friend void PrintTo(const GivenWeight& c, std::ostream* os) { *os << c.name; }
};

class GivenWeightOf : public ProgramWeights, public testing::WithParamInterface<GivenWeight> {};

TEST_P(GivenWeightOf, StandsForTheTimingThroughARecompile)
{
    const auto program = RendTest::programFromText(GetParam().name, looping(60000, 64), GetParam().given);
    ASSERT_NE(program->getHandle(), 0u);
    EXPECT_EQ(program->getWeight(), GetParam().kept);
    program->release();
    program->bind(); // compiles again
    program->unbind();
    ASSERT_NE(program->getHandle(), 0u);
    EXPECT_EQ(program->getWeight(), GetParam().kept);
    EXPECT_EQ(glError(), 0u);
}

const GivenWeight kGivenWeights[] = {
    {"asGiven", 7, 7},
    {"belowOne", 0.25, 1},
    {"pastTheLargest", 1e9, Rend::ProgramWeight::kMaxWeight},
    {"notANumber", std::nan(""), Rend::ProgramWeight::kMaxWeight},
};
INSTANTIATE_TEST_SUITE_P(Rend, GivenWeightOf, testing::ValuesIn(kGivenWeights),
                         [](const testing::TestParamInfo<GivenWeight>& info) { return info.param.name; });

// One run timed slow (a busy moment, or another thread of the process counted in its CPU
// time) leaves the weight as it is without it: a plain program still weighs about one, rather
// than being settled on a few pixels where the draw's own overhead outweighs them. Every run is
// counted as on a machine whose plain pixel takes 100 ns, on which a slow run at the probe
// stops a run from growing while still weighing the probe under the largest weight, or (past
// it) would end the measurement at once; the slow run is that many more seconds.
struct SlowRun {
    const char* name;
    int slowRun;          // the program run counted slow, by its order; -1 for none
    double slowInLargest; // how slow, per pixel, in largest weights of a plain pixel
    friend void PrintTo(const SlowRun& c, std::ostream* os) { *os << c.name; }
};

class SlowRunOf : public ProgramWeights, public testing::WithParamInterface<SlowRun> {
protected:
    void TearDown() override
    {
        Rend::ProgramWeight::setRunTiming({});
        ProgramWeights::TearDown();
    }
};

TEST_P(SlowRunOf, LeavesAPlainProgramWeighingAboutOne)
{
    double scale = 0, plainBest = INFINITY;
    int programRuns = 0;
    Rend::ProgramWeight::setRunTiming([&](bool program, double pixels, double seconds) {
        if (scale == 0)
            scale = std::max(1.0, 100e-9 / (seconds / pixels));
        seconds *= scale;
        if (!program)
            plainBest = std::min(plainBest, seconds / pixels);
        else if (programRuns++ == GetParam().slowRun)
            seconds += pixels * Rend::ProgramWeight::kMaxWeight * plainBest * GetParam().slowInLargest;
        return seconds;
    });
    const auto program = RendTest::programFromText(GetParam().name, std::string(kPlainSections) +
                                                                        "uniform sampler2D Texture;\n"
                                                                        "void main() { gl_FragColor = texture2D(Texture, gl_TexCoord[0].xy); }\n");
    ASSERT_NE(program->getHandle(), 0u);
    EXPECT_GT(programRuns, std::max(GetParam().slowRun, 0)); // the program was timed, past its slow run
    EXPECT_GE(program->getWeight(), 1);
    EXPECT_LE(program->getWeight(), 2.5);
}

const SlowRun kSlowRuns[] = {
    {"none", -1, 0},
    {"theProbe", 0, 0.25},
    {"theFirstAtTheSecondSize", 1, 0.25},
    // So slow that the probe alone would weigh the program past the largest weight.
    {"theProbePastTheLargest", 0, 2},
};
INSTANTIATE_TEST_SUITE_P(Rend, SlowRunOf, testing::ValuesIn(kSlowRuns),
                         [](const testing::TestParamInfo<SlowRun>& info) { return info.param.name; });

} // namespace
