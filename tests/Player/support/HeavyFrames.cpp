#include "Player/support/HeavyFrames.h"

#include "show/Images.h"
#include "show/Meshes.h"
#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/programs/ShaderLibrary.h"
#include "Rend/states/ProgramState.h"
#include "Rend/textures/TextureLibrary.h"
#include "SG/light/PointLight.h"
#include "SG/mesh/Mesh.h"
#include "SG/mesh/MeshLibrary.h"
#include "SG/scene/SceneLibrary.h"
#include "SG/scene/SceneResource.h"
#include "SG/scene/ScenePPL.h"

#include <cstring>
#include <string>

namespace PlayerTest {

namespace {

constexpr float kEndSec = 3; // the music plays past it: a show whose frames are cut plays to its end

// Steps of a heavy program's loop, each a fold of a value: llvmpipe ends any loop after
// 65,535 iterations. A full view of them (786,432 pixels at 1024 x 768) takes far past 10 s
// on one core of llvmpipe.
constexpr int kSteps = 60000;

const char* const kPlainVertexStage = "#vertexprogram\n"
                                     "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// A program that reads "Texture0" and folds the texel's red `folds` times a pixel; `ending`
// follows the loop.
std::string foldingProgram(const std::string& folds, const std::string& ending = "gl_FragColor = vec4(a, c.gba);")
{
    return std::string(kPlainVertexStage) + "#fragmentprogram\n"
                               "uniform sampler2D Texture0;\n"
                               "uniform vec4 Color;\n"
                               "uniform float time;\n"
                               "void main() {\n"
                               "    vec4 c = texture2D(Texture0, gl_TexCoord[0].xy);\n"
                               "    float a = c.r;\n"
                               "    int n = " +
           folds + ";\n    for (int i = 0; i < n; ++i)\n        a = fract(a * 1.37 + 0.11);\n    " + ending + "\n}\n";
}

void addTimed(EFX::Track& track, const Core::Ref<EFX::Node>& node)
{
    node->setTimeInterval(EFX::TimeInterval(kSlowStartSec, kEndSec));
    track.addChild(node);
}

// A full-view filter of the image through the program.
void addFilter(EFX::Track& track, const std::string& name, const std::string& image, const std::string& program,
               const Math::Vector4& colour = {1, 1, 1, 1})
{
    Core::Ref<EFX::FilterEffect> filter(new EFX::FilterEffect);
    filter->setName(name);
    Show::parameter<Core::StringVariable>(*filter, "Texture")->setValue(image);
    Show::parameter<Core::StringVariable>(*filter, "Filter")->setValue(program);
    Show::parameter<Core::Vector4Variable>(*filter, "Color")->setValue(colour);
    addTimed(track, filter);
}

// "white.png" and one full-view filter "filter1" of it through a folding program.
std::function<void(Show::ShowWriter&, EFX::Track&)> whiteFilter(const std::string& folds,
                                                                 const Math::Vector4& colour = {1, 1, 1, 1})
{
    return [folds, colour](Show::ShowWriter& w, EFX::Track& track) {
        w.addImage("white.png", Show::solid(16, 16, {255, 255, 255, 255}));
        w.addRendererResource();
        w.addProgram("heavy.glsl", foldingProgram(folds));
        addFilter(track, "filter1", "white.png", "heavy.glsl", colour);
    };
}

// A shader binding the show's program of that name.
Core::Ref<Rend::Shader> programMaterial(const std::string& name, const std::string& program)
{
    Core::Ref<Rend::GLSLProgram> named(new Rend::GLSLProgram); // written by its name only
    named->setName(program);
    Core::Ref<Rend::ProgramState> state(new Rend::ProgramState);
    state->setEnabled(true);
    state->setProgram(named);
    Core::Ref<Rend::Shader> shader(new Rend::Shader(name));
    shader->addState(state);
    return shader;
}

// The scene "stage" (per-pixel lit or not) seen from the origin down -Z with `content` in
// its root, drawn by the effect "scene1".
void addStage(Show::ShowWriter& w, EFX::Track& track, bool lit, const std::vector<Core::Ref<SG::Node>>& content)
{
    Core::Ref<SG::Scene> scene(lit ? new SG::ScenePPL : new SG::Scene);
    scene->setName("stage");
    scene->setRoot(Show::named<SG::Group>("stage"));
    Core::Ref<SG::PerspectiveCamera> eye = Show::lookAtCamera("eye", {0, 0, 0}, {0, 0, -1});
    eye->setRange(0.5f, 256);
    scene->getRoot()->addChild(eye);
    scene->addCameraKey(0, eye);
    for (const Core::Ref<SG::Node>& node : content)
        scene->getRoot()->addChild(node);
    SG::SceneLibrary::instance().add(scene);
    w.add(Core::Ref<Core::Resource>(new SG::SceneResource), SG::SceneResource::kLoadOrder);
    auto effect = Show::named<EFX::SceneEffect>("scene1");
    Show::parameter<Core::StringVariable>(*effect, "Scene")->setValue("stage");
    addTimed(track, effect);
}

Core::Ref<SG::Node> placedModel(const std::string& name, const std::string& mesh, const Math::Vector3& at,
                                bool castsShadows = false)
{
    Core::Ref<SG::Model> model = Show::model(name, mesh);
    model->setPosition(at);
    model->setCastsShadows(castsShadows);
    return model;
}

Core::Ref<SG::Node> pointLight(const Math::Vector3& at)
{
    Core::Ref<SG::PointLight> lamp = Show::named<SG::PointLight>("lamp");
    lamp->setPosition(at);
    return lamp;
}

// A square of `half` each way at z = 0 facing +Z, as vertices 4 from `first`.
void addSquare(SG::Mesh& mesh, const Core::Ref<Rend::Shader>& material, const Math::Vector3& centre, float half)
{
    const uint32_t first = mesh.getVertexCount();
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : kCorners) {
        SG::MeshVertex v;
        v.position = centre + Math::Vector3{half * corner[0], half * corner[1], 0};
        v.normal.set(0, 0, 1);
        v.u = 0.5f + 0.5f * corner[0];
        v.v = 0.5f + 0.5f * corner[1];
        mesh.addVertex(v);
    }
    Show::addQuad(mesh, material, first, first + 1, first + 2, first + 3);
}

// A closed tetrahedron of edge `side` from `corner` along the axes: its corners shared by
// index, its faces counter-clockwise seen from outside, so every edge has two faces and it
// casts. The part of a shadow that costs the least to build.
void addTetrahedron(SG::Mesh& mesh, const Core::Ref<Rend::Shader>& material, const Math::Vector3& corner, float side)
{
    const uint32_t first = mesh.getVertexCount();
    for (const Math::Vector3& offset : {Math::Vector3{0, 0, 0}, Math::Vector3{side, 0, 0}, Math::Vector3{0, side, 0},
                                        Math::Vector3{0, 0, side}}) {
        SG::MeshVertex v;
        v.position = corner + offset;
        mesh.addVertex(v);
    }
    static const uint32_t kFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& corners : kFaces) {
        SG::MeshFace face;
        for (int k = 0; k < 3; ++k)
            face.indices[k] = first + corners[k];
        face.material = material;
        mesh.addFace(face);
    }
}

