#include "Rend/programs/ProgramWeight.h"

#include "Rend/GlObject.h"
#include "Rend/SoftwareRasteriser.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>
#include <vector>

namespace Rend {

namespace {

constexpr int kTargetSide = 64;   // the off-screen target and the texture the samplers read
constexpr int kLayers = 16;       // full-target quads a run draws, so the draw's own overhead is small
constexpr int kProbeSide = 8;     // the first timed draw of a program, before it is trusted with more
constexpr int kRuns = 5;          // the best of these counts
constexpr int kLookAgainRuns = 2; // more runs at a size before settling on it as too slow to grow
constexpr double kLongestRunSec = 0.05;
constexpr int kMaxUnits = 16;     // texture units given to the program's samplers

ProgramWeight::RunTiming& runTiming()
{
    static ProgramWeight::RunTiming timing;
    return timing;
}

double fullPixels()
{
    return double(kTargetSide) * kTargetSide * kLayers;
}

// The GL state the measurement changes, saved on construction and put back on destruction:
// the attributes, both matrices, the bound frame buffer and program, and the 2D texture on
// each unit it uses.
class SavedState {
public:
    explicit SavedState(int units) : units_(units)
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer_);
        program_ = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
        for (int u = 0; u < units_; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[size_t(u)]);
        }
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    ~SavedState()
    {
        // First: the attributes hold the draw buffer of this frame buffer, which the
        // measurement's own (deleted by now) may not have taken.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(framebuffer_));
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        for (int u = 0; u < units_; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glBindTexture(GL_TEXTURE_2D, GLuint(textures_[size_t(u)]));
        }
        glActiveTexture(GLenum(activeUnit_));
        glUseProgramObjectARB(program_);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    int units_;
    GLint framebuffer_ = 0;
    GLhandleARB program_ = 0;
    GLint activeUnit_ = GL_TEXTURE0;
    std::array<GLint, kMaxUnits> textures_ = {};
};

// The target, the texture the samplers read, and the timed draws.
class Bench {
public:
    Bench() : framebuffer_(makeGlFramebuffer()), target_(makeGlTexture()), source_(makeGlTexture())
    {
        glActiveTexture(GL_TEXTURE0);
        std::vector<unsigned char> texels(size_t(kTargetSide) * kTargetSide * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<unsigned char>(i * 7 % 251); // varied, so nothing samples a constant
        glBindTexture(GL_TEXTURE_2D, source_.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSide, kTargetSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, target_.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSide, kTargetSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_.get());
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target_.get(), 0);
        ready_ = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;

        for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE,
                           GL_LIGHTING, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
            glDisable(cap);
        glColor4f(1, 1, 1, 1);
        software_ = drawsInSoftware();
    }

    bool ready() const { return ready_; }

