// The sample track our own writer makes, for tests, fuzz seeds and benchmarks: sequences,
// nested groups, mixed intervals and effects whose parameters carry envelopes, periodic
// functions and SEL expressions; and the container round trip of a track.
#pragma once

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/container/PPCFormat.h"
#include "Core/sel/SEL.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/procedural/BlocksEffect.h"
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/image/CopyTextureEffect.h"
#include "EFX/procedural/DiffusionEffect.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/image/RenderTargetEffect.h"
#include "EFX/scene/SceneEffect.h"
#include "EFX/track/Sequence.h"
#include "EFX/procedural/TentacleEffect.h"
#include "EFX/image/TextEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"
#include "EFX/procedural/TunnelEffect.h"
#include "Math/Envelope.h"
#include "Math/PeriodicFunction.h"

#include <functional>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>

namespace TrackFixture {

// Builds tracks in memory from named nodes whose parameters vary with time, and passes them
// through a container's bytes and back. node() gives a node its name and interval, parameter()
// finds a variable so that a value, envelope or function can be attached, and makeSampleTrack()
// joins such nodes into one nested tree with makePictures() as a branch. trackOf() instead fills a
// flat track with effects created by class name. containerBytes() and readTrack() are the two
// halves of the round trip.
template <class T>
Core::Ref<T> node(const std::string& name, float start, float end)
{
    Core::Ref<T> n(new T);
    n->setName(name);
    n->setTimeInterval(EFX::TimeInterval(start, end));
    return n;
}

// V must be the kind of variable the node declared: the cast makes a key of another kind throw
// just as an unknown key does, so callers can use the result without a check.
template <class V>
Core::Ref<V> parameter(EFX::Node& n, const char* key)
{
    Core::Ref<V> variable = Core::refCast<V>(n.findVariable(key));
    if (!variable)
        throw std::logic_error(std::string("no parameter ") + key);
    return variable;
}

inline Core::Ref<Math::Envelope> linearEnvelope(float t0, float v0, float t1, float v1)
{
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    // makeLinearKey takes the value first and the time second, the reverse of this function's own
    // argument order.
    envelope->insertKey(Math::Envelope::makeLinearKey(v0, t0));
    envelope->insertKey(Math::Envelope::makeLinearKey(v1, t1));
    return envelope;
}

// By default the result is added to the parameter's own value; Multiply scales that value instead.
inline Core::Ref<Core::Function> expression(const char* text, int32_t combineMode = Core::Function::Add)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    sel->setCombineMode(combineMode);
    return sel;
}

inline Core::Ref<Core::Function> sine(float frequency, float min, float max)
{
    Core::Ref<Math::SinusFunction> f(new Math::SinusFunction);
    f->setFrequency(frequency);
    f->setMin(min);
    f->setMax(max);
    return f;
}

// The image effects in one group, drawing off screen and back: [30, 50].
inline Core::Ref<EFX::Sequence> makePictures()
{
    auto pictures = node<EFX::Sequence>("pictures", 30, 50);
    auto toTarget = node<EFX::RenderTargetEffect>("to target", 30, 50);
    // The target is given by texture name, not by a reference to a texture object.
    parameter<Core::StringVariable>(*toTarget, "RenderTarget")->setValue("offscreen");
    // Several flags go into one string, separated by commas.
    Core::refCast<Core::EnumVariable>(toTarget->findVariable("ClearMask"))->setValueByName("color, depth");
    auto image = node<EFX::ImageEffect>("image", 30, 50);
    parameter<Core::StringVariable>(*image, "Texture")->setValue("stone");
    parameter<Core::FloatVariable>(*image, "Angle")->setEnvelope(linearEnvelope(30, 0, 50, 720));
    // Index 3 is the fourth component, alpha, so the picture pulses in opacity while its colour
    // stays constant.
    parameter<Core::Vector4Variable>(*image, "Color")->setFunction(3, sine(1, 0.25f, 1));
    Core::refCast<Core::EnumVariable>(image->findVariable("DrawMode"))->setValueByName("screen");
    // Shorter than its siblings, so the group mixes intervals.
    auto text = node<EFX::TextEffect>("text", 35, 45);
    parameter<Core::StringVariable>(*text, "Font")->setValue("sans");
    parameter<Core::StringVariable>(*text, "Text")->setValue("Hello");
    // Component 1 is y. The expression swings between 190 and 290, and in Add mode that goes on
    // top of the stored y.
    parameter<Core::Vector2Variable>(*text, "Position")->setFunction(1, expression("240 + sin(time) * 50"));
    auto blur = node<EFX::BoxBlurEffect>("blur", 30, 50);
    parameter<Core::StringVariable>(*blur, "Source")->setValue("stone");
    parameter<Core::StringVariable>(*blur, "Destination")->setValue("blurred");
    // A float envelope drives an integer parameter, so values between whole numbers occur:
    // halfway, at 40, the line from 1 to 32 gives 16.5.
    parameter<Core::IntegerVariable>(*blur, "Radius")->setEnvelope(linearEnvelope(30, 1, 50, 32));
    auto copy = node<EFX::CopyTextureEffect>("copy", 30, 50);
    parameter<Core::StringVariable>(*copy, "Destination")->setValue("grab");
    auto toScreen = node<EFX::RenderTargetEffect>("to screen", 30, 50);
    // The list order matters: the target switch comes before the drawing and the switch back comes
    // last. The element type is spelled out because the children are Refs of different classes,
    // from which no common type could be deduced.
    for (const auto& child : std::initializer_list<Core::Ref<EFX::Node>>{toTarget, image, text, blur, copy, toScreen})
        pictures->addChild(child);
    return pictures;
}

