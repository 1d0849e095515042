// Track content a demo maker writes often, with sizes that envelopes, waves, the music and
// expressions animate: each row is `count` effects of one class, all active over [0, 10]
// (TrackFixture::trackOf). Shared by the test that loads each row and the benchmark that
// times its frames.
// The rows draw from, by name: the image textures "picture" (64 x 64) and "small picture"
// (8 x 8), the internal textures "screen" (640 x 480) and "512 target" (512 x 512), the
// font "sans", and the show's programs "blur.glsl" and "glow.glsl".
#pragma once

#include "EFX/EffectTestHelpers.h"
#include "EFX/TrackFixture.h"

#include "Core/variables/VectorVariable.h"
#include "Math/FFTFunction.h"

#include <functional>
#include <string>

namespace TrackContent {

using EffectTesting::setInt;
using EffectTesting::setString;
using TrackFixture::parameter;

struct Row {
    const char* name;
    const char* className;
    int count;
    std::function<void(EFX::Node&)> setup;
    // A time at which its animated sizes are at their largest; the music's bands may be at
    // their bound at any time.
    float peakSec;
};

inline Core::Ref<Core::Function> spectrumBand(int32_t band, float scale)
{
    Core::Ref<Math::FFTFunction> f(new Math::FFTFunction);
    f->setBand(band);
    f->setScale(scale);
    return f;
}

inline const Row kRows[] = {
    {"SeventeenTitleLinesPulsingTo1_3", "TextEffect", 17,
     [](EFX::Node& e) {
         setString(e, "Font", "sans");
         setString(e, "Text", "A TITLE LINE OF THE DEMO");
         for (int c = 0; c < 2; ++c)
             parameter<Core::Vector2Variable>(e, "Scale")->setFunction(c, TrackFixture::sine(2, 0, 0.3f));
     },
     5.25f},
    {"GLSLBlurOf512WhoseIterationsPulse1To4", "BlurEffect", 1,
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "512 target");
         setInt(e, "Iterations", 0);
         parameter<Core::IntegerVariable>(e, "Iterations")->setFunction(TrackFixture::sine(1, 1, 4));
     },
     5.5f},
    {"TwoBoxBlursWhoseRadiusFollowsABand", "BoxBlurEffect", 2,
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "screen");
         setInt(e, "Radius", 1);
         parameter<Core::IntegerVariable>(e, "Radius")->setFunction(spectrumBand(2, 15));
     },
     5},
    {"PulsingGlow", "GlowEffect", 1,
     [](EFX::Node& e) {
         setString(e, "Source", "picture");
         setString(e, "Destination", "screen");
         setInt(e, "Iterations", 2);
         parameter<Core::IntegerVariable>(e, "Iterations")->setFunction(TrackFixture::sine(0.5f, 0, 4));
         parameter<Core::FloatVariable>(e, "Multiply")->setFunction(spectrumBand(2, 2));
     },
     5},
    {"NoisePictureWhoseSizeFollowsAnEnvelope", "ImageEffect", 1,
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         parameter<Core::IntegerVariable>(e, "Width")->setEnvelope(TrackFixture::linearEnvelope(0, 64, 10, 640));
         parameter<Core::IntegerVariable>(e, "Height")->setEnvelope(TrackFixture::linearEnvelope(0, 48, 10, 480));
     },
     9.9f},
    {"PictureZoomingIn", "ImageEffect", 3,
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         parameter<Core::Vector2Variable>(e, "Scale")->setFunction(0, TrackFixture::expression("1 + time * 0.2"));
     },
     9.9f},
    {"TextFadingIn", "TextEffect", 4,
     [](EFX::Node& e) {
         setString(e, "Font", "sans");
         setString(e, "Text", "GREETINGS");
         parameter<Core::Vector4Variable>(e, "Color")->setFunction(3, TrackFixture::expression("time * 0.5 - 1"));
         parameter<Core::Vector2Variable>(e, "Scale")->setFunction(0, TrackFixture::expression("if time <= 2 then time * 0.5 else 1 endif"));
     },
     9.9f},
    {"BrushFollowingTheBass", "SplineBrushEffect", 1,
     [](EFX::Node& e) {
         setString(e, "Texture", "picture");
         setString(e, "Brush", "small picture");
         parameter<Core::FloatVariable>(e, "Segments")->setValue(64.0f);
         parameter<Core::FloatVariable>(e, "BrushSize")->setFunction(TrackFixture::expression("fft(1) * 24"));
     },
     9.9f}, // its stamps add up to the end
};

} // namespace TrackContent
