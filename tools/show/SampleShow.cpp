#include "show/SampleShow.h"

#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/SampleScenes.h"
#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/BitmapExplosionEffect.h"
#include "EFX/image/BlendEffect.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/post/BlurEffect.h"
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/image/CopyTextureEffect.h"
#include "EFX/procedural/CreationQuadsEffect.h"
#include "EFX/procedural/CreationRaysEffect.h"
#include "EFX/procedural/DeformerEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/post/DisplacementEffect.h"
#include "EFX/image/DissolveEffect.h"
#include "EFX/procedural/DistortEffect.h"
#include "EFX/post/DitherEffect.h"
#include "EFX/EFXRegistration.h"
#include "EFX/post/FilterEffect.h"
#include "EFX/post/GlowEffect.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/procedural/KnifeExplosionEffect.h"
#include "EFX/image/NoiseEffect.h"
#include "EFX/post/RadialBlurEffect.h"
#include "EFX/image/RenderTargetEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/post/SpiralBlurEffect.h"
#include "EFX/procedural/SplineBrushEffect.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/image/TextEffect.h"
#include "EFX/post/TextureProgramEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "EFX/procedural/TunnelEffect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <filesystem>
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
using Math::Vector2;
using Math::Vector4;

constexpr int32_t kBeatsPerMinute = 120; // the music's tempo: a beat every half second
const char* const kFont = "DejaVuSans.ttf";

// One scene: a sequence of effects over [start, end] seconds of the show, drawn in order.
struct Scene {
    const char* name;
    float startSec, endSec;
    void (*fill)(EFX::Sequence& scene, float startSec, float endSec);
};

// The expression with the marks {finale}, {end} and {end-1.25} replaced by those times of
// the show (the expressions' "-" and "<=" bind to the right, so the sums are made here).
std::string timeline(std::string text)
{
    const std::pair<const char*, float> marks[] = {
        {"{finale}", kFinaleStartSec}, {"{end}", kShowEndSec}, {"{end-1.25}", kShowEndSec - 1.25f}};
    for (const auto& [mark, sec] : marks)
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, std::strlen(mark), std::to_string(sec));
    return text;
}

// Multiplies every component of a colour by an expression (a fade, say).
void fadeColor(EFX::Node& effect, const char* fade)
{
    auto color = parameter<Vector4Variable>(effect, "Color");
    for (int c = 0; c < 4; ++c)
        color->setFunction(c, expression(fade, Core::Function::Multiply));
}

// Both scale components grow with the kick.
void pulseScale(EFX::Node& effect, Vector2 base, float kickScale)
{
    auto scale = parameter<Vector2Variable>(effect, "Scale");
    scale->setValue(base);
    scale->setFunction(0, spectrumBand(kKickBand, kickScale));
    scale->setFunction(1, spectrumBand(kKickBand, kickScale));
}

Core::Ref<EFX::ImageEffect> image(const char* name, const char* texture, float start, float end, int width, int height)
{
    auto effect = timedNode<EFX::ImageEffect>(name, start, end);
    parameter<StringVariable>(*effect, "Texture")->setValue(texture);
    parameter<IntegerVariable>(*effect, "Width")->setValue(width);
    parameter<IntegerVariable>(*effect, "Height")->setValue(height);
    return effect;
}

Core::Ref<EFX::TextEffect> text(const char* name, const char* words, float start, float end, Vector2 position)
{
    auto effect = timedNode<EFX::TextEffect>(name, start, end);
    parameter<StringVariable>(*effect, "Font")->setValue(kFont);
    parameter<StringVariable>(*effect, "Text")->setValue(words);
    parameter<Vector2Variable>(*effect, "Position")->setValue(position);
    return effect;
}

