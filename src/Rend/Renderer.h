// Renderer: the one object that owns the OpenGL window and runs the frame loop, calling the
// application's callbacks; it also keeps the viewport, clear values, model matrix, view
// frustum, per-frame statistics and a scratch vertex buffer. The window, context, events and
// timer are the platform layer's (RendererSDL). It also keeps what is bound on the texture
// units, the program list and the render-target list (RendererBindings.cpp), and applies
// render states, keeping a default state of each kind (RendererStates.cpp).
#pragma once

#include "Core/Ref.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/ColoredVertex.h"
#include "Rend/textures/PBuffer.h"
#include "Rend/textures/ShowFramebuffer.h"
#include "Rend/programs/Program.h"
#include "Rend/states/State.h"
#include "Rend/textures/Texture.h"
#include "Rend/WindowSettings.h"
#include "Vis/Frustum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SG {
class Mesh;
class Model;
class Node;
} // namespace SG

namespace SG {
class Billboard;
class Camera;
class Light;
class LightShaft;
class ParticleMesh;
class Particles;
class Pipe;
class PointLight;
class SplineOutline;
class Terrain;
} // namespace SG

namespace Rend {

class AlphaState;
class BlendState;
class CullState;
class DitherState;
class FogState;
class GLSLProgram;
class IndexBatch;
class LogicOpState;
class MaterialState;
class PolygonState;
class ProgramState;
class Shader;
class StencilState;
class TextureEnv;
class TextureState;
class ZBufferState;

class Renderer {
public:
    // What a frame really submitted, counted by admitDraw and tallyVertices; the load-time
    // frame cost (Core::FrameCost) of what was drawn is at least this.
    struct FrameTally {
        double draws = 0;     // draws admitted
        double triangles = 0; // triangles (quads count two) they sent
        double vertices = 0;  // vertices built or rebuilt on the CPU for them
        double fill = 0;      // pixels they may write (every layer, pass, clear and copy), in views of the window
    };

    // Per-frame counters: the drawing code adds to them, the application zeroes them.
    struct Statistics {
        int32_t primitives = 0;
        int32_t particles = 0;
        int32_t objects = 0;
        int32_t drawCalls = 0;
        int32_t billboards = 0;
        int32_t flares = 0;
        double particleFill = 0; // views' worth of area the particle quads covered
        double particleQuads = 0; // particle systems' quads drawn
        double meshCopyTriangles = 0, meshCopyDraws = 0; // particle systems' mesh copies drawn
        FrameTally tally;
        bool cut = false; // a draw was refused: the rest of the frame is skipped
    };

    static constexpr int kMaxTextureUnits = 8;
    static constexpr int kMaxLightUnits = 32; // the slot mask's bits

    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Platform slots, filled by the window layer.
    virtual void open() = 0;             // window, context, extension loader; then onInit, onResize
    virtual void close() = 0;            // onExit, then shutdown; the window is going away
    virtual bool processMessages() = 0;  // handle pending events; false once the program must stop
    virtual void swapBuffers() = 0;
    virtual void quit() = 0;             // closes the window at once; run ends at the next message check
    virtual void redraw() = 0;           // one frame outside the loop
    virtual void setTitle(const std::string& title) {}

    // Application callbacks. onExit also comes when opening failed after the window was
    // made (without onInit), and onDisplay may run once more after onExit.
    virtual void onInit() = 0;
    virtual void onExit() = 0;
    virtual void onIdle(float timeSec) = 0;  // seconds since the clock started after start-up
    virtual void onDisplay() = 0;
    virtual void onMouseMove(int x, int y) = 0;
    virtual void onMouseDown(int x, int y, int button) = 0;  // 1 left, 2 right, 3 middle, 4/5 wheel
    virtual void onMouseUp(int x, int y, int button) = 0;
    virtual void onKeyDown(int key) = 0;  // 27 Escape, 13 Enter, 273-281 arrows and navigation
    virtual void onKeyUp(int key) = 0;
    virtual void onFocus() = 0;
    virtual void onFocusLost() = 0;
    virtual void onResize(int width, int height) = 0;