    // The plain draw: the texture on unit 0 through fixed-function texturing.
    void usePlain()
    {
        program_ = false;
        glUseProgramObjectARB(0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source_.get());
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    // The program, with the texture on units 0 to units - 1.
    void useProgram(uint32_t programHandle, int units)
    {
        program_ = true;
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        for (int u = 0; u < units; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glBindTexture(GL_TEXTURE_2D, source_.get());
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgramObjectARB(programHandle);
    }

    // Draws once untimed (the driver builds its code for the state on a first draw), on a
    // single pixel so that a heavy program costs little.
    void warmUp() const { timed(1, 1); }

    // Seconds per pixel of the fastest of `runs` runs over about `pixels` pixels (at most
    // fullPixels): whole-target layers, or one square of at least kProbeSide.
    double perPixel(double pixels, int runs) const
    {
        const double layerPixels = double(kTargetSide) * kTargetSide;
        const int side = pixels >= layerPixels ? kTargetSide : std::max(kProbeSide, int(std::sqrt(pixels)));
        const int layers = pixels >= layerPixels ? std::clamp(int(pixels / layerPixels), 1, kLayers) : 1;
        const double drawn = double(side) * side * layers;
        double best = INFINITY;
        for (int i = 0; i < runs; ++i) {
            double seconds = timed(side, layers);
            if (runTiming())
                seconds = runTiming()(program_, drawn, seconds);
            best = std::min(best, seconds);
        }
        return best / drawn;
    }

private:
    double timed(int side, int layers) const
    {
        glViewport(0, 0, side, side);
        glFinish();
        const double start = nowSec();
        glBegin(GL_QUADS);
        for (int i = 0; i < layers; ++i) {
            glTexCoord2f(0, 0);
            glVertex2f(-1, -1);
            glTexCoord2f(1, 0);
            glVertex2f(1, -1);
            glTexCoord2f(1, 1);
            glVertex2f(1, 1);
            glTexCoord2f(0, 1);
            glVertex2f(-1, 1);
        }
        glEnd();
        glFinish();
        return nowSec() - start;
    }

    // A software rasteriser draws on this process's threads: their CPU time is the draw's
    // work, and stays so while other processes take the cores. A GPU's work shows only in the
    // wall time.
    double nowSec() const
    {
        if (software_) {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    GlFramebuffer framebuffer_;
    GlTexture target_;
    GlTexture source_;
    bool ready_ = false;
    bool software_ = false; // Mesa's software rasterisers
    bool program_ = false;  // the program is in use, rather than the plain draw
};

} // namespace

double ProgramWeight::measure(uint32_t programHandle, int samplerCount)
{
    if (!programHandle || !GLEW_EXT_framebuffer_object || !GLEW_ARB_shader_objects)
        return kUnmeasured;
    GLint unitsOffered = 1;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS_ARB, &unitsOffered);
    const int units = std::clamp(samplerCount, 1, std::clamp(int(unitsOffered), 1, kMaxUnits));
    const SavedState saved(units);
    Bench bench;
    if (!bench.ready())
        return kUnmeasured;

    bench.usePlain();
    bench.warmUp();
    double plainSec = bench.perPixel(fullPixels(), kRuns);
    if (!(plainSec > 0))
        return kUnmeasured;
    bench.useProgram(programHandle, units);
    bench.warmUp();

    // A few pixels first: a program already past the largest weight on them is not drawn
    // again, once a second look agrees (one slow run would refuse a whole show's frames).
    double pixels = double(kProbeSide) * kProbeSide;
    double programSec = bench.perPixel(pixels, 1);
    if (!(programSec < kMaxWeight * plainSec))
        programSec = std::min(programSec, bench.perPixel(pixels, kLookAgainRuns));
    if (!(programSec < kMaxWeight * plainSec))
        return kMaxWeight;
    // Then on more pixels, as many as the best time per pixel so far says one run may take
    // (that time falls as the draw's own overhead spreads), up to the whole target the plain
    // draw covers. A single run can come out slow (a busy moment, or another thread of this
    // process counted in its CPU time): before settling on a size as too slow to grow from,
    // it is timed a few more times. Settling on a few pixels because of one slow run would
    // leave every later run there, where the draw's overhead outweighs its pixels.
    bool lookedAgain = false;
    for (;;) {
        const double next = std::min(fullPixels(), kLongestRunSec / programSec);
        if (next >= 2 * pixels) {
            pixels = next;
            programSec = std::min(programSec, bench.perPixel(pixels, 1));
            lookedAgain = false;
        } else if (!lookedAgain && pixels < fullPixels()) {
            programSec = std::min(programSec, bench.perPixel(pixels, kLookAgainRuns));
            lookedAgain = true;
        } else {
            break;
        }
    }
    // The plain and the program runs take turns, so that both see the machine as busy.
    for (int i = 1; i < kRuns; ++i) {
        bench.usePlain();
        plainSec = std::min(plainSec, bench.perPixel(fullPixels(), 1));
        bench.useProgram(programHandle, units);
        programSec = std::min(programSec, bench.perPixel(pixels, 1));
    }
    return std::clamp(programSec / plainSec, 1.0, kMaxWeight);
}

void ProgramWeight::setRunTiming(RunTiming timing)
{
    runTiming() = std::move(timing);
}

} // namespace Rend