// The textures later scenes draw, made before anything else in the frame: the blurs draw
// their passes in the frame's corner, which the backdrop's clear then wipes.
void offscreen(EFX::Sequence& scene, float, float)
{
    // For the rings scene: their glow, brighter on every kick, and their zoom blur.
    float start = 6, end = 14;
    auto glow = timedNode<EFX::GlowEffect>("glow", start, end);
    parameter<StringVariable>(*glow, "Source")->setValue("rings.png");
    parameter<StringVariable>(*glow, "Destination")->setValue("glow");
    parameter<FloatVariable>(*glow, "Multiply")->setFunction(spectrumBand(kKickBand, 2.0f));
    parameter<Vector4Variable>(*glow, "Color")->setValue(Vector4(0.3f, 0.1f, 0.5f, 0));
    auto radial = timedNode<EFX::RadialBlurEffect>("radial blur", start, end);
    parameter<StringVariable>(*radial, "Source")->setValue("rings.png");
    parameter<StringVariable>(*radial, "Destination")->setValue("radial");
    // Into a 128 x 128 texture, which the zoom's softness hides: half the passes' pixels of
    // 256 x 256, and half the radius for the same spread.
    parameter<IntegerVariable>(*radial, "Radius")->setValue(6);
    parameter<IntegerVariable>(*radial, "Radius")->setFunction(spectrumBand(kKickBand, 20.0f));
    scene.addChild(radial);
    scene.addChild(glow);

    // For the greetings scene: the clouds box-blurred more on every kick, the sunburst
    // blurred by the GLSL program, the rings spun by the spiral blur. Blurred pictures lose
    // nothing at a quarter of the size, so these draw into 64 x 64 textures with radii to
    // match: each pass costs the player's thread a copy back from the frame (the driver
    // waits for the drawing first), so every halving of the size saves one pass of each
    // doubling blur.
    start = 18, end = 22;
    auto boxBlur = timedNode<EFX::BoxBlurEffect>("box blur", start, end);
    parameter<StringVariable>(*boxBlur, "Source")->setValue("clouds.png");
    parameter<StringVariable>(*boxBlur, "Destination")->setValue("blur");
    parameter<IntegerVariable>(*boxBlur, "Radius")->setValue(1);
    parameter<IntegerVariable>(*boxBlur, "Radius")->setFunction(spectrumBand(kKickBand, 15.0f));
    // One pass of the 9-tap kernel at this size is wider than two were at twice the size.
    auto glslBlur = timedNode<EFX::BlurEffect>("glsl blur", start, end);
    parameter<StringVariable>(*glslBlur, "Source")->setValue("sunburst.png");
    parameter<StringVariable>(*glslBlur, "Destination")->setValue("soft");
    parameter<IntegerVariable>(*glslBlur, "Iterations")->setValue(1);
    auto spiral = timedNode<EFX::SpiralBlurEffect>("spiral blur", start, end);
    // The round sprite: nothing at all near its square's edge, where the edges filter of
    // the scene's last second would outline the faintest step.
    parameter<StringVariable>(*spiral, "Source")->setValue("ring sprite.png");
    parameter<StringVariable>(*spiral, "Destination")->setValue("spun");
    parameter<FloatVariable>(*spiral, "Twist")->setFunction(sine(0.25f, -45, 45));
    parameter<IntegerVariable>(*spiral, "Radius")->setValue(4);
    // The spiral blur first, on the black the frame starts from: its passes turn, so the
    // corners of their square keep what the frame held there, which the other blurs' passes
    // would have left.
    scene.addChild(spiral);
    scene.addChild(boxBlur);
    scene.addChild(glslBlur);
}

// The whole show: the screen cleared to a deep blue that flashes with the kick (the 3D
// stages play on it), and until the stages the plasma slowly turning behind everything.
void backdrop(EFX::Sequence& scene, float start, float end)
{
    auto clear = timedNode<EFX::RenderTargetEffect>("clear", start, end);
    setEnumByName(*clear, "ClearMask", "color, depth, stencil");
    auto clearColor = parameter<Vector4Variable>(*clear, "Color");
    clearColor->setValue(Vector4(0.03f, 0.04f, 0.16f, 1));
    clearColor->setFunction(2, spectrumBand(kKickBand, 0.4f));
    scene.addChild(clear);

    auto plasma = image("plasma", "plasma.png", start, kStagesStartSec, 640, 480);
    parameter<Vector4Variable>(*plasma, "Color")->setValue(Vector4(0.55f, 0.55f, 0.55f, 1));
    fadeColor(*plasma, "if time <= 3 then time / 3 else 1 endif"); // in from black
    parameter<FloatVariable>(*plasma, "Angle")->setFunction(sine(0.05f, -0.3f, 0.3f));
    pulseScale(*plasma, Vector2(1.3f, 1.3f), 0.4f);
    scene.addChild(plasma);
}

void title(EFX::Sequence& scene, float start, float end)
{
    auto name = text("title", "DEMO PLAYER", start + 0.5f, end, Vector2(320, 200));
    pulseScale(*name, Vector2(1.4f, 1.4f), 0.5f);
    fadeColor(*name, "if time <= 2.5 then (time - 0.5) / 2 else if 6.5 <= time then (8 - time) / 1.5 else 1 endif endif");
    auto line = text("subtitle", "made in code, in time with its music", start + 1.5f, end, Vector2(320, 290));
    parameter<Vector2Variable>(*line, "Scale")->setValue(Vector2(0.7f, 0.7f));
    parameter<FloatVariable>(*line, "Angle")->setFunction(sine(0.5f, -2, 2));
    fadeColor(*line, "if time <= 3 then (time - 1.5) / 1.5 else if 6.5 <= time then (8 - time) / 1.5 else 1 endif endif");
    // Flying down a tunnel of clouds that speeds up towards the rings.
    auto tunnel = timedNode<EFX::TunnelEffect>("tunnel", start, end);
    parameter<StringVariable>(*tunnel, "Texture")->setValue("clouds.png");
    parameter<FloatVariable>(*tunnel, "Speed")->setEnvelope(linearEnvelope({{start, 0.5f}, {end, 3.0f}}));
    parameter<FloatVariable>(*tunnel, "Circular Amplitude")->setFunction(spectrumBand(kKickBand, 2.0f, 2));
    scene.addChild(tunnel);
    scene.addChild(name);
    scene.addChild(line);
}

