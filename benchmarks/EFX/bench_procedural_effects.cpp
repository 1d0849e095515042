// The procedural effects at the sample show's settings, in one 1024 x 768 window (llvmpipe
// under a virtual X server in CI):
//   Init/<effect>:          init alone (CPU; init makes no GL call);
//   InitAtLimits/<effect>:  init at the largest sizes the limits let through;
//   FrameAtLimits/<effect>: update, render and glFinish of a frame at those sizes, in a
//                           two-pass drawing mode, with every planned element alive (each
//                           must stay within 1 s of init and 500 ms a frame);
//   TunnelUpdate:           the 64 x 64 tunnel's update alone;
//   DeformerUpdate:         the update of a 60 s deformer at its defaults, all 960
//                           deformations active;
//   Discarded/<effect>:     update and render with rasterisation discarded (glFinish), beside
//   DiscardedPeer/<effect>: the same vertices sent in immediate mode from an array with the
//                           same texture, blending and line state, the floor of any
//                           immediate-mode drawing of them;
//                           the effect's run reports xPeer, its time over the peer's;
//   Frame/<effect>:         update, render and glFinish of a whole frame, reporting xQuad,
//                           its time over BareQuad's (one textured quad over the window);
//   TunnelGrid:             the tunnel's drawing without the tunnel: a flat grid over the
//                           window of as many vertices (rows x cols, 12-float records from
//                           client arrays, one indexed GL_QUADS call, its (rows - 1) x (cols - 1)
//                           quads against the tube's (rows - 1) x cols), with the same texture,
//                           drawing mode and depth test; reports xQuad;
//   TunnelDraw:             the tunnel's render alone, of a tube updated once, reporting
//                           xGrid, its time over TunnelGrid's, and xQuad (Frame/tunnel also
//                           reports xGrid).
// Heap allocations per frame are counted through a replaced operator new.
#include "AllocationCounter.h"
#include "EffectBenchWindow.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Math/Random.h"
#include "Rend/Renderer.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"
#include "Rend/TexturedQuad.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds effects by name from a table of settings, times them under the benchmark library's loop
// and relates the times of different runs to each other. One window and one set of pictures serve
// the whole process; they are made when the first benchmark body asks for them. A baseline run
// leaves its seconds per frame in namespace-level storage, and later runs divide their own time by
// it, so the order of registration is part of the measurement. An effect is made, then
// initialised, then updated, then rendered; the peers are built from the state which those calls
// leave behind.
constexpr int kWidth = 1024, kHeight = 768;

// A picture of that size in the texture library.
void addPicture(const char* name, int width, int height)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->create(width, height, Img::RGBA);
    image->setName(name);
    // Opaque alpha on top, x ^ y in bits 8 to 15 and x in the low byte. Both are masked to a byte,
    // so pictures wider than 256 repeat the pattern instead of spilling into the other channels: x
    // = 300, y = 1 gives 0xff002d2c.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, 0xff000000u | uint32_t((x ^ y) & 0xff) << 8 | uint32_t(x & 0xff));
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setImage(image);
    Rend::TextureLibrary::instance().addTexture(texture);
}

// The window and the picture every effect draws ("picture", 256 x 256), kept for the run;
// the bitmap explosion's pictures beside it (64 x 64 as in the show, 512 x 512, the largest
// it takes, and the tallest of those, whose particles cover the most of the view).
struct Stage {
    // As a member, the window is constructed before the constructor's body runs, so it is open by
    // the time the pictures are added.
    EffectBenchWindow window{kWidth, kHeight};

    Stage()
    {
        Core::Ref<Img::Image2D> image(new Img::Image2D);
        image->create(256, 256, Img::RGBA);
        image->setName("picture");
        // x stays below 256 here, so unlike in addPicture it needs no mask to fit its byte.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image->setPixel(x, y, 0xff000000u | uint32_t((x ^ y) & 0xff) << 8 | uint32_t(x));
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(image);
        Rend::TextureLibrary::instance().addTexture(texture);
        addPicture("small picture", 64, 64);
        addPicture("large picture", 512, 512);
        // The cast drops the fraction, so the square never holds more pixels than the limit: a
        // limit of 1000 would give a side of 31, that is 961 pixels.
        const int largestSide = int(std::sqrt(double(EFX::kMaxExplosionPixels)));
        addPicture("largest picture", largestSide, largestSide);
        // A picture w wide and w * ratio high has w * w * ratio pixels, so w is the root of pixels
        // over ratio. With 1024 pixels and a ratio of 4 that would be 16 x 64.
        const long long tallestWidth =
            std::llround(std::sqrt(double(EFX::kMaxExplosionPixels / EFX::kMaxExplosionHeightPerWidth)));
        addPicture("tallest picture", int(tallestWidth), int(tallestWidth * EFX::kMaxExplosionHeightPerWidth));
    }
};

// The static is made on the first call, not at program start. Registration runs before main and
// must not open a window, so each benchmark calls this itself, ahead of its timed loop.
Stage& stage()
{
    static std::unique_ptr<Stage> made = std::make_unique<Stage>();
    return *made;
}