constexpr int32_t kBuffers = SG::Mesh::kNormals | SG::Mesh::kBuffers;
constexpr int32_t kCasters = kBuffers | SG::Mesh::kEdges | SG::Mesh::kCastsShadows;

// The show's own shadow extrusion for a point light, as the stock program does it; its
// fragments fold `folds` times and drop none (a discard keeps the loop in the stencil-only pass).
std::string extrusionProgram(const std::string& folds)
{
    return "#vertexprogram\n"
           "uniform vec3 light_position;\n"
           "void main() {\n"
           "    vec4 v = gl_Vertex;\n"
           "    if (v.w == 0.0)\n"
           "        v = vec4(v.xyz - light_position, 0.0);\n"
           "    gl_TexCoord[0] = vec4(0.5);\n"
           "    gl_Position = gl_ModelViewProjectionMatrix * v;\n"
           "}\n" +
           foldingProgram(folds, "if (a > 2.0) discard;\n    gl_FragColor = vec4(a);")
               .substr(std::strlen(kPlainVertexStage));
}

// A lit wall filling the view, the lamp in front of it, and a tetrahedron between them that casts.
void addShadowedWall(Show::ShowWriter& w, EFX::Track& track, const Core::Ref<Rend::Shader>& casterMaterial)
{
    const Core::Ref<Rend::Shader> wallMaterial = Show::litMaterial("wall", {0.8f, 0.8f, 0.8f, 1});
    w.addShader(wallMaterial);
    w.addShader(casterMaterial);
    w.addRendererResource();
    SG::Mesh wall;
    addSquare(wall, wallMaterial, {0, 0, 0}, 50);
    w.addMesh("wall.msh", Show::mshBytes(wall), kBuffers);
    SG::Mesh caster;
    addTetrahedron(caster, casterMaterial, {-0.25f, -0.25f, 0}, 1);
    w.addMesh("caster.msh", Show::mshBytes(caster), kCasters);
    addStage(w, track, false,
             {placedModel("wall", "wall.msh", {0, 0, -20}), placedModel("caster", "caster.msh", {0, 0, -4}, true),
              pointLight({0, 0, -8})});
}

} // namespace