// The rings' colour over their scene: a fade times a hue that drifts from magenta to teal
// (red down, green up), so each second of the scene looks unlike the one before.
void ringsHue(EFX::Node& effect, const char* fade)
{
    const std::string f = std::string("(") + fade + ")";
    const std::string hue[3] = {f + " * (1.15 + (6 - time) * 0.1)", f + " * (0.5 + (time - 6) * 0.12)", f};
    auto color = parameter<Vector4Variable>(effect, "Color");
    for (int c = 0; c < 3; ++c)
        color->setFunction(c, expression(hue[c].c_str(), Core::Function::Multiply));
    color->setFunction(3, expression(fade, Core::Function::Multiply));
}

// The rings and their halo slide slowly from left of centre to right of it.
void ringsDrift(EFX::Node& effect)
{
    parameter<Vector2Variable>(effect, "Position")->setFunction(0, expression("(time - 10) * 18"));
}

void rings(EFX::Sequence& scene, float start, float end)
{
    auto big = image("rings", "rings.png", start, end, 480, 480);
    setEnumByName(*big, "DrawMode", "additive");
    pulseScale(*big, Vector2(0.7f, 0.7f), 1.5f);
    parameter<FloatVariable>(*big, "Angle")->setFunction(expression("time * 0.5"));
    // Dimmer than full: the rings, their zoom blur and their halo all add up at the centre.
    ringsHue(*big, "if time <= 7 then (time - 6) * 0.55 else if 13 <= time then (14 - time) * 0.55 else 0.55 endif endif");
    ringsDrift(*big);
    auto small = image("small rings", "rings.png", start + 2, end, 160, 160);
    setEnumByName(*small, "DrawMode", "additive");
    parameter<Vector2Variable>(*small, "Position")->setValue(Vector2(0, 0)); // the sines give it all
    parameter<Vector2Variable>(*small, "Position")->setFunction(0, sine(0.25f, 120, 520));
    parameter<Vector2Variable>(*small, "Position")->setFunction(1, sine(0.5f, 120, 360));
    parameter<Vector2Variable>(*small, "Scale")->setValue(Vector2(0.8f, 0.8f));
    parameter<Vector2Variable>(*small, "Scale")->setFunction(0, spectrumBand(kHatBand, 20.0f));
    parameter<Vector2Variable>(*small, "Scale")->setFunction(1, spectrumBand(kHatBand, 20.0f));
    // The clouds swirled through each diffusion field in turn, a field every 0.8 s, dimmed
    // so that the rings glow over them.
    auto diffusion = timedNode<EFX::DiffusionEffect>("diffusion", start, end);
    parameter<StringVariable>(*diffusion, "Texture")->setValue("clouds.png");
    parameter<Vector4Variable>(*diffusion, "Color")->setValue(Vector4(0.45f, 0.45f, 0.55f, 1));
    parameter<Core::EnumVariable>(*diffusion, "Type")->setEnvelope(linearEnvelope({{start, 1}, {end, 11}}));
    parameter<Vector2Variable>(*diffusion, "Scale")->setFunction(0, sine(0.5f, 0.8f, 1.2f));
    auto behind = image("zoomed rings", "radial", start, end, 640, 480);
    setEnumByName(*behind, "DrawMode", "additive");
    ringsHue(*behind, "if time <= 7 then (time - 6) * 0.55 else 0.55 endif");
    // The rings' glow, brighter on every kick, and a zoom blur of them behind.
    auto halo = image("halo", "glow", start, end, 560, 560);
    setEnumByName(*halo, "DrawMode", "additive");
    pulseScale(*halo, Vector2(0.8f, 0.8f), 1.0f);
    ringsHue(*halo, "1");
    ringsDrift(*halo);
    scene.addChild(diffusion);
    scene.addChild(behind);
    scene.addChild(halo);
    scene.addChild(big);
    scene.addChild(small);
}