// V is the variable's class and has to be named by the caller; T follows from the value. The
// result of the cast is dereferenced at once, so the key must name a variable of type V on this
// node.
template <class V, class T>
void set(EFX::Node& node, const char* key, const T& value)
{
    Core::refCast<V>(node.findVariable(key))->setValue(value);
}

void setMode(EFX::Node& node, const char* mode)
{
    Core::refCast<Core::EnumVariable>(node.findVariable("DrawMode"))->setValueByName(mode);
}

// One effect as the sample show sets it up, and the time a frame is drawn at.
struct Subject {
    // Makes a new effect on each call, with its variables set but init not yet called, so
    // benchmarks share no effect state. The flag picks the oversized settings over the show's.
    std::function<Core::Ref<EFX::Effect>(bool atLimits)> make;
    // Lies inside the time interval that the subject's make function sets; move both together.
    float timeSec;
};

// Takes a newly allocated effect and holds it in a reference from the start, so callers can pass a
// bare new expression. The texture set here is a default: the bitmap subjects replace it
// afterwards.
Core::Ref<EFX::Effect> withPicture(EFX::Effect* effect, float start, float end)
{
    Core::Ref<EFX::Effect> ref(effect);
    ref->setTimeInterval(EFX::TimeInterval(start, end));
    set<Core::StringVariable>(*ref, "Texture", std::string("picture"));
    return ref;
}