    // Timer slots.
    virtual double getTime() const = 0;       // seconds accumulated since resetTimer
    virtual double getFrameTime() const = 0;  // seconds of the last updateTimer interval
    virtual void resetTimer() = 0;
    virtual void updateTimer() = 0;

    void setWindowSettings(const WindowSettings& settings) { windowSettings = settings; }
    const WindowSettings& getWindowSettings() const { return windowSettings; }
    void setEventDriven(bool eventDriven) { windowSettings.eventDriven = eventDriven; }

    // Opens the window, then loops (update, display, swap) until the window is closed.
    void run();
    // Releases what the renderer holds on the GL side; called by close.
    void shutdown();

    int getTextureUnitCount() const { return textureUnitCount; }

    // The show's picture, "the screen": a framebuffer of the window settings' size and format
    // that every draw, clear, copy and capture uses in place of the window (ShowFramebuffer).
    // The window layer makes it once its context is current, with `samples` samples (false
    // where the driver cannot), and presents it at each swap, scaled into the window.
    bool openScreen(int samples);
    void presentScreen(int pixelsWide, int pixelsHigh) { screen.present(pixelsWide, pixelsHigh); }
    uint32_t getScreenFramebuffer() const { return screen.name(); } // 0: the window's own
    // Before a copy from the screen: a multisampled screen bound for reading is resolved.
    void prepareScreenRead() { screen.prepareRead(); }

    // Window (the screen's size: resizes the show's framebuffer once it is made) and viewport.
    void setWindowSize(int width, int height);
    void setViewport(int x, int y, int width, int height);  // also scissors to the rectangle
    void resetViewport();                                   // whole window, scissor test off
    void getViewport(int& x, int& y, int& width, int& height) const;
    int getViewportWidth() const { return viewportWidth; }
    int getViewportHeight() const { return viewportHeight; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }

    // Clearing. Mask bits: 1 colour, 2 depth, 4 stencil, 8 accumulation.
    void setClearColor(float r, float g, float b, float a);
    void setClearDepth(float depth);
    void setClearStencil(int stencil);
    void setClearAccum(float r, float g, float b, float a);  // stored only
    void clear(int mask);
    void clearColorBuffer();
    void clearDepthBuffer();
    void clearStencilBuffer();
    void clearAccumBuffer();

    // Matrices: 0 projection, 1 model-view, 2 texture; other values are ignored.
    void setMatrixMode(int mode);
    void pushMatrix(const Math::Matrix4& m);  // multiplies the GL matrix by m, keeps m as the model matrix
    void popMatrix();                         // the model matrix stays as it is
    const Math::Matrix4& getModelMatrix() const { return modelMatrix; }

    // Loads the camera's projection and view (both the identity without a camera), then
    // rebuilds the frustum and the view axes from them. Defined with the camera kinds in
    // the scene graph (src/SG/render); Rend includes no scene-graph header.
    void setCamera(SG::Camera* newCamera);
    SG::Camera* getCamera() const { return camera; }
    // Called by a camera as it dies: when it is current, the renderer keeps no camera (the
    // loaded matrices stay as they are), so a later viewport change has nothing to reload.
    void forgetCamera(const SG::Camera* dying)
    {
        if (camera == dying)
            camera = nullptr;
    }
    const Math::Matrix4& getViewMatrix() const { return viewMatrix; }
    const Math::Matrix4& getProjectionMatrix() const { return projectionMatrix; }
    // The last perspective camera's projection with its far plane at infinity, 16 floats
    // in OpenGL's column order; only kept, never loaded.
    const float* getInfiniteProjection() const { return infiniteProjection.data(); }
    const Math::Vector3& getViewRight() const { return viewRight; }
    const Math::Vector3& getViewUp() const { return viewUp; }
    const Math::Vector3& getViewBackward() const { return viewBackward; }

    // The view volume of the current GL projection and model-view, normals pointing in.
    void computeFrustum(Vis::Frustum& out) const;
    Vis::Frustum& getFrustum() { return frustum; }
    const Vis::Frustum& getFrustum() const { return frustum; }