// Rays of light shoot out of a turning sunburst and squares of cloud grow along them; then
// the picture breaks into blocks that shrink over the scene and jump on every kick.
void sparks(EFX::Sequence& scene, float start, float end)
{
    auto sun = image("sunburst", "sunburst.png", start, end, 640, 640);
    setEnumByName(*sun, "DrawMode", "additive");
    parameter<FloatVariable>(*sun, "Angle")->setFunction(expression("(time - 12) * 12"));
    pulseScale(*sun, Vector2(1.0f, 1.0f), 0.5f);
    fadeColor(*sun, "if time <= 13 then (time - 12) * 0.7 else 0.7 endif"); // its core stays below white
    // Paths and sizes are planned once, so they follow envelopes; the kick and the hi-hat
    // brighten and thicken what is alive.
    auto rays = timedNode<EFX::CreationRaysEffect>("rays", start, end);
    parameter<StringVariable>(*rays, "Texture")->setValue("plasma.png");
    setEnumByName(*rays, "DrawMode", "additive");
    parameter<FloatVariable>(*rays, "Randomness")->setValue(0.2f);
    parameter<FloatVariable>(*rays, "Frequency")->setValue(16);
    parameter<FloatVariable>(*rays, "Duration")->setValue(1.0f);
    parameter<FloatVariable>(*rays, "Size")->setValue(0.35f);
    parameter<FloatVariable>(*rays, "Radius")->setEnvelope(linearEnvelope({{start, 0.3f}, {end, 1.1f}}));
    parameter<FloatVariable>(*rays, "LineSize")->setValue(5);
    parameter<FloatVariable>(*rays, "LineSize")->setFunction(spectrumBand(kKickBand, 8.0f));
    parameter<Vector4Variable>(*rays, "Color")->setFunction(3, spectrumBand(kHatBand, 4.0f));
    auto quads = timedNode<EFX::CreationQuadsEffect>("quads", start + 2, end);
    parameter<StringVariable>(*quads, "Texture")->setValue("clouds.png");
    parameter<FloatVariable>(*quads, "Frequency")->setValue(8);
    parameter<FloatVariable>(*quads, "Duration")->setValue(1.2f);
    parameter<FloatVariable>(*quads, "Size")->setEnvelope(linearEnvelope({{start + 2, 0.25f}, {end, 0.08f}}));
    parameter<Vector4Variable>(*quads, "Color")->setValue(Vector4(1, 0.8f, 0.6f, 0.8f));
    parameter<Vector4Variable>(*quads, "Color")->setFunction(3, spectrumBand(kKickBand, 0.6f));
    auto grab = timedNode<EFX::CopyTextureEffect>("grab", start + 3, end);
    parameter<StringVariable>(*grab, "Destination")->setValue("screen");
    auto pixelate = timedNode<EFX::PixelateEffect>("pixelate", start + 3, end);
    parameter<StringVariable>(*pixelate, "Texture")->setValue("screen");
    auto blocks = parameter<FloatVariable>(*pixelate, "PixelateSize");
    blocks->setEnvelope(linearEnvelope({{start + 3, 16}, {end, 3}}));
    blocks->setFunction(spectrumBand(kKickBand, 10.0f));
    // The last bar printed in two tones over the blocks, its threshold swaying: added, so
    // the dark tone leaves the blocks as they are.
    auto dither = timedNode<EFX::DitherEffect>("dither", end - 2, end);
    parameter<StringVariable>(*dither, "Texture")->setValue("screen");
    setEnumByName(*dither, "DrawMode", "additive");
    parameter<FloatVariable>(*dither, "Treshold")->setFunction(sine(0.5f, 0.05f, 0.3f));
    parameter<Vector4Variable>(*dither, "Color")->setValue(Vector4(0.55f, 0.4f, 0.15f, 1));
    scene.addChild(sun);
    scene.addChild(rays);
    scene.addChild(quads);
    scene.addChild(grab);
    scene.addChild(pixelate);
    scene.addChild(dither);
}

// The blurred clouds filling the screen, the blurred sunburst and the spun rings in two
// corners, the greetings; the plasma over them jitters at first and then flies apart in
// blocks; in the last second the picture's edges light up. It ends where the feedback comes
// in: the feedback's exploding picture covers the frame from its start.
void greetings(EFX::Sequence& scene, float start, float end)
{
    auto blurred = image("blurred", "blur", start, end, 640, 480);
    parameter<Vector4Variable>(*blurred, "Color")->setValue(Vector4(0.8f, 0.7f, 1.0f, 1));
    parameter<Vector2Variable>(*blurred, "Scale")->setFunction(0, sine(0.25f, 1.0f, 1.3f));
    parameter<Vector2Variable>(*blurred, "Scale")->setFunction(1, sine(0.25f, 1.0f, 1.3f));
    fadeColor(*blurred, "if time <= 18.5 then (time - 18) * 2 else 1 endif"); // in from the two tones' dark
    auto hello = text("greetings", "greetings to everyone\nwho makes things move", start + 0.5f, end,
                      Vector2(320, 240));
    parameter<Vector4Variable>(*hello, "Color")->setValue(Vector4(1, 0.85f, 0.3f, 1));
    pulseScale(*hello, Vector2(0.75f, 0.75f), 0.15f);
    auto distort = timedNode<EFX::DistortEffect>("distort", start, start + 1);
    parameter<StringVariable>(*distort, "Texture")->setValue("plasma.png");
    setEnumByName(*distort, "DrawMode", "additive");
    parameter<Vector4Variable>(*distort, "Color")->setValue(Vector4(0.5f, 0.4f, 0.5f, 1));
    parameter<FloatVariable>(*distort, "Distort")->setValue(0.03f);
    parameter<FloatVariable>(*distort, "Distort")->setFunction(expression("fft(1) * 0.2 + fft(2) * 0.1"));
    // Whole where the jitter stops (the two together cost the most of the scene), half way
    // off the screen by the end.
    auto blocks = timedNode<EFX::BlocksEffect>("blocks", start + 1, end);
    parameter<StringVariable>(*blocks, "Texture")->setValue("plasma.png");
    setEnumByName(*blocks, "DrawMode", "additive");
    parameter<FloatVariable>(*blocks, "Closure")->setEnvelope(linearEnvelope({{start + 1, 0}, {end, 0.5f}}));
    parameter<IntegerVariable>(*blocks, "Rows")->setValue(10);
    parameter<IntegerVariable>(*blocks, "Cols")->setValue(10);
    parameter<FloatVariable>(*blocks, "Outline")->setValue(0);
    parameter<Vector4Variable>(*blocks, "Color")->setValue(Vector4(0.6f, 0.5f, 0.65f, 1));
    auto soft = image("soft sunburst", "soft", start, end, 200, 200);
    parameter<Vector2Variable>(*soft, "Position")->setValue(Vector2(120, 120));
    setEnumByName(*soft, "DrawMode", "additive");
    pulseScale(*soft, Vector2(1, 1), 1.0f);
    auto spun = image("spun rings", "spun", start, end, 200, 200);
    parameter<Vector2Variable>(*spun, "Position")->setValue(Vector2(520, 360));
    setEnumByName(*spun, "DrawMode", "additive");
    // The last second: the edges of what is drawn light up, the letters' too.
    auto grab = timedNode<EFX::CopyTextureEffect>("grab", end - 1, end);
    parameter<StringVariable>(*grab, "Destination")->setValue("screen");
    auto edges = timedNode<EFX::FilterEffect>("edges", end - 1, end);
    parameter<StringVariable>(*edges, "Texture")->setValue("screen");
    parameter<StringVariable>(*edges, "Filter")->setValue("edges.glsl");
    setEnumByName(*edges, "DrawMode", "additive");
    parameter<Vector4Variable>(*edges, "Color")->setValue(Vector4(2, 2, 2, 1));
    parameter<FloatVariable>(*edges, "Width")->setValue(1024);
    parameter<FloatVariable>(*edges, "Height")->setValue(768);
    scene.addChild(blurred);
    scene.addChild(distort);
    scene.addChild(blocks);
    scene.addChild(soft);
    scene.addChild(spun);
    scene.addChild(hello);
    scene.addChild(grab);
    scene.addChild(edges);
}