// Built once, on the first call, and constant from then on. Benchmarks look subjects up with at(),
// which throws for a name that is not a key.
const std::map<std::string, Subject>& subjects()
{
    static const std::map<std::string, Subject> all = {
        {"diffusion", {[](bool atLimits) {
             auto e = withPicture(new EFX::DiffusionEffect, 6, 14);
             // The request of 1 << 20 (1048576) is meant to overshoot: the size that really runs
             // is whatever the effect's limit lets through, so this line need not follow a change
             // of that limit.
             set<Core::IntegerVariable>(*e, "Resolution", atLimits ? 1 << 20 : 16);
             Core::refCast<Core::EnumVariable>(e->findVariable("Type"))->setValueByName("spiral center");
             return e;
         }, 9}},
        {"rays", {[](bool atLimits) {
             auto e = withPicture(new EFX::CreationRaysEffect, 12, 19);
             // The drawing mode and the line size of 5 below are repeated by hand in the rays
             // branch of peerOf. Change them in both places, or the peer no longer draws with the
             // same state.
             setMode(*e, "additive");
             set<Core::FloatVariable>(*e, "Frequency", atLimits ? 1e9f : 16.0f);
             // Ten seconds outlasts the 7 s interval, so a ray that has begun by the frame at 15 s
             // has not yet ended: one begun at 12 s runs to 22 s.
             set<Core::FloatVariable>(*e, "Duration", atLimits ? 10.0f : 1.0f);
             set<Core::FloatVariable>(*e, "Size", 0.35f);
             set<Core::FloatVariable>(*e, "LineSize", 5.0f);
             set<Core::FloatVariable>(*e, "Randomness", 0.2f);
             return e;
         }, 15}},
        {"quads", {[](bool atLimits) {
             auto e = withPicture(new EFX::CreationQuadsEffect, 14, 19);
             set<Core::FloatVariable>(*e, "Frequency", atLimits ? 1e9f : 8.0f);
             // As with the rays, 10 s is longer than the interval, here 5 s, so a quad begun by
             // the frame at 16 s is still alive in it.
             set<Core::FloatVariable>(*e, "Duration", atLimits ? 10.0f : 1.2f);
             set<Core::FloatVariable>(*e, "Size", 0.15f);
             return e;
         }, 16}},
        {"knife", {[](bool atLimits) {
             auto e = withPicture(new EFX::KnifeExplosionEffect, 23, 28);
             set<Core::IntegerVariable>(*e, "Knives", atLimits ? 1 << 20 : 8);
             return e;
         }, 24}},
        {"blocks", {[](bool atLimits) {
             auto e = withPicture(new EFX::BlocksEffect, 20.5f, 24);
             set<Core::IntegerVariable>(*e, "Rows", atLimits ? 1 << 20 : 16);
             set<Core::IntegerVariable>(*e, "Cols", atLimits ? 1 << 20 : 16);
             // peerOf holds its own copy of this closure to place the blocks, so the two values
             // must stay equal.
             set<Core::FloatVariable>(*e, "Closure", 0.3f);
             return e;
         }, 21}},
        {"distort", {[](bool atLimits) {
             auto e = withPicture(new EFX::DistortEffect, 18, 21);
             set<Core::IntegerVariable>(*e, "Rows", atLimits ? 1 << 20 : 32);
             set<Core::IntegerVariable>(*e, "Cols", atLimits ? 1 << 20 : 24);
             set<Core::FloatVariable>(*e, "Distort", 0.03f);
             if (atLimits)
                 set<Core::FloatVariable>(*e, "Frequency", -1.0f); // re-jittered every frame
             return e;
         }, 19}},
        {"bitmap", {[](bool atLimits) {
             auto e = withPicture(new EFX::BitmapExplosionEffect, 22, 28);
             // Replaces the texture given by withPicture: the picture that bursts is the small or
             // the largest one, while the 256 x 256 picture becomes the image drawn on each
             // particle.
             set<Core::StringVariable>(*e, "Texture", std::string(atLimits ? "largest picture" : "small picture"));
             set<Core::StringVariable>(*e, "Particle", std::string("picture"));
             set<Core::FloatVariable>(*e, "Scale", 0.8f);
             set<Core::FloatVariable>(*e, "Explode", 0.4f);
             return e;
         }, 23.5f}},
        {"bitmapTall", {[](bool) {
             // The flag is ignored, so Init and InitAtLimits build the same effect from this
             // subject. Its picture is already at the limit for height.
             auto e = withPicture(new EFX::BitmapExplosionEffect, 22, 28);
             set<Core::StringVariable>(*e, "Texture", std::string("tallest picture"));
             set<Core::StringVariable>(*e, "Particle", std::string("picture"));
             set<Core::FloatVariable>(*e, "Scale", 0.8f);
             set<Core::FloatVariable>(*e, "Explode", 0.4f);
             return e;
         }, 23.5f}},
        {"bitmap512", {[](bool) {
             // Ignores the flag as well, and leaves Scale and Explode at the effect's defaults,
             // unlike the other two bitmap subjects.
             auto e = withPicture(new EFX::BitmapExplosionEffect, 22, 28);
             set<Core::StringVariable>(*e, "Texture", std::string("large picture"));
             set<Core::StringVariable>(*e, "Particle", std::string("picture"));
             return e;
         }, 23.5f}},
        {"deformer", {[](bool atLimits) {
             auto e = withPicture(new EFX::DeformerEffect, 26, 29.75f);
             Core::refCast<Core::EnumVariable>(e->findVariable("Operator"))->setValueByName("twirl");
             // At the limits: 8 x 8 rectangles, so that both the deformations and the offsets are full.
             set<Core::FloatVariable>(*e, "Radius", atLimits ? 3.5f / float(EFX::kMaxDeformerGridSize) : 0.35f);
             set<Core::FloatVariable>(*e, "Duration", atLimits ? 4.0f : 1.5f);
             set<Core::IntegerVariable>(*e, "Rows", atLimits ? 1 << 20 : 24);
             set<Core::IntegerVariable>(*e, "Cols", atLimits ? 1 << 20 : 32);
             set<Core::FloatVariable>(*e, "Segments", atLimits ? 1e9f : 16.0f);
             return e;
         }, 27}},
        {"tentacle", {[](bool atLimits) {
             auto e = withPicture(new EFX::TentacleEffect, 26, 29.75f);
             set<Core::FloatVariable>(*e, "Length", 480.0f);
             set<Core::FloatVariable>(*e, "Start Size", 44.0f);
             set<Core::FloatVariable>(*e, "End Size", 12.0f);
             set<Core::IntegerVariable>(*e, "Num. Joints", atLimits ? 1 << 20 : 12);
             set<Core::IntegerVariable>(*e, "Num. Iterations", atLimits ? 1 << 30 : 10);
             set<Core::FloatVariable>(*e, "Max. Change", 0.01f);
             set<Core::Vector2Variable>(*e, "Effector", Math::Vector2(400, 100));
             return e;
         }, 27.5f}},
        {"brush", {[](bool atLimits) {
             auto e = withPicture(new EFX::SplineBrushEffect, 27, 29.75f);
             set<Core::StringVariable>(*e, "Brush", std::string("small picture"));
             set<Core::FloatVariable>(*e, "BrushSize", 24.0f);
             // Twice the stamp limit, so that the limit and not this setting decides how many
             // stamps are drawn.
             set<Core::FloatVariable>(*e, "Segments", atLimits ? float(2 * EFX::kMaxBrushStamps) : 16.0f);
             return e;
         }, 28}},
        {"brush10s", {[](bool) {
             // Sets no brush size or segments, so the defaults apply, and is drawn 10 s after the
             // start of its interval instead of 1 s as for the plain brush.
             auto e = withPicture(new EFX::SplineBrushEffect, 0, 20);
             set<Core::StringVariable>(*e, "Brush", std::string("small picture"));
             return e;
         }, 10}},
        {"tunnel", {[](bool atLimits) {
             auto e = withPicture(new EFX::TunnelEffect, 0.5f, 8);
             set<Core::IntegerVariable>(*e, "Rows", atLimits ? 1 << 20 : 64);
             set<Core::IntegerVariable>(*e, "Cols", atLimits ? 1 << 20 : 64);
             return e;
         }, 4}},
    };
    return all;
}

// The effect is made outside the loop and initialised again in each iteration, so init has to cope
// with an effect that already holds a plan. The random state is set once: the first iteration is
// the same in each run, while later ones go on from wherever the generator stands.
void BM_Init(benchmark::State& state, const std::string& name, bool atLimits)
{
    stage(); // the texture library holds the picture
    Core::Ref<EFX::Effect> effect = subjects().at(name).make(atLimits);
    Math::setRandomState(1);
    for (auto _ : state) {
        effect->init();
        // Makes the compiler treat memory as read here, so it cannot drop writes of init whose
        // results this loop never uses.
        benchmark::ClobberMemory();
    }
}