    // Scene lights on OpenGL's light units (bodies of the members that take a light are in
    // src/SG/render). The slots are made by the first addLight: min(GL_MAX_LIGHTS, 32)
    // units. GL_LIGHTING is on exactly while some slot holds a light. A light in a slot is
    // not counted: the caller keeps it alive until it is removed.
    void addLight(SG::Light* light);     // the first free unit; none when all are taken
    void removeLight(SG::Light* light);  // frees the lowest unit that holds it
    void removeAllLights();
    void setLightParameters(int unit, SG::Light* light);  // loads and enables the unit
    void disableLightUnit(int unit);
    int getLightUnitCount() const { return lightSlotCount; }
    uint32_t getLightSlotMask() const { return lightSlotBits; }
    SG::Light* getLightInSlot(int slot) const; // null for a free or unknown slot
    // A point light's camera-facing flare quad, when it has a flare shader (SG/render).
    void drawFlare(SG::PointLight* light);

    const Statistics& getStatistics() const { return statistics; }
    void resetStatistics() { statistics = Statistics(); }

    // The frame's draw bound (RendererTally.cpp). Every draw asks admitDraw first and skips
    // itself on false. It counts the draw in the tally, unless the tally would pass the fill
    // or the triangle budget (Core::FrameBudget), their shares added (half the fill budget
    // leaves half the triangles), or twice the load-time draw or vertex budget: then the
    // frame is cut, and every later draw of it is refused as well. So a show
    // that slips past its load-time estimate draws a partial frame, never an unbounded one.
    // The first cut of a run says so on standard error. The tally starts again with the
    // statistics, or when the clock has stepped (getTime) since the last draw.
    // A draw's fill is every pixel it may write, in views of the window: its screen area
    // (screenFill, in the target it draws into) times the layers inside it (a mesh's
    // getLayers) and its passes. That product is the one fill argument a site passes; a
    // per-pixel cost multiplies into it there. Clears and copies take admitWork.
    const FrameTally& getFrameTally() const { return statistics.tally; }
    bool isFrameCut() const { return statistics.cut; }
    bool admitDraw(double triangles, double fillViews);
    // Adds to the draw admitDraw last let through (a particle quad, a glyph): false, adding
    // nothing and cutting the frame, where admitDraw would refuse.
    bool admitMore(double triangles, double fillViews);
    void tallyVertices(double count); // built on the CPU this frame; never refuses
    // How many pieces of work built on the CPU, each adding `trianglesEach` triangles and
    // `verticesEach` vertices (tallied first), a draw of `draws` calls over `fillViews` can
    // still take before admitDraw refuses it; below 0 when it would refuse even none. A
    // builder stops past it, so work the tally refuses is never built whole.
    double room(double draws, double fillViews, double trianglesEach, double verticesEach);
    // Work that is not a draw (a clear, a copy, the mipmap levels a driver makes after a
    // copy or a target), counted as fill like a draw: false, cutting the frame, where a draw
    // of that fill would be refused. The caller then skips the work.
    bool admitWork(double fillViews);
    // Pixels of the current target as views of the window; the current viewport's pixels.
    double pixelViews(double pixels) const;
    static double viewportViews();
    // The screen rectangle around these points (in the current model space) under the
    // current GL projection and model-view, clipped to the GL viewport, in views of the
    // current renderer's window (the viewport's share when the window size is unknown):
    // bounds partly behind the near plane are cut there, nothing is left of bounds wholly
    // behind it, and the whole viewport counts when a point is not finite.
    static double screenFill(const Math::Vector3* points, size_t count);
    // Of homogeneous points: w = 0 is a point at infinity (at most 16 points when the
    // bounds reach behind the near plane; past that the whole viewport).
    static double screenFill(const Math::Vector4* points, size_t count);
    // The same for the cube around a sphere; for a rectangle in the plane z = 0.
    static double screenFill(const Math::Vector3& centre, float radius);
    static double screenFillOfRect(float x0, float y0, float x1, float y1);

    // Scratch vertices, written by the particle drawing between reserve and flush.
    void reserveVertexBuffer(uint32_t count);  // empties the buffer; grows it (contents lost) when needed
    void flushVertexBuffer(uint32_t primitiveMode);  // draws the vertices in use and counts primitives
    ColoredVertex* getVertexBuffer() { return vertexBuffer.get(); }
    void setVertexCount(uint32_t count);  // vertices in use, at most the capacity
    uint32_t getVertexCount() const { return vertexCount; }
    uint32_t getVertexCapacity() const { return vertexCapacity; }