// What is on screen is grabbed and drawn back smaller and turned: a feedback tunnel.
void feedback(EFX::Sequence& scene, float start, float end)
{
    auto sun = image("sunburst", "sunburst.png", start, end, 400, 400);
    setEnumByName(*sun, "DrawMode", "additive");
    parameter<FloatVariable>(*sun, "Angle")->setFunction(expression("time * 40"));
    pulseScale(*sun, Vector2(1, 1), 1.5f);
    auto grab = timedNode<EFX::CopyTextureEffect>("grab", start, end);
    parameter<StringVariable>(*grab, "Destination")->setValue("grab");
    auto echo = image("echo", "grab", start, end, 560, 420);
    setEnumByName(*echo, "DrawMode", "additive");
    parameter<Vector4Variable>(*echo, "Color")->setValue(Vector4(0.7f, 0.6f, 0.9f, 1));
    parameter<FloatVariable>(*echo, "Angle")->setFunction(sine(0.3f, -0.4f, 0.4f));
    auto bitmap = timedNode<EFX::BitmapExplosionEffect>("bitmap explosion", start, end);
    // Small clouds, which have no black: the rings' dark pixels flew at the viewer as black squares.
    // A particle a pixel, each tile four pixels wide over the picture's square: 64 x 32 of them
    // stack eight layers of tiles where a square picture would stack sixteen.
    parameter<StringVariable>(*bitmap, "Texture")->setValue("small clouds.png");
    parameter<StringVariable>(*bitmap, "Particle")->setValue("dot.png");
    parameter<FloatVariable>(*bitmap, "Scale")->setValue(0.8f);
    parameter<FloatVariable>(*bitmap, "Angle")->setFunction(expression("(time - 22) * 20"));
    parameter<FloatVariable>(*bitmap, "Explode")->setEnvelope(linearEnvelope({{start + 1, 0}, {end, 4}}));
    // Added over the rest, so the square hides nothing, and turning as it shatters.
    auto knife = timedNode<EFX::KnifeExplosionEffect>("knife explosion", start + 1, end);
    parameter<StringVariable>(*knife, "Texture")->setValue("clouds.png");
    setEnumByName(*knife, "DrawMode", "additive");
    parameter<Vector4Variable>(*knife, "Color")->setValue(Vector4(0.6f, 0.5f, 0.7f, 1));
    parameter<FloatVariable>(*knife, "Explode")->setFunction(expression("if time <= 24 then 0 else (time - 24) / 3 endif"));
    parameter<FloatVariable>(*knife, "Angle")->setFunction(expression("if time <= 24 then 0 else (time - 24) * 25 endif"));
    // The whole frame, wobbling through the plasma as a displacement map, then posterized,
    // then screened over the rings: each takes the frame as it stands.
    auto frame = timedNode<EFX::CopyTextureEffect>("frame", start, end);
    parameter<StringVariable>(*frame, "Destination")->setValue("screen");
    auto wobble = timedNode<EFX::DisplacementEffect>("wobble", start, end - 3);
    // The map scrolls and repeats, so it must tile: a map that does not shifts the picture
    // by different amounts on either side of its wrap and tears it along those lines.
    parameter<StringVariable>(*wobble, "Displacement Map")->setValue("clouds.png");
    parameter<StringVariable>(*wobble, "Texture")->setValue("screen");
    auto offset = parameter<Vector2Variable>(*wobble, "Offset");
    offset->setFunction(0, expression("time * 40")); // in pixels, as the strength
    offset->setFunction(1, sine(0.2f, 0, 200));
    auto strength = parameter<Vector2Variable>(*wobble, "Displacement Scale");
    strength->setValue(Vector2(16, 16));
    strength->setFunction(0, spectrumBand(kKickBand, 20.0f));
    strength->setFunction(1, spectrumBand(kKickBand, 20.0f));
    auto posterize = timedNode<EFX::PosterizeEffect>("posterize", end - 3, end - 1.5f);
    parameter<StringVariable>(*posterize, "Texture")->setValue("screen");
    // Coarse enough to show (half a level is more than 24 of 255), not so coarse that the tiles merge
    // into one flat colour.
    parameter<FloatVariable>(*posterize, "PosterizeLevel")->setEnvelope(linearEnvelope({{end - 3, 6}, {end - 1.5f, 5}}));
    auto mix = timedNode<EFX::BlendEffect>("screen mix", end - 1.5f, end);
    parameter<StringVariable>(*mix, "Base")->setValue("screen");
    parameter<StringVariable>(*mix, "Decal")->setValue("rings.png");
    parameter<StringVariable>(*mix, "Blender")->setValue("screenmix.glsl");
    scene.addChild(sun);
    scene.addChild(grab);
    scene.addChild(echo);
    scene.addChild(bitmap);
    scene.addChild(knife);
    scene.addChild(frame);
    scene.addChild(wobble);
    scene.addChild(posterize);
    scene.addChild(mix);
}

