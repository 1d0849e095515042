// The parameters each image effect declares (key, description, flags, default) and the
// names its init resolves, without a GL context: lookups of absent names give null.
#include "EFX/post/BoxBlurEffect.h"
#include "EFX/image/CopyTextureEffect.h"
#include "EFX/EFXFixture.h"
#include "EFX/image/ImageEffect.h"
#include "EFX/image/RenderTargetEffect.h"
#include "EFX/image/TextEffect.h"
#include "EFX/TrackFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Holds a factory instead of a class name, so the declaration test builds the object directly and
// does not depend on the class registry.
struct DeclarationCase {
    const char* name;
    std::function<Core::Ref<EFX::Effect>()> make;
    const char* parameters; // EFXTestText::describeParameters at time 0
    friend void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }
};

// One instantiation per effect class serves as the factory in the table. T needs a default
// constructor and must derive from EFX::Effect, and the returned reference owns the new object.
template <class T>
Core::Ref<EFX::Effect> make()
{
    return Core::Ref<EFX::Effect>(new T);
}

// The "DrawMode" flags differ between rows: image and text declare 110, so a mode change notifies
// them, while the other three declare 101 and keep their stored mode until init runs again.
const DeclarationCase kDeclarations[] = {
    {"Image", make<EFX::ImageEffect>,
     "Angle: rotation flags=000 Float 0\n"
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Height: height (in pixels) flags=100 Integer 240\n"
     "PivotPoint: pivot point flags=000 Vector2 0,0\n"
     "Position: position flags=000 Vector2 320,240\n"
     "Scale: scale flags=000 Vector2 1,1\n"
     "Texture: texture flags=110 String \"\"\n"
     "Width: width (in pixels) flags=100 Integer 320\n"},
    {"Text", make<EFX::TextEffect>,
     "Angle: rotation flags=000 Float 0\n"
     "Color: RGBA color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Font: font flags=110 String \"\"\n"
     "PivotPoint: pivot point flags=000 Vector2 0,0\n"
     "Position: position flags=000 Vector2 320,240\n"
     "Scale: scale flags=000 Vector2 1,1\n"
     "Text: text flags=100 String \"\"\n"},
    {"RenderTarget", make<EFX::RenderTargetEffect>,
     "Accum: RGBA Accumulation color flags=000 Vector4 1,1,1,1\n"
     "ClearMask: Buffer clear mask flags=000 Enum depth=2 of 8\n"
     "Color: RGBA Color flags=000 Vector4 1,1,1,1\n"
     "Depth: Depth clear value flags=000 Float 1\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "RenderTarget: render target flags=110 String \"screen\"\n"
     "Stencil: Stencil clear value flags=000 Integer 0\n"},
    {"BoxBlur", make<EFX::BoxBlurEffect>,
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Radius: blur radius (in pixels) flags=000 Integer 8\n"
     "Source: texture flags=110 String \"\"\n"},
    {"CopyTexture", make<EFX::CopyTextureEffect>,
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Position: position flags=000 Vector2 320,240\n"},
};

class ImageEffectDeclarations : public EFXTest, public testing::WithParamInterface<DeclarationCase> {};

TEST_P(ImageEffectDeclarations, DeclareTheirParametersInTheirKinds)
{
    Core::Ref<EFX::Effect> effect = GetParam().make();
    EXPECT_EQ(EFXTestText::describeParameters(*effect, 0), GetParam().parameters);
}

// Sends the effect through the stream as the child of a track, which is how it is stored in a
// show. Comparing the described trees covers the track as well as the effect inside it.
TEST_P(ImageEffectDeclarations, ComeBackFromTheTrackStreamByClassName)
{
    Core::Ref<EFX::Effect> effect = GetParam().make();
    Core::Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 10);
    track->addChild(effect);
    Core::Ref<EFX::Track> back = TrackFixture::readTrack(TrackFixture::containerBytes(track));
    // Ends the test before the null reference of a failed read would be dereferenced below.
    ASSERT_TRUE(back);
    EXPECT_EQ(EFXTestText::describeTree(*back, 0), EFXTestText::describeTree(*track, 0));
}

INSTANTIATE_TEST_SUITE_P(Effects, ImageEffectDeclarations, testing::ValuesIn(kDeclarations),
                         caseName<DeclarationCase>);

// Color, depth and stencil are the single bits 1, 2 and 4, and combined entries are their sums:
// "color, stencil" is 1 + 4 = 5. The entry's number can thus serve directly as a mask, so
// renumbering the list would change which buffers are named.
TEST_F(EFXTest, ClearMaskEntriesCarryTheRendererMaskBits)
{
    EFX::RenderTargetEffect effect;
    const auto mask = Core::refCast<Core::EnumVariable>(effect.findVariable("ClearMask"));
    ASSERT_TRUE(mask);
    std::string entries;
    for (const Core::EnumVariable::Entry& e : mask->getEntries())
        entries += e.name + '=' + std::to_string(e.value) + ';';
    EXPECT_EQ(entries, "(none)=0;color=1;depth=2;stencil=4;color, depth=3;color, stencil=5;depth, stencil=6;"
                       "color, depth, stencil=7;");
}

// Nothing here calls init explicitly. The stored results appear because "Texture", "DrawMode",
// "Font" and "RenderTarget" all carry the notify flag, so setting each one runs init.
TEST_F(EFXTest, InitResolvesNamesTheLibrariesLackToNothingAndStoresTheDrawMode)
{
    Core::Ref<EFX::ImageEffect> image(new EFX::ImageEffect);
    TrackFixture::parameter<Core::StringVariable>(*image, "Texture")->setValue("nowhere");
    Core::refCast<Core::EnumVariable>(image->findVariable("DrawMode"))->setValueByName("additive");
    EXPECT_FALSE(image->getTexture());
    EXPECT_EQ(image->getDrawMode(), 9); // the notify flag re-ran init

    Core::Ref<EFX::TextEffect> text(new EFX::TextEffect);
    TrackFixture::parameter<Core::StringVariable>(*text, "Font")->setValue("nowhere");
    EXPECT_FALSE(text->getFont());

    Core::Ref<EFX::RenderTargetEffect> target(new EFX::RenderTargetEffect);
    TrackFixture::parameter<Core::StringVariable>(*target, "RenderTarget")->setValue("offscreen");
    // Unlike a texture or font, the render target is kept by name, so the name can be read back
    // although no such target exists here.
    EXPECT_EQ(target->getTargetName(), "offscreen");
}

// Runs the whole cycle in its order, init, update, render, at time 1 within the track's 0 to 10.
// The effects keep their default parameters, so their texture and font names are empty.
TEST_F(EFXTest, HeadlessWalkOfATrackOfImageEffectsDrawsNothing)
{
    // No GL context and no renderer, as in the track's fuzzing and benchmarks.
    Core::Ref<EFX::Track> track = TrackFixture::node<EFX::Track>("show", 0, 10);
    for (const DeclarationCase& c : kDeclarations)
        track->addChild(c.make());
    track->initTree();
    track->updateTree(1);
    // The renderer is null, so each effect has to return before using it or making a GL call.
    // Reaching the end without a crash is the whole check.
    track->renderTree(nullptr, 1);
    SUCCEED();
}

} // namespace