// Initialisation stays outside the loop because InitAtLimits times it. There are no warm-up
// frames, unlike in timeFrames, so first-use costs such as texture upload count towards the few
// frames measured.
void BM_FrameAtLimits(benchmark::State& state, const std::string& name)
{
    Stage& s = stage();
    const Subject& subject = subjects().at(name);
    Core::Ref<EFX::Effect> effect = subject.make(true);
    setMode(*effect, "screen"); // two passes where the effect draws in passes
    Math::setRandomState(1);
    effect->init();
    for (auto _ : state) {
        s.window.resetStatistics(); // a frame of its own: the draw tally starts again
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect->update(subject.timeSec);
        effect->render(&s.window, subject.timeSec);
        // GL calls may return before their work is done; waiting here keeps the drawing of a frame
        // within the iteration that asked for it.
        glFinish();
    }
}

void BM_TunnelUpdate(benchmark::State& state)
{
    stage();
    Core::Ref<EFX::Effect> tunnel = subjects().at("tunnel").make(false);
    tunnel->init();
    // Time advances by 0.01 s per iteration, so update works on a moving tunnel and not on one
    // repeated moment. It is not wrapped: after about 700 iterations it passes the interval's end
    // at 8 s, and update is still called.
    float timeSec = 1;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        tunnel->update(timeSec);
        timeSec += 0.01f;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
}

void BM_DeformerUpdate(benchmark::State& state)
{
    stage();
    // Made directly and not through subjects(), since it needs the 60 s interval and the effect's
    // own defaults in place of the show's settings.
    Core::Ref<EFX::Effect> deformer = withPicture(new EFX::DeformerEffect, 200, 260);
    deformer->init();
    const size_t before = Bench::allocationCount();
    for (auto _ : state)
        deformer->update(259.9f); // every deformation lasts t0 - 60 >= 140 s: all active
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
    state.counters["deformations"] = double(static_cast<EFX::DeformerEffect&>(*deformer).getDeformations().size());
}

// The vertices an effect sends, in immediate-mode batches.
struct PeerVertex {
    float color[4], texCoord[2], position[3];
};
// An effect's geometry, flattened into arrays before any timing, so that draw() only replays it.
// The batches cut the vertex array into consecutive runs, and their counts add up to its size: a
// shard of 5 vertices makes a polygon batch over vertices 0 to 4 and a line loop over 5 to 9.
struct Peer {
    std::vector<PeerVertex> vertices;
    std::vector<std::pair<GLenum, size_t>> batches; // mode and vertex count, in order
    float lineWidth = 0; // > 0: smooth lines of that width, as the effect draws them
    bool colorPerVertex = false; // otherwise each batch's first vertex gives the colour
    GLenum blendSource = GL_ONE, blendDestination = GL_ONE_MINUS_SRC_ALPHA; // "src over"
    // draw() calls this with the projection matrix selected. The views multiply onto the current
    // matrices without loading the identity first, so they count on identity matrices when draw()
    // starts. A view may leave the model-view matrix selected.
    void (*view)() = unitSquareView; // the effect's projection and model-view

    static void unitSquareView() { glOrtho(0, 1, 1, 0, -1, 1); }
    // Near 1 and far 10 make z from -1 to -10 visible, and the vertices bring that depth
    // themselves. The shift by a half moves the shards' origin to the middle of the unit square,
    // where y points down.
    static void knifeView()
    {
        glOrtho(0, 1, 1, 0, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.5f, 0.5f, 0);
    }
    // A fixed 640 x 480 coordinate space, whatever the window's size; both are 4:3, so squares
    // stay square.
    static void screenView() { glOrtho(0, 640, 480, 0, -1, 1); }
    static void explosionView()
    {
        glOrtho(0, 1, 1, 0, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.5f, 0.5f, 0);
    }
    // The eye sits at the origin and looks along +z. The aspect of 4:3 equals the window's 1024 /
    // 768.
    static void tunnelView()
    {
        gluPerspective(45, 4.0 / 3.0, 0.1, 110);
        glMatrixMode(GL_MODELVIEW);
        gluLookAt(0, 0, 0, 0, 0, 1, 0, 1, 0);
    }

    void begin(GLenum mode) { batches.push_back({mode, 0}); }
    // Counts the vertex into the latest batch, so begin() must have been called before; there is
    // no batch to count into otherwise.
    void add(const Math::Vector4& c, const Math::Vector2& t, const Math::Vector3& p)
    {
        vertices.push_back({{c.x, c.y, c.z, c.w}, {t.x, t.y}, {p.x, p.y, p.z}});
        ++batches.back().second;
    }
    // Sends the batches in order and then puts back the matrices, blending and line state it
    // changed, so successive frames start alike. The texture is the caller's job: it has to be
    // bound before this call.
    void draw() const
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        view();
        glEnable(GL_BLEND);
        glBlendFunc(blendSource, blendDestination);
        if (lineWidth > 0) {
            glEnable(GL_LINE_SMOOTH);
            glLineWidth(lineWidth);
        }
        size_t next = 0;
        for (const auto& [mode, count] : batches) {
            // The count is tested because a batch can be empty, for example when no ray is alive
            // at the time; vertices[next] could then lie past the end of the array.
            if (!colorPerVertex && count)
                glColor4fv(vertices[next].color);
            glBegin(mode);
            for (size_t i = 0; i < count; ++i, ++next) {
                const PeerVertex& v = vertices[next];
                if (colorPerVertex)
                    glColor4fv(v.color);
                // glVertex emits a vertex with the colour and texture coordinate current at that
                // moment, so the position has to be sent last.
                glTexCoord2fv(v.texCoord);
                glVertex3fv(v.position);
            }
            glEnd();
        }
        if (lineWidth > 0) {
            glDisable(GL_LINE_SMOOTH);
            glLineWidth(1);
        }
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
};