void finale(EFX::Sequence& scene, float start, float end)
{
    // The words across the top, clear of the tori and the tentacle, over a dark copy of
    // themselves a little down and right that keeps them readable on any backdrop. The
    // glyphs stand on the top line of the measured block: the block sits low enough that
    // the tallest letters keep clear of the top edge on the loudest kick.
    const std::string wordsFade = timeline("if time <= {finale} + 1 then time - {finale} else if {end-1.25} <= time then "
                                           "({end} - time) / 1.25 else 1 endif endif");
    auto thanks = text("thanks", "thanks for watching", start, end, Vector2(320, 62));
    pulseScale(*thanks, Vector2(0.75f, 0.75f), 0.2f);
    fadeColor(*thanks, wordsFade.c_str());
    auto shade = text("thanks shade", "thanks for watching", start, end, Vector2(323, 65));
    pulseScale(*shade, Vector2(0.75f, 0.75f), 0.2f);
    parameter<Vector4Variable>(*shade, "Color")->setValue(Vector4(0, 0, 0, 0.8f));
    parameter<Vector4Variable>(*shade, "Color")->setFunction(3, expression(wordsFade.c_str(), Core::Function::Multiply));
    // The plasma twirls where a wandering point passes, harder as the finale goes on; the
    // deformations are planned at init, so their strength follows an envelope.
    auto deformer = timedNode<EFX::DeformerEffect>("deformer", start, end);
    parameter<StringVariable>(*deformer, "Texture")->setValue("plasma.png");
    // In from the stages' dark and held dim and violet, so the words read over it as it
    // comes (the tone mapping doubles it).
    parameter<Vector4Variable>(*deformer, "Color")->setValue(Vector4(0.32f, 0.24f, 0.42f, 1));
    fadeColor(*deformer, timeline("if time <= {finale} + 1 then time - {finale} else 1 endif").c_str());
    setEnumByName(*deformer, "Operator", "twirl");
    parameter<FloatVariable>(*deformer, "Radius")->setValue(0.35f);
    parameter<FloatVariable>(*deformer, "Duration")->setValue(1.5f);
    parameter<FloatVariable>(*deformer, "Pressure")->setEnvelope(linearEnvelope({{start, 0.3f}, {end, 1.2f}}));
    parameter<Vector2Variable>(*deformer, "Position")->setValue(Vector2(0, 0)); // the sines give it all
    parameter<Vector2Variable>(*deformer, "Position")->setFunction(0, sine(0.3f, 0.3f, 0.7f));
    parameter<Vector2Variable>(*deformer, "Position")->setFunction(1, sine(0.45f, 0.35f, 0.65f));
    // A soft brush wanders over the screen: the clouds cover the frame except the stroke.
    auto brush = timedNode<EFX::SplineBrushEffect>("brush", start + 1, end);
    parameter<StringVariable>(*brush, "Texture")->setValue("clouds.png");
    parameter<StringVariable>(*brush, "Brush")->setValue("soft dot.png");
    parameter<FloatVariable>(*brush, "BrushSize")->setValue(24);
    parameter<FloatVariable>(*brush, "BrushSize")->setFunction(expression("fft(1) * 24"));
    parameter<Vector2Variable>(*brush, "Position")->setValue(Vector2(0, 0)); // the sines give it all
    parameter<Vector2Variable>(*brush, "Position")->setFunction(0, sine(0.35f, 90, 550));
    parameter<Vector2Variable>(*brush, "Position")->setFunction(1, sine(0.55f, 90, 390));
    // The tentacle reaches for a point circling above and below its line.
    auto tentacle = timedNode<EFX::TentacleEffect>("tentacle", start, end);
    parameter<StringVariable>(*tentacle, "Texture")->setValue("ring sprite.png");
    parameter<FloatVariable>(*tentacle, "Length")->setValue(480);
    // Joints 48 apart and at most 32 across: the squares never overlap, even where the
    // joints bend furthest (45 degrees between neighbours).
    parameter<FloatVariable>(*tentacle, "Start Size")->setValue(32);
    parameter<FloatVariable>(*tentacle, "End Size")->setValue(12);
    parameter<IntegerVariable>(*tentacle, "Num. Joints")->setValue(10);
    parameter<FloatVariable>(*tentacle, "Max. Change")->setValue(0.01f);
    parameter<Vector2Variable>(*tentacle, "Position")->setValue(Vector2(40, 280));
    parameter<Vector2Variable>(*tentacle, "Effector")->setValue(Vector2(0, 0)); // the sines give it all
    parameter<Vector2Variable>(*tentacle, "Effector")->setFunction(0, sine(0.4f, 250, 600));
    parameter<Vector2Variable>(*tentacle, "Effector")->setFunction(1, sine(0.6f, 220, 440)); // well below the words
    // The 3D scene of SampleScenes, from its own time 0.
    auto sceneEffect = timedNode<EFX::SceneEffect>("scene", start, end);
    parameter<StringVariable>(*sceneEffect, "Scene")->setValue("scene");
    parameter<FloatVariable>(*sceneEffect, "Time Offset")->setValue(-start);
    // Its per-pixel-lit companion: tori lit by the core, through the same cameras.
    auto litSceneEffect = timedNode<EFX::SceneEffect>("scene lit", start, end);
    parameter<StringVariable>(*litSceneEffect, "Scene")->setValue("scene lit");
    parameter<FloatVariable>(*litSceneEffect, "Time Offset")->setValue(-start);
    // The rings grow out from the centre over the finale; the frame is
    // tone-mapped and a little static flickers on every hi-hat.
    auto dissolve = timedNode<EFX::DissolveEffect>("dissolve", start, end);
    parameter<StringVariable>(*dissolve, "Texture")->setValue("rings.png");
    parameter<StringVariable>(*dissolve, "Pattern")->setValue("fade.png");
    // Half way the disc is a third of the frame's height, so the brush's stroke still
    // shows the plasma round it.
    parameter<FloatVariable>(*dissolve, "Dissolve")->setEnvelope(linearEnvelope({{start, 0.0f}, {end, 0.5f}}));
    auto grab = timedNode<EFX::CopyTextureEffect>("grab", start, end);
    parameter<StringVariable>(*grab, "Destination")->setValue("screen");
    auto tonemap = timedNode<EFX::TonemappingEffect>("tone mapping", start, end);
    parameter<StringVariable>(*tonemap, "Texture")->setValue("screen");
    // Exposure 2 with white at 2 lifts the shadows and mids and keeps white white (the
    // default, 1 and 1, would hand the frame back unchanged).
    parameter<Vector4Variable>(*tonemap, "Color")->setValue(Vector4(2, 2, 2, 2));
    auto staticNoise = timedNode<EFX::NoiseEffect>("static", start, end);
    parameter<StringVariable>(*staticNoise, "Noise")->setValue("noise.png");
    setEnumByName(*staticNoise, "DrawMode", "additive");
    auto noiseColor = parameter<Vector4Variable>(*staticNoise, "Color");
    noiseColor->setValue(Vector4(0.12f, 0.12f, 0.12f, 1));
    for (int c = 0; c < 3; ++c)
        noiseColor->setFunction(c, spectrumBand(kHatBand, 3.0f)); // a flicker, not a white-out
    parameter<Vector2Variable>(*staticNoise, "Offset")->setFunction(0, expression("floor(time * 30) * 37"));
    scene.addChild(deformer);
    scene.addChild(brush);
    scene.addChild(dissolve); // over the clouds, under the tentacle and the tori
    scene.addChild(tentacle);
    scene.addChild(sceneEffect);
    scene.addChild(litSceneEffect);
    scene.addChild(grab);
    scene.addChild(tonemap);
    scene.addChild(staticNoise);
    scene.addChild(shade);
    scene.addChild(thanks);
}