// show [0, 60]
//   intro [0, 10]: tunnel [0, 8], diffusion [5, 10]
//   main [10, 60]: nested [20, 30]: tentacle [20, 25]; scene [10, 60];
//     pictures [30, 50]: to target, image, text, box blur, copy, to screen [30, 50]
//   outro [55, 60]
inline Core::Ref<EFX::Track> makeSampleTrack()
{
    auto track = node<EFX::Track>("show", 0, 60);
    track->setBPM(120);

    // Intervals of nested nodes are written in show time, not relative to the parent, and each
    // lies within its parent's interval.
    auto intro = node<EFX::Sequence>("intro", 0, 10);
    auto tunnel = node<EFX::TunnelEffect>("tunnel", 0, 8);
    parameter<Core::FloatVariable>(*tunnel, "Speed")->setEnvelope(linearEnvelope(0, 1, 8, 4));
    parameter<Core::FloatVariable>(*tunnel, "Param 1")->setFunction(expression("sin(time * 2) * 0.5"));
    parameter<Core::StringVariable>(*tunnel, "Texture")->setValue("stone");
    // Overlaps the tunnel from 5 to 8, when both effects are active.
    auto diffusion = node<EFX::DiffusionEffect>("diffusion", 5, 10);
    Core::refCast<Core::EnumVariable>(diffusion->findVariable("Type"))->setValueByName("spiral center");
    parameter<Core::Vector2Variable>(*diffusion, "Scale")->setFunction(0, sine(0.5f, -1, 1));
    Core::refCast<Core::EnumVariable>(diffusion->findVariable("DrawMode"))->setValueByName("additive");
    intro->addChild(tunnel);
    intro->addChild(diffusion);

    auto main = node<EFX::Sequence>("main", 10, 60);
    auto nested = node<EFX::Sequence>("nested", 20, 30);
    auto tentacle = node<EFX::TentacleEffect>("tentacle", 20, 25);
    parameter<Core::IntegerVariable>(*tentacle, "Num. Joints")->setValue(12);
    // The one expression here that multiplies: with time in show seconds, y is scaled by 60 at 20
    // and by 75 at 25.
    parameter<Core::Vector2Variable>(*tentacle, "Effector")
        ->setFunction(1, expression("time * 3", Core::Function::Multiply));
    nested->addChild(tentacle);
    auto scene = node<EFX::SceneEffect>("scene", 10, 60);
    parameter<Core::StringVariable>(*scene, "Scene")->setValue("city");
    // Rises by one per second, so the offset equals the time minus 20: -10 at 10, 0 at 20 and 40
    // at 60.
    parameter<Core::FloatVariable>(*scene, "Time Offset")->setEnvelope(linearEnvelope(10, -10, 60, 40));
    main->addChild(nested);
    main->addChild(scene);
    main->addChild(makePictures());

    // Sits directly under the track, not in a sequence, and shares its whole interval with "main".
    auto outro = node<EFX::BlocksEffect>("outro", 55, 60);
    // With time in show seconds this runs from 0 at 55 to 1 at 60, passing 0.5 at 57.5.
    parameter<Core::FloatVariable>(*outro, "Closure")->setFunction(expression("(time - 55) / 5"));

    track->addChild(intro);
    track->addChild(main);
    track->addChild(outro);
    return track;
}

// A track "show" over [0, 10] of `count` effects of the registered class, each named
// "effect", active over the whole track and set up by `setup`.
inline Core::Ref<EFX::Track> trackOf(const std::string& className, int count,
                                     const std::function<void(EFX::Node&)>& setup)
{
    Core::Ref<EFX::Track> track = node<EFX::Track>("show", 0, 10);
    for (int i = 0; i < count; ++i) {
        // The class name must be registered and name a kind of Node, since the result is used at
        // once.
        Core::Ref<EFX::Node> effect = Core::refCast<EFX::Node>(Core::ClassRegistry::instance().create(className));
        effect->setName("effect");
        effect->setTimeInterval(EFX::TimeInterval(0, 10));
        // Runs once per effect, after the name and interval are set, so it may change either, and
        // functions it creates inside are not shared between effects.
        setup(*effect);
        track->addChild(effect);
    }
    return track;
}

// A container holding the track as its "track.efx" resource, as written to a file.
inline std::string containerBytes(const Core::Ref<EFX::Track>& track)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    container->add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)));
    std::ostringstream out;
    container->write(out);
    return out.str();
}

// Reads a container and returns the track of its "track.efx" resource (null when absent).
inline Core::Ref<EFX::Track> readTrack(const std::string& bytes)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    std::istringstream in(bytes);
    container->read(in);
    // The cast also gives null when the resource under that name is of another class, so that case
    // returns a null track too.
    Core::Ref<EFX::TrackResource> resource = Core::refCast<EFX::TrackResource>(container->find("track.efx"));
    return resource ? resource->getTrack() : Core::Ref<EFX::Track>();
}

} // namespace TrackFixture