// Chooses by the effect's run-time type and copies the geometry it holds for time t. The effect
// must have been initialised, updated and rendered at t before. A type with no branch here gives
// an empty peer, which draws nothing. Constants that the effects do not hand out, such as line
// widths and the closure, are written into the branches.
Peer peerOf(EFX::Effect& effect, float t)
{
    Peer peer;
    const Math::Vector4 white(1, 1, 1, 1);
    if (auto* d = dynamic_cast<EFX::DiffusionEffect*>(&effect)) {
        const int r = d->getResolution();
        peer.begin(GL_QUADS);
        // Walks each cell's corners around its edge, so the quads do not cross themselves. Indices
        // run from 0 to r inclusive, one more than there are cells; a resolution of 16 gives 256
        // quads, or 1024 vertices.
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j)
                for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
                    peer.add(white, d->getTexCoord(i + di, j + dj),
                             Math::Vector3(float(i + di) / float(r), float(j + dj) / float(r), 0));
    } else if (auto* rays = dynamic_cast<EFX::CreationRaysEffect*>(&effect)) {
        peer.lineWidth = 5;
        peer.blendSource = GL_SRC_ALPHA; // "additive"
        peer.blendDestination = GL_ONE;
        peer.begin(GL_LINES);
        // Both ends of a ray's life count as alive. With the show's duration of 1 s and t = 15,
        // rays begun from 14 s to 15 s are sent.
        for (const auto& ray : rays->getRays())
            if (ray.time <= t && t <= ray.time + ray.duration) {
                peer.add(white, ray.texCoords[0], Math::Vector3(ray.start.x, ray.start.y, 0));
                peer.add(white, ray.texCoords[1], Math::Vector3(ray.end.x, ray.end.y, 0));
            }
    } else if (auto* quads = dynamic_cast<EFX::CreationQuadsEffect*>(&effect)) {
        peer.begin(GL_QUADS);
        for (const auto& quad : quads->getQuads())
            if (quad.time <= t && t <= quad.time + quad.duration)
                for (int i = 0; i < 4; ++i) {
                    const Math::Vector2 p = quad.start + quad.corners[i];
                    peer.add(white, quad.texCoords[i], Math::Vector3(p.x, p.y, 0));
                }
    } else if (auto* knife = dynamic_cast<EFX::KnifeExplosionEffect*>(&effect)) {
        peer.lineWidth = 2; // the default outline
        peer.view = Peer::knifeView;
        // Each shard goes out twice, first filled and then as an outline over the same vertices,
        // which makes two batches per shard.
        for (const auto& shard : knife->getShards())
            for (GLenum mode : {GL_POLYGON, GL_LINE_LOOP}) {
                peer.begin(mode);
                for (const auto& v : shard.vertices)
                    peer.add(white, v.texCoord, v.position);
            }
    } else if (auto* blocks = dynamic_cast<EFX::BlocksEffect*>(&effect)) {
        peer.lineWidth = 2; // the default outline
        const float closure = 0.3f;
        for (const auto& block : blocks->getBlocks()) {
            Math::Vector2 away = block.centre - Math::Vector2(0.5f, 0.5f);
            away.normalize();
            const Math::Vector2 centre = block.centre + away * (block.distance * closure);
            // Block angles are in degrees; the factor is pi / 180. An angle of 90 at closure 0.3
            // turns the block by 27 degrees, about 0.471 radians.
            const float turn = block.angle * closure * 0.017453292f;
            const float c = std::cos(turn), sn = std::sin(turn);
            for (GLenum mode : {GL_QUADS, GL_LINE_LOOP}) {
                peer.begin(mode);
                for (const auto& corner : block.corners) {
                    const Math::Vector2 r = corner - block.centre;
                    // The block turns about its own centre and is then placed at the moved one.
                    // The texture coordinate is the corner's original position, so each block
                    // carries its piece of the picture along.
                    peer.add(white, corner,
                             Math::Vector3(centre.x + c * r.x - sn * r.y, centre.y + sn * r.x + c * r.y, 0));
                }
            }
        }
    } else if (auto* distort = dynamic_cast<EFX::DistortEffect*>(&effect)) {
        // A row has one more point than it has cells, hence the stride. With 24 columns the stride
        // is 25, and the cell at row 1, column 2 uses points 27, 52, 53 and 28.
        const int cols = distort->getCols(), stride = cols + 1;
        peer.begin(GL_QUADS);
        for (int r = 0; r < distort->getRows(); ++r)
            for (int c = 0; c < cols; ++c)
                for (int i : {r * stride + c, (r + 1) * stride + c, (r + 1) * stride + c + 1, r * stride + c + 1}) {
                    const Math::Vector2& p = distort->getPositions()[size_t(i)];
                    peer.add(white, distort->getTexCoords()[size_t(i)], Math::Vector3(p.x, p.y, 0));
                }
    } else if (auto* explosion = dynamic_cast<EFX::BitmapExplosionEffect*>(&effect)) {
        // All particles share one batch but have their own colours, so the colour must be sent
        // with each vertex.
        peer.colorPerVertex = true;
        peer.view = Peer::explosionView;
        peer.begin(GL_QUADS);
        const Math::Vector2 corners[4] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
        const Math::Vector2 texCoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Corners are at plus and minus 1 times the particle's size, so a quad is two sizes wide
        // and lies flat in z. Corner i and texture coordinate i belong together.
        for (const auto& particle : explosion->getParticles())
            for (int i = 0; i < 4; ++i)
                peer.add(particle.color, texCoords[i],
                         particle.current + Math::Vector3(corners[i].x, corners[i].y, 0) * particle.size);
    } else if (auto* deformer = dynamic_cast<EFX::DeformerEffect*>(&effect)) {
        const int rows = deformer->getRows(), cols = deformer->getCols(), stride = cols + 1;
        peer.begin(GL_QUADS);
        // Positions stay on a regular grid and only the texture coordinates come from the
        // deformer. The grid is stored row by row with cols + 1 points each: with 32 columns, the
        // cell at row 1, column 2 reads points 35, 36, 69 and 68.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}})
                    peer.add(white, deformer->getGrid()[size_t((i + di) * stride + j + dj)],
                             Math::Vector3(float(j + dj) / float(cols), float(i + di) / float(rows), 0));
    } else if (auto* tentacle = dynamic_cast<EFX::TentacleEffect*>(&effect)) {
        peer.lineWidth = 2;
        peer.view = Peer::screenView;
        for (auto* joint = tentacle->getFirstJoint(); joint; joint = joint->next) {
            const float w = joint->width, h = joint->height * 0.5f;
            // Each row holds u, v, the distance along the joint's direction and the distance along
            // its normal. As h is half the height, the quad is centred on the joint's axis: width
            // 40 and height 20 span 0 to 40 along it and -10 to 10 across.
            const float corners[4][4] = {{1, 1, w, h}, {0, 1, 0, h}, {0, 0, 0, -h}, {1, 0, w, -h}};
            for (GLenum mode : {GL_QUADS, GL_LINE_LOOP}) {
                peer.begin(mode);
                for (const auto& k : corners) {
                    const Math::Vector2 p = joint->position + joint->direction * k[2] + joint->normal * k[3];
                    peer.add(white, Math::Vector2(k[0], k[1]), Math::Vector3(p.x, p.y, 0));
                }
            }
        }
    } else if (auto* brush = dynamic_cast<EFX::SplineBrushEffect*>(&effect)) {
        peer.view = Peer::screenView;
        const Math::Vector2 texCoords[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        // A 64 x 64 square in the middle of the 640 x 480 space. All stamps use this one place,
        // since their position does not matter while rasterisation is discarded; only their number
        // does.
        const Math::Vector2 stamp[4] = {{352, 272}, {288, 272}, {288, 208}, {352, 208}};
        const Math::Vector2 screen[4] = {{640, 480}, {0, 480}, {0, 0}, {640, 0}};
        peer.begin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
            peer.add(white, texCoords[i], Math::Vector3(screen[i].x, screen[i].y, 0));
        peer.begin(GL_QUADS);
        // The 16 repeats the Segments value of the "brush" subject.
        for (int n = brush->countStamps(t, 16); n > 0; --n)
            for (int i = 0; i < 4; ++i)
                peer.add(white, texCoords[i], Math::Vector3(stamp[i].x, stamp[i].y, 0));
        peer.begin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
            peer.add(white, texCoords[i], Math::Vector3(screen[i].x, screen[i].y, 0));
    } else if (auto* tunnel = dynamic_cast<EFX::TunnelEffect*>(&effect)) {
        peer.colorPerVertex = true;
        peer.view = Peer::tunnelView;
        peer.begin(GL_QUADS);
        // Immediate mode has no indices, so a vertex shared by several quads is copied for each of
        // them. The show's 64 x 64 tube has 63 x 64 quads and so sends 16128 vertices.
        for (uint32_t index : tunnel->getIndices()) {
            const auto& v = tunnel->getVertices()[index];
            peer.add(v.color, v.texCoord, v.position);
        }
    }
    return peer;
}