// The 3D stages, each from its own time 0, one after another, in front of a sky of slowly
// turning clouds tinted anew for each stage, and a short flash on every cut between them.
void stagesPart(EFX::Sequence& scene, float start, float end)
{
    const std::string first = std::to_string(start);
    auto sky = image("sky", "clouds.png", start, kFinaleStartSec, 640, 480);
    setEnumByName(*sky, "DrawMode", "additive"); // over the kick's blue flash of the clear
    parameter<FloatVariable>(*sky, "Angle")->setFunction(expression(("(time - " + first + ") * 2").c_str()));
    parameter<Vector2Variable>(*sky, "Scale")->setValue(Vector2(1.7f, 1.7f)); // the corners stay off screen as it turns
    const std::string turn = "(floor((time - " + first + ") / " + std::to_string(kStageSeconds) + ") % 3)";
    const std::string tints[3] = {"0.55 + 0.25 * " + turn, "0.6 + 0.1 * " + turn, "0.85 - 0.2 * " + turn};
    auto skyColor = parameter<Vector4Variable>(*sky, "Color");
    for (int c = 0; c < 3; ++c)
        skyColor->setFunction(c, expression(tints[c].c_str(), Core::Function::Multiply));
    scene.addChild(sky);
    for (size_t i = 0; i < kStageCount; ++i) {
        const float at = stageStartSec(i);
        auto stage = timedNode<EFX::SceneEffect>(stages()[i].name, at, at + kStageSeconds);
        parameter<StringVariable>(*stage, "Scene")->setValue(stages()[i].name);
        parameter<FloatVariable>(*stage, "Time Offset")->setValue(-at);
        scene.addChild(stage);
    }
    // A warm white flash added over the whole frame on each cut between stages, from four
    // fifths of full light down to nothing in kFlashSec, falling fast at first; it lasts
    // through the last stage's flash (the finale comes in by fading in).
    constexpr float kFlashSec = 0.3f;
    auto flash = image("cut flash", "flash.png", start, kFinaleStartSec - kStageSeconds + kFlashSec, 640, 480);
    setEnumByName(*flash, "DrawMode", "additive");
    const std::string sinceCut =
        "((time - " + first + ") - floor((time - " + first + ") / " + std::to_string(kStageSeconds) + ") * " +
        std::to_string(kStageSeconds) + ")"; // "-" binds to the right: the bracket keeps it a difference
    const std::string flashSec = std::to_string(kFlashSec), left = "(" + flashSec + " - " + sinceCut + ")";
    const std::string peak = std::to_string(0.8f / (kFlashSec * kFlashSec));
    fadeColor(*flash, ("if " + sinceCut + " <= " + flashSec + " then " + left + " * " + left + " * " + peak +
                       " else 0 endif").c_str());
    scene.addChild(flash);
}