    // Render states (RendererStates.cpp). Each kind is applied only while its bit in the state
    // mask is set; a null state is not applied either, except that a null cull state resets
    // culling to its defaults. Enumerations are looked up through StateTables.
    static constexpr uint32_t kAllStates = 0x3fff;
    static uint32_t stateBits(int32_t type); // the kind's mask bits; 0 for an unknown kind
    void resetStateMask() { stateMask = kAllStates; }
    uint32_t getStateMask() const { return stateMask; }
    void setStateWritable(int32_t type, bool writable);
    bool isStateWritable(int32_t type) const; // for the program kind: either of its two bits
    void setAlphaStateWritable(bool on) { setStateWritable(State::Alpha, on); }
    void setBlendStateWritable(bool on) { setStateWritable(State::Blend, on); }
    void setCullStateWritable(bool on) { setStateWritable(State::Cull, on); }
    void setDitherStateWritable(bool on) { setStateWritable(State::Dither, on); }
    void setFogStateWritable(bool on) { setStateWritable(State::Fog, on); }
    void setLogicOpStateWritable(bool on) { setStateWritable(State::LogicOp, on); }
    void setMaterialStateWritable(bool on) { setStateWritable(State::Material, on); }
    void setPolygonStateWritable(bool on) { setStateWritable(State::Polygon, on); }
    void setStencilStateWritable(bool on) { setStateWritable(State::Stencil, on); }
    void setTextureStateWritable(bool on) { setStateWritable(State::Texture, on); }
    void setZBufferStateWritable(bool on) { setStateWritable(State::ZBuffer, on); }
    void setProgramStateWritable(bool on) { setStateWritable(State::Program, on); }
    bool isAlphaStateWritable() const { return isStateWritable(State::Alpha); }
    bool isBlendStateWritable() const { return isStateWritable(State::Blend); }
    bool isCullStateWritable() const { return isStateWritable(State::Cull); }
    bool isDitherStateWritable() const { return isStateWritable(State::Dither); }
    bool isFogStateWritable() const { return isStateWritable(State::Fog); }
    bool isLogicOpStateWritable() const { return isStateWritable(State::LogicOp); }
    bool isMaterialStateWritable() const { return isStateWritable(State::Material); }
    bool isPolygonStateWritable() const { return isStateWritable(State::Polygon); }
    bool isStencilStateWritable() const { return isStateWritable(State::Stencil); }
    bool isTextureStateWritable() const { return isStateWritable(State::Texture); }
    bool isZBufferStateWritable() const { return isStateWritable(State::ZBuffer); }
    bool isProgramStateWritable() const { return isStateWritable(State::Program); }

    void applyAlphaState(const AlphaState* state);
    void applyBlendState(const BlendState* state);
    void applyCullState(const CullState* state);
    void applyDitherState(const DitherState* state);
    void applyFogState(const FogState* state);
    void applyLogicOpState(const LogicOpState* state);
    void applyMaterialState(const MaterialState* state);
    void applyPolygonState(const PolygonState* state);
    void applyStencilState(const StencilState* state);
    void applyZBufferState(const ZBufferState* state);
    // An enabled texture state binds its texture (on its sampler's unit while a program is
    // bound, else on its unit) and applies its environment; end unbinds it and switches its
    // coordinate generation off. A unit outside the texture units or a sampler the program
    // lacks binds nothing.
    void beginTextureState(const TextureState* state);
    void endTextureState(const TextureState* state);
    // An enabled program state binds (begin) or unbinds (end) its GLSL program.
    void beginProgramState(const ProgramState* state);
    void endProgramState(const ProgramState* state);
    // Applies (begin) or undoes (end) one state of any kind through the operation above for
    // its kind; unknown kinds are passed over. End re-applies the default of the kind.
    void beginState(const State& state);
    void endState(const State& state);