// Seconds per frame of the last peer run, by effect, for the effect's xPeer.
std::map<std::string, double>& peerSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}
// Seconds per frame left by the last BareQuad and TunnelGrid runs, and zero until then. The
// benchmarks that report xQuad or xGrid divide by them and so must run later.
double bareQuadSeconds = 0;
double tunnelGridSeconds = 0;

// Draws a few untimed frames, then times the loop with a clock of its own, because the seconds per
// frame are needed at once for ratios between benchmarks. The library may run a benchmark several
// times to settle on an iteration count; callers store the result each time, so the last run's
// value stays.
template <class Draw>
double timeFrames(benchmark::State& state, Draw&& draw)
{
    for (int i = 0; i < 3; ++i) // first use: texture upload, driver variants
        draw();
    // Waits for the warm-up frames to finish, so none of their work runs on into the timed part.
    // The allocation count is also taken only after this.
    glFinish();
    const size_t before = Bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Rend::currentRenderer->resetStatistics(); // a frame of its own: the draw tally starts again
        draw();
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(state.iterations());
    return seconds / double(state.iterations());
}

void BM_DiscardedPeer(benchmark::State& state, const std::string& name)
{
    Stage& s = stage();
    const Subject& subject = subjects().at(name);
    Core::Ref<EFX::Effect> effect = subject.make(false);
    Math::setRandomState(1); // the same plan and shards as the effect's own run
    effect->init();
    effect->update(subject.timeSec);
    // Has to come before peerOf reads the effect, and before rasterisation is switched off.
    effect->render(&s.window, subject.timeSec); // the diffusion's coordinates are computed here
    const Peer peer = peerOf(*effect, subject.timeSec);
    const Core::Ref<Rend::Texture> picture = Rend::TextureLibrary::instance().findTexture("picture");
    // Primitives are now dropped before rasterisation, so the time covers sending and processing
    // vertices but not filling pixels.
    glEnable(GL_RASTERIZER_DISCARD);
    peerSeconds()[name] = timeFrames(state, [&] {
        s.window.bindTexture(0, picture);
        peer.draw();
        s.window.unbindTexture(0);
    });
    // The context is shared by later benchmarks, which would draw no pixels if this stayed on.
    glDisable(GL_RASTERIZER_DISCARD);
    state.counters["vertices"] = double(peer.vertices.size());
}