const std::vector<HeavyFrame>& heavyFrames()
{
    // Weighed programs see a 64 x 64 target and a varied texture that is nowhere white:
    // these count a pixel's folds only where a show's frame differs.
    static const std::string kFromAUniform = "int(Color.a)"; // 0 while weighed: uniforms keep their defaults
    static const std::string kBeyondTheWeighingTarget = "gl_FragCoord.x >= 64.0 || gl_FragCoord.y >= 64.0 ? " +
                                                        std::to_string(kSteps) + " : 0";
    static const std::string kWhereTheTexelIsWhite = "all(greaterThan(c, vec4(0.995))) ? " + std::to_string(kSteps) + " : 0";
    static const std::string kOnceTimeHasBegun = "time > 0.0 ? " + std::to_string(kSteps) + " : 0"; // 0 while weighed
    static const std::vector<HeavyFrame> kinds = {
        // The loop count is a uniform the effect sets: 0 while the program is weighed.
        {"LoopCountFromTheEffectsUniform", whiteFilter(kFromAUniform, {1, 1, 1, float(kSteps)}),
         "the GPU drew effect \"filter1\""},
        // The same loop only where a weighing never looks.
        {"LoopBeyondTheWeighingTarget", whiteFilter(kBeyondTheWeighingTarget), "the GPU drew effect \"filter1\""},
        {"LoopWhereTheTexelIsWhite", whiteFilter(kWhereTheTexelIsWhite), "the GPU drew effect \"filter1\""},
        {"LoopOnceTheRenderersTimeIsPastZero", whiteFilter(kOnceTimeHasBegun), "the GPU drew effect \"filter1\""},
        // 40,000 vertices that cover 29 x 29 pixels, each folding 1.2 million times: the weight
        // is per pixel, and a weighing draws four vertices.
        {"VertexStageLoopOnASmallModel",
         [](Show::ShowWriter& w, EFX::Track& track) {
             std::string folds;
             for (int i = 0; i < 20; ++i)
                 folds += "        a = fract(a * 1.37 + 0.11);\n";
             w.addProgram("vertices.glsl", "#vertexprogram\n"
                                           "void main() {\n"
                                           "    float a = fract(gl_Vertex.x);\n"
                                           "    for (int i = 0; i < " +
                                               std::to_string(kSteps) + "; ++i) {\n" + folds +
                                               "    }\n"
                                               "    gl_Position = ftransform() + vec4(a * 1e-6, 0.0, 0.0, 0.0);\n"
                                               "}\n"
                                               "#fragmentprogram\n"
                                               "void main() { gl_FragColor = vec4(1.0); }\n");
             const Core::Ref<Rend::Shader> material = programMaterial("looping vertices", "vertices.glsl");
             w.addShader(material);
             w.addRendererResource();
             SG::Mesh grid; // 100 x 100 specks over half a unit
             for (int y = 0; y < 100; ++y)
                 for (int x = 0; x < 100; ++x)
                     addSquare(grid, material, {0.005f * float(x) - 0.25f, 0.005f * float(y) - 0.25f, 0}, 0.002f);
             w.addMesh("specks.msh", Show::mshBytes(grid), kBuffers);
             addStage(w, track, false, {placedModel("specks", "specks.msh", {0, 0, -20})});
         },
         "drawing node \"specks\" in scene \"stage\" in effect \"scene1\""},
        // A per-pixel-lit scene whose lighting program is the show's own.
        {"OwnLightingProgram",
         [](Show::ShowWriter& w, EFX::Track& track) {
             w.addProgram("ppl_pointlight.glsl", foldingProgram(kBeyondTheWeighingTarget));
             const Core::Ref<Rend::Shader> wallMaterial = Show::litMaterial("wall", {0.8f, 0.8f, 0.8f, 1});
             w.addShader(wallMaterial);
             w.addRendererResource();
             SG::Mesh wall;
             addSquare(wall, wallMaterial, {0, 0, 0}, 50);
             w.addMesh("wall.msh", Show::mshBytes(wall), kBuffers);
             addStage(w, track, true, {placedModel("wall", "wall.msh", {0, 0, -20}), pointLight({0, 0, -8})});
         },
         "the GPU drew effect \"scene1\""},
        // A shadow through the show's own extrusion program, its volume over the view.
        {"OwnShadowExtrusionProgram",
         [](Show::ShowWriter& w, EFX::Track& track) {
             w.addProgram("extrude_shadow_point_light.glsl", extrusionProgram(kBeyondTheWeighingTarget));
             addShadowedWall(w, track, Show::litMaterial("caster", {0.2f, 0.6f, 0.8f, 1}));
         },
         "the GPU drew effect \"scene1\""},
        // 20,000 view-filling glow quads in one model, and one speck far away: their box is so
        // wide that the quads' layer bound comes out as 1, and the eye is inside their bounds.
        {"StackedGlowQuadsWidenedByAFarSpeck",
         [](Show::ShowWriter& w, EFX::Track& track) {
             const Core::Ref<Rend::Shader> glow = Show::addGlow(w, "glow");
             w.addRendererResource();
             SG::Mesh stack;
             for (int i = 0; i < 20000; ++i)
                 addSquare(stack, glow, {0, 0, -0.0001f * float(i)}, 4);
             addSquare(stack, glow, {10000, 10000, 10000}, 0.001f);
             w.addMesh("stack.msh", Show::mshBytes(stack), kBuffers);
             addStage(w, track, false, {placedModel("stack", "stack.msh", {0, 0, -2})});
         },
         "drawing node \"stack\" in scene \"stage\" in effect \"scene1\""},
        // 50,000 tetrahedra in a row from the eye towards the lamp: every one's shadow volume
        // wraps the eye and covers the view, and the row's layer bound is 1. The volumes are
        // tallied as they are built, so the frame is cut: in an optimised build it plays on
        // (about 0.15 s a frame), in the sanitized one its building alone may pass 2 s.
        {"ShadowVolumesAroundTheEye",
         [](Show::ShowWriter& w, EFX::Track& track) {
             w.addProgram("extrude_shadow_point_light.glsl", extrusionProgram("0"));
             const Core::Ref<Rend::Shader> material = Show::litMaterial("caster", {0.2f, 0.6f, 0.8f, 1});
             w.addShader(material);
             w.addRendererResource();
             SG::Mesh row;
             for (int i = 0; i < 50000; ++i)
                 addTetrahedron(row, material, {-0.02f, -0.02f, -0.004f * float(i)}, 0.1f);
             w.addMesh("row.msh", Show::mshBytes(row), kCasters);
             addStage(w, track, false, {placedModel("row", "row.msh", {0, 0, -2}, true), pointLight({0, 0, -1000})});
         },
         "drawing node \"row\" in scene \"stage\" in effect \"scene1\"",
         false},
        // Five full-view filters, each a chain of dependent reads that wanders over a 4096 x
        // 4096 texture: a weighing's 64 x 64 texture stays in the cache, this one does not.
        {"DependentReadsInALargeTexture",
         [](Show::ShowWriter& w, EFX::Track& track) {
             w.addImage("ground.png", Show::solid(4096, 4096, {90, 60, 30, 255}));
             w.addRendererResource();
             w.addProgram("wander.glsl", std::string(kPlainVertexStage) + "#fragmentprogram\n"
                                                             "uniform sampler2D Texture0;\n"
                                                             "void main() {\n"
                                                             "    vec2 at = gl_TexCoord[0].xy;\n"
                                                             "    vec4 c = vec4(0.0);\n"
                                                             "    for (int i = 0; i < 56; ++i) {\n"
                                                             "        c = texture2D(Texture0, at);\n"
                                                             "        at = fract(at * 31.7 + c.rg + 0.123);\n"
                                                             "    }\n"
                                                             "    gl_FragColor = c;\n"
                                                             "}\n");
             for (int i = 1; i <= 5; ++i)
                 addFilter(track, "filter" + std::to_string(i), "ground.png", "wander.glsl");
         },
         "the GPU drew effects \"filter1\", \"filter2\", \"filter3\", \"filter4\", \"filter5\"",
         false},
    };
    return kinds;
}

void saveHeavyShow(const PlayerProcess& player, const HeavyFrame& kind)
{
    EFX::registerClasses();
    Show::ShowWriter writer;
    Core::Ref<EFX::Track> track = Show::timedNode<EFX::Track>("show", 0, kEndSec);
    kind.fill(writer, *track);
    Show::MusicDesc music;
    music.seconds = kEndSec + 0.5f;
    writer.addMusic("music.ogg", Show::encodeOggVorbis(Show::synthesiseMusic(music), 2, music.sampleRate));
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    writer.save(player.folder() + "/demo.ppc");
    // "scenes.sg" and "renderer.rend" are written from the libraries: the next show starts without these.
    SG::SceneLibrary::destroyInstance();
    SG::MeshLibrary::destroyInstance();
    Rend::TextureLibrary::destroyInstance();
    Rend::ShaderLibrary::destroyInstance();
}

} // namespace PlayerTest