    // The default states of kinds 0-10 (none for programs), then unbinds every texture unit,
    // removes all lights and unbinds the current program; only the first step obeys the mask.
    void applyDefaultStates();
    const Core::Ref<State>& getDefaultState(int32_t type) const; // null for programs and unknown kinds

    // Texture environment of the active unit and wrap modes of the texture bound to `target`.
    void applyTextureEnv(uint32_t target, const Core::Ref<TextureEnv>& env);
    void disableTexGen(uint32_t target, const Core::Ref<TextureEnv>& env); // what env switched on

    // Each batch through its shader, from the bound arrays; counts count / 3 primitives each.
    void drawBatches(const std::vector<IndexBatch>& batches);

    // Scene-graph drawing (bodies in src/SG/render). drawMesh counts an object and draws the
    // mesh's batches from its arrays (nothing for a mesh without vertices or faces).
    // drawModel counts a draw, switches lighting off around an unlit model while lights are
    // on, draws its mesh and then its shadow. drawNode draws nothing.
    void drawMesh(SG::Mesh* mesh);
    void drawModel(SG::Model* model);
    void drawNode(SG::Node* node);

    // Stencil shadow volumes (bodies in src/SG/render). drawShadowVolumes casts a lit,
    // shadow-casting model's shadow from the first enabled directional or point light; the
    // two passes build the volume in the mesh's space and draw it with the programs
    // "extrude_shadow_point_light.glsl" and "extrude_shadow_dir_light.glsl". Nothing is drawn
    // without GL_EXT_stencil_two_side, the program, or mesh flags 0x40 and 0x100.
    void drawShadowVolumes(SG::Model* model);
    void drawPointLightShadow(SG::Mesh* mesh, const Math::Vector3& lightPosition);
    void drawDirectionalLightShadow(SG::Mesh* mesh, const Math::Vector3& towardsLight);
    void beginShadowVolume();                                       // the stencil counting pass
    void endShadowVolume(const std::vector<Math::Vector4>& volume); // darkens, then restores the state

    // Scene-node drawing; the bodies live with the scene graph (src/SG/render/).
    void drawPipe(const SG::Pipe& pipe);
    // The visible lines of a spline outline, 2.5 pixels wide and smoothed; the quads of a
    // light shaft with their texture coordinates. Both count one draw, switch lighting off
    // around an unlit node while lights are on, and draw nothing without a shader.
    void drawSplineOutline(const SG::SplineOutline& outline);
    void drawLightShaft(const SG::LightShaft& shaft);
    // One quad facing the camera (modes 0-2) or upright on the node's Y axis (3-5), else of
    // no area; counts a billboard and two primitives.
    void drawBillboard(SG::Billboard* billboard);
    // A terrain's current triangles from its interleaved vertices (32-byte stride).
    void drawTerrain(const SG::Terrain& terrain);
    // A particle system: one copy of its mesh per particle, or one camera-facing quad per
    // live particle in its colour with its shader. A particle mesh: one white quad per point
    // in its sorted order. The quads' area is tallied in the statistics (a quad counts the
    // share of the view it covers, at most 1); a quad that would take the tally past
    // kParticleFillViews is not drawn, so whatever sizes and counts a file gives its
    // particles, a frame blends at most that many views' worth of them. The tally starts
    // again when the application zeroes the statistics or the clock steps (updateTimer,
    // the step the particles move by). The systems' quads and mesh copies are tallied the
    // same way (SG::Particles::kMaxQuadsPerFrame, kMeshCopyShare), and flares take their
    // area from the fill tally.
    static constexpr double kParticleFillViews = 64;
    void drawParticles(SG::Particles* particles);
    void drawParticleMesh(SG::ParticleMesh* particleMesh);

    // Texture units, programs and render targets (RendererBindings.cpp).
    static constexpr int32_t kProgramBound = 4; // programFlags bit while bindProgram's program is current
    // Unbinds what the unit held, makes the unit active and binds the texture there (null
    // leaves the unit empty). Units outside 0-7 are ignored.
    void bindTexture(int unit, Core::Ref<Texture> texture); // by value: may be the unit's own reference
    void unbindTexture(int unit, const Core::Ref<Texture>& ignored = nullptr); // whatever the unit holds
    void unbindAllTextures(); // and makes unit 0 active
    Core::Ref<Texture> getBoundTexture(int unit) const;
    // On the unit the current program gave the sampler; nothing without a bound program.
    void bindTextureBySampler(const std::string& sampler, const Core::Ref<Texture>& texture);
    void unbindTextureBySampler(const std::string& sampler, const Core::Ref<Texture>& ignored = nullptr);