void BM_Discarded(benchmark::State& state, const std::string& name)
{
    Stage& s = stage();
    const Subject& subject = subjects().at(name);
    Core::Ref<EFX::Effect> effect = subject.make(false);
    Math::setRandomState(1);
    effect->init();
    glEnable(GL_RASTERIZER_DISCARD);
    // Update is inside the timed part, while the peer's time covers drawing alone, so xPeer
    // compares the effect's whole frame with just sending its vertices: 2 ms against 0.5 ms would
    // report 4.
    const double seconds = timeFrames(state, [&] {
        effect->update(subject.timeSec);
        effect->render(&s.window, subject.timeSec);
    });
    glDisable(GL_RASTERIZER_DISCARD);
    state.counters["xPeer"] = seconds / peerSeconds()[name];
}

void BM_BareQuad(benchmark::State& state)
{
    Stage& s = stage();
    const Core::Ref<Rend::Texture> picture = Rend::TextureLibrary::instance().findTexture("picture");
    bareQuadSeconds = timeFrames(state, [&] {
        // The clear belongs to the baseline on purpose: the frames set against it clear in the
        // same way, so the ratio compares like with like.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        s.window.bindTexture(0, picture);
        RendTest::drawViewportQuad();
        s.window.unbindTexture(0);
    });
}

// The tunnel's vertex count, as the sample show sets it up.
struct TunnelGrid {
    std::vector<EFX::TunnelEffect::Vertex> vertices;
    std::vector<uint32_t> indices;

    // Fills the grid row by row. Rows and columns must both be at least 2, as u and v divide by
    // one less. Positions run from -1 to 1, which covers the window under identity matrices, and
    // alpha falls from 1 in the first row to 0.5 in the last.
    TunnelGrid(int32_t rows, int32_t cols)
    {
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < cols; ++j) {
                const float u = float(j) / float(cols - 1), v = float(i) / float(rows - 1);
                vertices.push_back({Math::Vector3(2 * u - 1, 2 * v - 1, 0), Math::Vector3(0, 0, 1),
                                    Math::Vector2(u, v), Math::Vector4(1, 1, 1, 1 - 0.5f * v)});
            }
        // Written as k + 1 < rows because the values are unsigned. With 64 columns, k = 1 and l =
        // 2 give the quad 66, 130, 131, 67. Unlike a tube, the last column is not joined to the
        // first.
        for (uint32_t k = 0; k + 1 < uint32_t(rows); ++k)
            for (uint32_t l = 0; l + 1 < uint32_t(cols); ++l) {
                const uint32_t ring = k * uint32_t(cols), next = ring + uint32_t(cols);
                indices.insert(indices.end(), {ring + l, next + l, next + l + 1, ring + l + 1});
            }
    }

    void draw(Rend::Renderer& renderer, const Core::Ref<Rend::Texture>& texture, int32_t mode) const
    {
        // The whole grid lies at one depth, and GL_LEQUAL lets equal depths pass, so drawing it
        // again within a frame is not rejected. The caller clears the depth buffer for each frame.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        const GLsizei stride = sizeof(EFX::TunnelEffect::Vertex);
        // These are addresses in client memory, which holds only while no buffer is bound to
        // GL_ARRAY_BUFFER; with one bound, GL would read them as offsets. The vertex vector must
        // not be empty or change before the draw call.
        glVertexPointer(3, GL_FLOAT, stride, &vertices[0].position);
        glNormalPointer(GL_FLOAT, stride, &vertices[0].normal);
        glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].texCoord);
        glColorPointer(4, GL_FLOAT, stride, &vertices[0].color);
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
            glEnableClientState(array);
        EFX::drawOnceWithMode(mode, [&] {
            renderer.bindTexture(0, texture);
            glDrawElements(GL_QUADS, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
            renderer.unbindTexture(0);
        });
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
            glDisableClientState(array);
        glDisable(GL_DEPTH_TEST);
    }
};

