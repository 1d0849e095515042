// The post effects' parameters as the track content sees them: every class is created by
// its registered name and declares its keys with the kinds, descriptions, flags and
// defaults the stored tracks rely on. Without GL: names that resolve to nothing leave the
// effects inert.
#include "EFX/EFXFixture.h"

#include "Core/stream/ClassRegistry.h"
#include "EFX/track/Effect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Creates each post effect through the class registry by its stored name and compares a text
// listing of its parameters with the table further down. The listing is taken before init, so it
// shows what construction alone declares. The same object is then initialised twice and rendered
// with no textures or programs to find and no renderer, which it has to survive. What remains to
// check is the draw mode: effects that blend have taken it from their parameter by then, while the
// others keep the initial value of the node.
struct DeclarationCase {
    const char* name;
    const char* className;
    const char* parameters; // EFXTestText::describeParameters at time 0
    friend void PrintTo(const DeclarationCase& c, std::ostream* os) { *os << c.name; }
};

// The effects that draw without a drawing mode and so never store one.
bool drawsWithoutMode(const std::string& className)
{
    // The search for "Blur" covers the radial, spiral and plain blur at once. A new effect with
    // "Blur" in its class name is put in this group too. In the table the group can be recognised
    // by DrawMode having flags=101, where the others have flags=110.
    return className.find("Blur") != std::string::npos || className == "GlowEffect" ||
           className == "DissolveEffect";
}

// The fixture comes from EFXTest and the table row from the parameter interface, which lets a test
// with its own fixture class still run once per row.
class PostEffectParameters : public EFXTest, public testing::WithParamInterface<DeclarationCase> {};

TEST_P(PostEffectParameters, AreDeclaredWithTheirKindsFlagsAndDefaults)
{
    Core::Ref<EFX::Effect> effect = Core::refCast<EFX::Effect>(
        Core::ClassRegistry::instance().create(GetParam().className));
    // An assertion and not an expectation, because the lines below dereference the effect; a null
    // pointer must end this case here.
    ASSERT_TRUE(effect) << GetParam().className << " is not registered as an effect";
    // One comparison covers the whole set: a key that is added, dropped, renamed or given another
    // default changes the text. Keys and descriptions are compared letter for letter, so rewording
    // one in an effect means changing its row as well.
    EXPECT_EQ(EFXTestText::describeParameters(*effect, 0), GetParam().parameters);

    // Two inits in a row (as at start-up) with nothing to find leave the effect as one does.
    effect->init();
    effect->init();
    // The null renderer makes the test strict: an effect must notice that its textures or programs
    // are absent before it touches the renderer.
    effect->render(nullptr, 0);
    // The 1 is the default of the DrawMode parameter, listed as "src over=1", and reaches the node
    // through init. The 0 is what the node holds when init does not store the parameter, although
    // those effects declare it with the same default.
    EXPECT_EQ(effect->getDrawMode(), drawsWithoutMode(GetParam().className) ? 0 : 1)
        << "blending effects store \"DrawMode\" in init; the others leave the node's field";
}

// Each line reads key, description, flags, kind and value, with the keys in alphabetical order. An
// enumeration shows the chosen name, its number and the count of choices, so "Average=0 of 4" is
// choice 0 out of four. Adding a drawing mode therefore changes the "of 27" in every row.
const DeclarationCase kDeclarations[] = {
    {"radialBlur", "RadialBlurEffect",
     "Center: position flags=000 Vector2 0.5,0.5\n"
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Origin: position flags=000 Vector2 0.49,0.49\n"
     "Radius: blur radius (in pixels) flags=000 Integer 8\n"
     "Source: texture flags=110 String \"\"\n"},
    {"spiralBlur", "SpiralBlurEffect",
     "Center: position flags=000 Vector2 0.5,0.5\n"
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Origin: position flags=000 Vector2 0.49,0.49\n"
     "Radius: blur radius (in pixels) flags=000 Integer 8\n"
     "Source: texture flags=110 String \"\"\n"
     "Twist: rotation angle flags=000 Float 0\n"},
    {"blur", "BlurEffect",
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Factor: factor flags=000 Float 1\n"
     "Iterations: iterations flags=100 Integer 1\n"
     "Source: texture flags=110 String \"\"\n"},
    {"glow", "GlowEffect",
     "Color: color flags=100 Vector4 0,0,0,0\n"
     "Destination: internal texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Factor: factor flags=000 Float 1\n"
     "Iterations: iterations flags=100 Integer 1\n"
     "Multiply: multiply flags=000 Float 1\n"
     "Source: texture flags=110 String \"\"\n"},
    {"displacement", "DisplacementEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "Displacement Map: texture flags=110 String \"\"\n"
     "Displacement Scale: displacement scale flags=000 Vector2 1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Height: height flags=000 Float 480\n"
     "Offset: displacement offset flags=000 Vector2 0,0\n"
     "Texture: texture flags=110 String \"\"\n"
     "Width: width flags=000 Float 640\n"},
    {"tonemapping", "TonemappingEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"pixelate", "PixelateEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "PixelateSize: pixelate size (1..256) flags=000 Float 32\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"posterize", "PosterizeEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "PosterizeLevel: posterize leve flags=000 Float 16\n"
     "Texture: texture flags=110 String \"\"\n"},
    {"filter", "FilterEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Filter: program flags=110 String \"\"\n"
     "Height: texture height flags=000 Float 256\n"
     "Position: position flags=000 Vector2 320,240\n"
     "Rect. Height: height (in pixels) flags=100 Integer 480\n"
     "Rect. Width: width (in pixels) flags=100 Integer 640\n"
     "Texture: texture flags=110 String \"\"\n"
     "Width: texture width flags=000 Float 256\n"},
    {"blend", "BlendEffect",
     "Base: texture flags=110 String \"\"\n"
     "Blender: program flags=110 String \"\"\n"
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "Decal: texture flags=110 String \"\"\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"},
    {"noise", "NoiseEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Noise: texture flags=110 String \"\"\n"
     "Offset: offset position flags=000 Vector2 0,0\n"},
    {"dither", "DitherEffect",
     "Color: color flags=000 Vector4 1,1,1,1\n"
     "Dither: dithering modes flags=110 Enum Average=0 of 4\n"
     "DrawMode: drawing modes flags=110 Enum src over=1 of 27\n"
     "Pattern 1: texture flags=110 String \"\"\n"
     "Pattern 2: texture flags=110 String \"\"\n"
     "Position: position flags=000 Vector2 320,240\n"
     "Rect. Height: height (in pixels) flags=100 Integer 480\n"
     "Rect. Width: width (in pixels) flags=100 Integer 640\n"
     "Texture: texture flags=110 String \"\"\n"
     "Treshold: treshold flags=000 Float 0.5\n"},
    {"dissolve", "DissolveEffect",
     "Dissolve: dissolve flags=000 Float 0.5\n"
     "DrawMode: drawing modes flags=101 Enum src over=1 of 27\n"
     "Pattern: texture flags=110 String \"\"\n"
     "Texture: texture flags=110 String \"\"\n"},

};
// The short name of the row becomes part of the test name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, PostEffectParameters, testing::ValuesIn(kDeclarations),
                         caseName<DeclarationCase>);

} // namespace