    void addProgram(const Core::Ref<Program>& program); // no duplicate test
    void removeProgram(const Core::Ref<Program>& program);
    Core::Ref<Program> findProgram(const std::string& name) const; // the first of that name; null if none
    void bindProgram(const Core::Ref<Program>& program);   // also sets its "time" uniform to getTime()
    void unbindProgram(Core::Ref<Program> program); // the given one, current or not; by value: may be currentProgram
    Core::Ref<Program> getCurrentProgram() const { return currentProgram; }
    int32_t getProgramFlags() const { return programFlags; }
    // The driver draws pixels when it flushes, not when a draw is submitted. In a frame set
    // to finish each node, a caller that says what it draws (Core::FrameActivity) finishes
    // the GL work it submitted before it says something else, so that the time a draw costs
    // is spent while it is named: every track node's, and a scene node's that ran a program
    // (bound now, or since `bindsBefore`, a getProgramBinds() taken before the node drew);
    // fixed-function fill is bounded by the frame's tally. Any other frame never waits on
    // the GPU: both calls do nothing there. The application sets it per frame, for frames
    // nobody sees or that are already slow.
    void setFinishEachNode(bool finish) { finishEachNode = finish; }
    uint32_t getProgramBinds() const { return programBinds; }
    void finishDrawing() const;
    void finishProgramDraws(uint32_t bindsBefore) const;
    // What a pixel costs through the program (its measured getWeight, at least 1); 1 for
    // none, which is fixed function.
    static double weightOf(const Program* program);
    // The weight of the program a draw with the shader runs: the one the shader binds (its
    // last enabled program state, while the Program kind is writable), else the one in use
    // (bindProgram's, as a per-pixel-lit pass or a shader begun earlier left it). The scene
    // graph's draws multiply their fill by it; for batches, by the heaviest batch's.
    double programWeight(const Shader* shader = nullptr) const;
    double programWeight(const std::vector<IndexBatch>& batches) const;

    // Makes, names and lists a framebuffer target. Throws std::runtime_error when the driver
    // has no framebuffer objects with packed depth-stencil or refuses the size, and when the
    // memory of all the targets held with it would pass the frame budget (Core::FrameBudget).
    Core::Ref<PBuffer> createRenderTarget(const std::string& name, int width, int height, bool mipmap);
    Core::Ref<PBuffer> findRenderTarget(const std::string& name) const; // the first of that name
    // Ends the current target, then begins the named one; "screen" (or a name no target has)
    // leaves drawing in the window.
    void setRenderTarget(const std::string& name);
    Core::Ref<PBuffer> getCurrentRenderTarget() const { return currentRenderTarget; }
    const std::vector<Core::Ref<PBuffer>>& getRenderTargets() const { return renderTargets; }
    // A frame into the current target (or the window): scissored viewport over all of it,
    // every state kind writable and the default states applied. endFrame ends the target
    // and returns to the window's viewport, or presents the window.
    void beginFrame();
    void endFrame();

    // Sets GL_TEXTURE_MAG_FILTER and GL_TEXTURE_MIN_FILTER of the bound target by a texture's
    // filter mode: 0 nearest, 1 linear, 2 nearest-mipmap-nearest, 3 and 4
    // nearest-mipmap-linear, 5 linear-mipmap-linear, anything else linear. Magnification
    // takes no mipmap value and keeps its initial linear for those.
    static void setTextureFilter(uint32_t target, int32_t mode);

protected:
    WindowSettings windowSettings;

private:
    int32_t lightSlotCount = 0;    // light units in use, set by the first addLight
    int32_t textureUnitCount = 0;  // found by run, at most kMaxTextureUnits
    SG::Camera* camera = nullptr;  // not owned
    Math::Vector3 viewRight, viewUp, viewBackward;  // world axes of the view, kept by setCamera
    Math::Matrix4 viewMatrix, projectionMatrix;      // row by row, kept by setCamera
    std::array<float, 16> infiniteProjection{};     // OpenGL order, kept by setCamera

