#include "show/SampleShow.h"

#include "show/Music.h"
#include "show/TrackParts.h"

#include "Core/FloatVariable.h"
#include "Core/IntegerVariable.h"
#include "Core/StringVariable.h"
#include "Core/VectorVariable.h"
#include "EFX/BitmapExplosionEffect.h"
#include "EFX/BlocksEffect.h"
#include "EFX/CreationQuadsEffect.h"
#include "EFX/CreationRaysEffect.h"
#include "EFX/DeformerEffect.h"
#include "EFX/DiffusionEffect.h"
#include "EFX/DistortEffect.h"
#include "EFX/EFXRegistration.h"
#include "EFX/KnifeExplosionEffect.h"
#include "EFX/SceneEffect.h"
#include "EFX/Sequence.h"
#include "EFX/SplineBrushEffect.h"
#include "EFX/TentacleEffect.h"
#include "EFX/Track.h"
#include "EFX/TrackResource.h"
#include "EFX/TunnelEffect.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Show {

namespace {

using Core::FloatVariable;
using Core::IntegerVariable;
using Core::StringVariable;
using Core::Vector2Variable;
using Core::Vector4Variable;

constexpr int32_t kBeatsPerMinute = 120; // the music's tempo: a beat every half second
constexpr int32_t kKickBand = 1;         // about 86 Hz: the kick drum
constexpr int32_t kHatBand = 120;        // about 10 kHz: the hi-hat

// One scene: a sequence of effects over [start, end] seconds of the show.
struct Scene {
    const char* name;
    float startSec, endSec;
    void (*fill)(EFX::Sequence& scene, float startSec, float endSec);
};

void tunnel(EFX::Sequence& scene, float start, float end)
{
    auto effect = timedNode<EFX::TunnelEffect>("tunnel", start, end);
    parameter<StringVariable>(*effect, "Texture")->setValue("plasma.png");
    parameter<FloatVariable>(*effect, "Speed")->setEnvelope(linearEnvelope({{start, 0.5f}, {end, 3.0f}}));
    parameter<FloatVariable>(*effect, "Rotation")->setFunction(sine(0.25f, -0.5f, 0.5f));
    // The tube's waves swell with every kick.
    parameter<FloatVariable>(*effect, "Circular Amplitude")->setFunction(spectrumBand(kKickBand, 2.0f, 2));
    parameter<FloatVariable>(*effect, "Param 1")->setFunction(expression("0.5 + 0.5 * sin(time * 3.14159)"));
    scene.addChild(effect);
}

void diffusion(EFX::Sequence& scene, float start, float end)
{
    auto effect = timedNode<EFX::DiffusionEffect>("diffusion", start, end);
    parameter<StringVariable>(*effect, "Texture")->setValue("rings.png");
    setEnumByName(*effect, "DrawMode", "additive");
    parameter<Vector2Variable>(*effect, "Scale")->setFunction(0, sine(0.5f, 0.8f, 1.2f));
    parameter<Vector2Variable>(*effect, "Scale")->setFunction(1, expression("1 + fft(1) * 0.5", Core::Function::Multiply));
    scene.addChild(effect);
}

void creation(EFX::Sequence& scene, float start, float end)
{
    auto rays = timedNode<EFX::CreationRaysEffect>("rays", start, end);
    parameter<StringVariable>(*rays, "Texture")->setValue("stripes.png");
    parameter<FloatVariable>(*rays, "Radius")->setFunction(spectrumBand(kKickBand, 0.3f));
    parameter<Vector2Variable>(*rays, "Position")->setFunction(0, sine(0.2f, 0.3f, 0.7f));
    auto quads = timedNode<EFX::CreationQuadsEffect>("quads", start + 2, end);
    parameter<StringVariable>(*quads, "Texture")->setValue("checker.png");
    parameter<FloatVariable>(*quads, "Size")->setFunction(expression("0.05 + fft(120) * 2"));
    setEnumByName(*quads, "DrawMode", "additive");
    scene.addChild(rays);
    scene.addChild(quads);
}

void blocks(EFX::Sequence& scene, float start, float end)
{
    auto effect = timedNode<EFX::BlocksEffect>("blocks", start, end);
    parameter<StringVariable>(*effect, "Texture")->setValue("checker.png");
    parameter<FloatVariable>(*effect, "Closure")->setEnvelope(linearEnvelope({{start, 0}, {end, 1}}));
    parameter<FloatVariable>(*effect, "Angle")->setFunction(spectrumBand(kKickBand, 0.5f));
    auto distort = timedNode<EFX::DistortEffect>("distort", start, end);
    parameter<StringVariable>(*distort, "Texture")->setValue("plasma.png");
    parameter<FloatVariable>(*distort, "Distort")->setFunction(expression("fft(1) * 0.2 + fft(2) * 0.1"));
    parameter<FloatVariable>(*distort, "Frequency")->setFunction(sine(0.5f, 2, 6));
    scene.addChild(distort);
    scene.addChild(effect);
}

void explosions(EFX::Sequence& scene, float start, float end)
{
    auto bitmap = timedNode<EFX::BitmapExplosionEffect>("bitmap explosion", start, end);
    parameter<StringVariable>(*bitmap, "Texture")->setValue("rings.png");
    parameter<FloatVariable>(*bitmap, "Explode")->setEnvelope(linearEnvelope({{start, 0}, {end, 1}}));
    parameter<FloatVariable>(*bitmap, "Scale")->setFunction(spectrumBand(kHatBand, 4.0f));
    auto knife = timedNode<EFX::KnifeExplosionEffect>("knife explosion", start + 1, end);
    parameter<StringVariable>(*knife, "Texture")->setValue("stripes.png");
    parameter<FloatVariable>(*knife, "Explode")->setFunction(expression("if time <= 24 then 0 else (time - 24) / 3 endif"));
    parameter<IntegerVariable>(*knife, "Knives")->setValue(12);
    scene.addChild(bitmap);
    scene.addChild(knife);
}

void finale(EFX::Sequence& scene, float start, float end)
{
    auto deformer = timedNode<EFX::DeformerEffect>("deformer", start, end);
    parameter<StringVariable>(*deformer, "Texture")->setValue("plasma.png");
    parameter<FloatVariable>(*deformer, "Pressure")->setFunction(spectrumBand(kKickBand, 1.0f, 3));
    auto brush = timedNode<EFX::SplineBrushEffect>("brush", start, end);
    parameter<StringVariable>(*brush, "Texture")->setValue("stripes.png");
    parameter<FloatVariable>(*brush, "BrushSize")->setFunction(expression("8 + fft(1) * 16"));
    auto tentacle = timedNode<EFX::TentacleEffect>("tentacle", start, end);
    parameter<StringVariable>(*tentacle, "Texture")->setValue("rings.png");
    parameter<IntegerVariable>(*tentacle, "Num. Joints")->setValue(12);
    parameter<Vector2Variable>(*tentacle, "Effector")->setFunction(0, sine(0.5f, -0.5f, 0.5f));
    parameter<Vector2Variable>(*tentacle, "Effector")->setFunction(1, expression("cos(time * 2) * 0.5"));
    // Scenes arrive with the scene graph; a scene effect naming no known scene draws nothing.
    auto sceneEffect = timedNode<EFX::SceneEffect>("scene", start, end);
    parameter<StringVariable>(*sceneEffect, "Scene")->setValue("scene");
    parameter<FloatVariable>(*sceneEffect, "Time Offset")->setEnvelope(linearEnvelope({{start, 0}, {end, end - start}}));
    scene.addChild(deformer);
    scene.addChild(brush);
    scene.addChild(tentacle);
    scene.addChild(sceneEffect);
}

// The show, in order. Scenes may overlap; each lists its own effects.
const Scene kScenes[] = {
    {"tunnel", 0, 8, tunnel},
    {"diffusion", 6, 13, diffusion},
    {"creation", 12, 19, creation},
    {"blocks", 18, 23, blocks},
    {"explosions", 22, 27, explosions},
    {"finale", 26, 30, finale},
};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addImages(ShowWriter& writer)
{
    writer.addImage("plasma.png", plasma(256, 256));
    writer.addImage("rings.png", rings(256, 256));
    writer.addImage("checker.png", checker(256, 256, 8));
    writer.addImage("stripes.png", stripes(256, 256, 12));
}

Core::Ref<EFX::Track> makeTrack(float endSec)
{
    auto track = timedNode<EFX::Track>("sample show", 0, endSec);
    track->setBPM(kBeatsPerMinute);
    const float scale = endSec / 30.0f; // the scenes are laid out for 30 seconds
    for (const Scene& s : kScenes) {
        auto scene = timedNode<EFX::Sequence>(s.name, s.startSec * scale, s.endSec * scale);
        s.fill(*scene, s.startSec * scale, s.endSec * scale);
        track->addChild(scene);
    }
    return track;
}

} // namespace

void writeSampleShow(ShowWriter& writer, const SampleShowDesc& desc)
{
    EFX::registerClasses();
    addImages(writer);
    writer.addFont("DejaVuSans.ttf", readFile(desc.fontPath), 32);
    for (int i = 0; i < kProgramCount; ++i)
        writer.addProgram(kPrograms[i]);
    writer.addRendererResource();
    MusicDesc music;
    music.seconds = desc.musicSeconds;
    writer.addMusic("music.ogg", encodeOggVorbis(synthesiseMusic(music), music.sampleRate));
    // The show ends a little before the music so the last frame is sure to reach its end.
    const float endSec = static_cast<float>(desc.musicSeconds) - 0.25f;
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(makeTrack(endSec))), EFX::TrackResource::kLoadOrder);
}

} // namespace Show