// The show, in drawing order. Scenes may overlap.
const Scene kScenes[] = {
    {"offscreen", 0, kShowEndSec, offscreen},
    {"backdrop", 0, kShowEndSec, backdrop},
    {"title", 0, 8, title},
    {"rings", 6, 14, rings},
    {"sparks", 12, 18, sparks},
    {"greetings", 18, 22, greetings},
    {"feedback", 22, 28, feedback},
    {"stages", kStagesStartSec, kFinaleStartSec, stagesPart},
    {"finale", kFinaleStartSec, kShowEndSec, finale},
};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every "*.glsl" file of the folder, under its file name, in name order.
void addPrograms(ShowWriter& writer, const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".glsl")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::vector<uint8_t> text = readFile(file.string());
        writer.addProgram(file.filename().string(), std::string(text.begin(), text.end()));
    }
}

Core::Ref<EFX::Track> makeTrack()
{
    auto track = timedNode<EFX::Track>("sample show", 0, kShowEndSec);
    track->setBPM(kBeatsPerMinute);
    for (const Scene& s : kScenes) {
        auto scene = timedNode<EFX::Sequence>(s.name, s.startSec, s.endSec);
        s.fill(*scene, s.startSec, s.endSec);
        track->addChild(scene);
    }
    return track;
}

} // namespace

MusicDesc sampleShowMusic()
{
    MusicDesc music;
    music.seconds = kMusicSeconds;
    music.sections.buildUpSec = 6.0;
    music.sections.partASec = 12.0;
    music.sections.partBSec = kStagesStartSec;
    music.sections.accentEverySec = kStageSeconds;
    music.sections.finaleSec = kFinaleStartSec;
    return music;
}

void writeSampleShow(ShowWriter& writer, const SampleShowDesc& desc)
{
    EFX::registerClasses();
    writer.addImage("plasma.png", plasma(256, 256));
    writer.addImage("rings.png", rings(256, 256));
    writer.addImage("clouds.png", clouds(256, 256));
    writer.addImage("sunburst.png", sunburst(256, 256));
    writer.addImage("noise.png", noise(256, 256));
    writer.addImage("fade.png", radialFade(256, 256), ShowWriter::ImageAlpha::Kept); // the dissolve's order
    writer.addImage("small clouds.png", clouds(64, 32));
    // The tentacle's joints and the spiral blur's source: round, their square's corners
    // see-through.
    writer.addImage("ring sprite.png", ringSprite(64, 64), ShowWriter::ImageAlpha::Kept);
    // The bitmap explosion's tiles stay opaque: over the greetings' echo they hold back its
    // feedback, which runs to white through translucent ones. The brush stamps round and soft.
    writer.addImage("dot.png", softDot(32, 32));
    writer.addImage("soft dot.png", softDot(32, 32), ShowWriter::ImageAlpha::Kept);
    writer.addImage("flash.png", solid(8, 8, Rgba{255, 240, 220, 255}));
    writer.addInternalTexture("blur", 64, 64);
    writer.addInternalTexture("soft", 64, 64);
    writer.addInternalTexture("spun", 64, 64);
    writer.addInternalTexture("grab", 256, 256);
    writer.addInternalTexture("glow", 256, 256);
    writer.addInternalTexture("radial", 128, 128);
    writer.addInternalTexture("screen", 1024, 768); // the whole window
    writer.addFont(kFont, readFile(desc.fontPath), 32);
    addPrograms(writer, desc.glslFolder.empty() ? PLAYER_SHOW_GLSL_DIR : desc.glslFolder);
    addSampleScenes(writer);
    writer.addRendererResource();
    const MusicDesc music = sampleShowMusic();
    writer.addMusic("music.ogg", encodeOggVorbis(synthesiseMusic(music), 2, music.sampleRate));
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(makeTrack())), EFX::TrackResource::kLoadOrder);
}

} // namespace Show