    // Rend does not link the scene graph, which defines setCamera: setCamera leaves itself
    // here, so that a viewport change can load the current camera again.
    void (Renderer::*cameraReload)(SG::Camera*) = nullptr;
    void reloadCamera();
    // After a camera was loaded: the GL matrices read back, the camera vectors from the
    // model-view and, when asked, the frustum rebuilt.
    void readBackView(bool rebuildFrustum);
    void freeLightSlot(int slot); // clears the slot and its bit, disables the unit
    Math::Matrix4 modelMatrix;                       // the last one given to pushMatrix
    Vis::Frustum frustum;                            // of the current camera

    std::vector<SG::Light*> lightSlots;  // not owned; entry i holds light unit i
    uint32_t lightSlotBits = 0;          // bit i set while slot i holds a light

    ShowFramebuffer screen;
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    float clearColor[4] = {0, 0, 0, 1};
    float clearAccumColor[4] = {0, 0, 0, 1};
    float clearDepth = 0;
    int32_t clearStencil = 0;

    Statistics statistics;
    double tallyClockSec = 0; // getTime() when the tally last took a draw
    void startTally(); // zeroes the tally when the clock has stepped since the last draw
    bool admit(double draws, double triangles, double fillViews);
    // admitDraw for index batches, each a draw call of its own triangles.
    bool admitBatches(const std::vector<IndexBatch>& batches, double fillViews);
    // Zeroes the particle fill tally when the clock has stepped since the last quad.
    void startParticleFill();
    // Adds a particle quad's share of the view (times its program's weight) to the fill
    // tally; false, adding nothing, when that would pass kParticleFillViews.
    bool takeFill(double views);
    double particleFillClockSec = 0; // getTime() when the tally last took a quad
    // Adds one particle's mesh copy to its tally; false, adding nothing, past the share.
    bool takeMeshCopy(double triangles, double draws);

    // The GLSL program an enabled program state binds while the Program kind is writable;
    // null when it binds none.
    Core::Ref<GLSLProgram> programOf(const ProgramState* state) const;
    void createDefaultStates();
    void applyDefaultState(int32_t type); // culling's defaults when the slot is empty
    // Enabled, writable and on a unit (or sampler) the texture can be bound to.
    bool isTextureStateUsable(const TextureState* state) const;
    uint32_t stateMask = kAllStates;
    std::array<Core::Ref<State>, State::kTypeCount> defaultStates; // by kind; none for programs

    // The mesh's volume for the light (a point at w = 1, a direction towards it at w = 0),
    // built by `build` as far as the frame's tally takes it and drawn through
    // beginShadowVolume and endShadowVolume with the extrusion program.
    using ShadowVolumeBuild = void (*)(SG::Mesh& mesh, const Math::Vector3& light, size_t mostTriangles);
    void drawShadowVolume(const Core::Ref<Program>& program, const std::string& uniform,
                          const Math::Vector4& light, SG::Mesh& mesh, ShadowVolumeBuild build);

    void releaseBindings(); // shutdown's part for the bindings
    int samplerUnit(const std::string& sampler) const; // -1 when binding by sampler cannot work

    std::array<Core::Ref<Texture>, kMaxTextureUnits> textureUnits; // what each unit has bound
    std::vector<Core::Ref<Program>> programs;
    int32_t programFlags = 0;
    uint32_t programBinds = 0;
    bool finishEachNode = false;
    Core::Ref<Program> currentProgram;
    std::vector<Core::Ref<PBuffer>> renderTargets;
    Core::Ref<PBuffer> currentRenderTarget; // null: the window

    std::unique_ptr<ColoredVertex[]> vertexBuffer;
    uint32_t vertexCount = 0;  // vertices in use
    uint32_t vertexCapacity = 0;
};

// The renderer constructed last; null again once it is destroyed.
extern Renderer* currentRenderer;

} // namespace Rend