void BM_TunnelGrid(benchmark::State& state)
{
    Stage& s = stage();
    Core::Ref<EFX::Effect> effect = subjects().at("tunnel").make(false);
    // The tunnel is never updated or drawn here. It is initialised only to supply the rows,
    // columns, texture and drawing mode for the grid.
    effect->init();
    const auto& tunnel = static_cast<const EFX::TunnelEffect&>(*effect);
    const TunnelGrid grid(tunnel.getRows(), tunnel.getCols());
    tunnelGridSeconds = timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        grid.draw(s.window, tunnel.getTexture(), effect->getDrawMode());
    });
    state.counters["vertices"] = double(grid.vertices.size());
    state.counters["quads"] = double(grid.indices.size() / 4);
    state.counters["xQuad"] = tunnelGridSeconds / bareQuadSeconds;
}

void BM_TunnelDraw(benchmark::State& state)
{
    Stage& s = stage();
    const Subject& subject = subjects().at("tunnel");
    Core::Ref<EFX::Effect> effect = subject.make(false);
    effect->init();
    // Updated once, outside the loop, so the timed part is the render alone; Frame/tunnel repeats
    // the update in each frame.
    effect->update(subject.timeSec);
    const double seconds = timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect->render(&s.window, subject.timeSec);
    });
    const auto& tunnel = static_cast<const EFX::TunnelEffect&>(*effect);
    state.counters["vertices"] = double(tunnel.getVertices().size());
    state.counters["quads"] = double(tunnel.getIndices().size() / 4);
    state.counters["xGrid"] = seconds / tunnelGridSeconds;
    state.counters["xQuad"] = seconds / bareQuadSeconds;
}

void BM_Frame(benchmark::State& state, const std::string& name)
{
    Stage& s = stage();
    const Subject& subject = subjects().at(name);
    Core::Ref<EFX::Effect> effect = subject.make(false);
    Math::setRandomState(1);
    effect->init();
    const double seconds = timeFrames(state, [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        effect->update(subject.timeSec);
        effect->render(&s.window, subject.timeSec);
    });
    state.counters["xQuad"] = seconds / bareQuadSeconds;
    // Only the tunnel has a grid baseline. Its time here includes update, which the figure from
    // TunnelDraw leaves out.
    if (name == "tunnel")
        state.counters["xGrid"] = seconds / tunnelGridSeconds;
}

// Each name must be a key of subjects(), or the lookup throws when the benchmark runs. A new
// effect needs an entry in both, and a branch in peerOf for its peer.
const char* const kNames[] = {"diffusion", "rays", "quads", "knife", "tunnel", "blocks", "distort",
                              "bitmap", "bitmapTall", "bitmap512", "deformer", "tentacle", "brush", "brush10s"};

// Registered in this order: each peer before its effect, the bare quad and the tunnel grid
// before the frames.
const int kRegistered = [] {
    for (const char* name : kNames)
        benchmark::RegisterBenchmark((std::string("Init/") + name).c_str(), BM_Init, name, false)
            ->Unit(benchmark::kMicrosecond);
    // A single iteration is enough for such heavy work, and with the random state set just before
    // it, each run initialises the same plan.
    for (const char* name : kNames)
        benchmark::RegisterBenchmark((std::string("InitAtLimits/") + name).c_str(), BM_Init, name, true)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    // Wall-clock time is used where drawing is timed, because a software renderer such as llvmpipe
    // rasterises on threads of its own, which the CPU time of the calling thread would miss.
    for (const char* name : kNames)
        benchmark::RegisterBenchmark((std::string("FrameAtLimits/") + name).c_str(), BM_FrameAtLimits, name)
            ->Iterations(3)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TunnelUpdate", BM_TunnelUpdate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DeformerUpdate", BM_DeformerUpdate)->Unit(benchmark::kMicrosecond);
    // Peer and effect are registered in pairs, so the two times in a ratio are taken close
    // together.
    for (const char* name : kNames) {
        benchmark::RegisterBenchmark((std::string("DiscardedPeer/") + name).c_str(), BM_DiscardedPeer, name)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Discarded/") + name).c_str(), BM_Discarded, name)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BareQuad", BM_BareQuad)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TunnelGrid", BM_TunnelGrid)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TunnelDraw", BM_TunnelDraw)->UseRealTime()->Unit(benchmark::kMicrosecond);
    for (const char* name : kNames)
        benchmark::RegisterBenchmark((std::string("Frame/") + name).c_str(), BM_Frame, name)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    return 0;
}();

} // namespace
